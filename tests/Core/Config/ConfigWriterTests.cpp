#include "Core/Config/ConfigWriteError.h"
#include "Core/Config/ConfigWriter.h"
#include "Core/Utilities/FilePaths.h"

#include "ScopedDataHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace {

class ConfigWriterTest : public ::testing::Test
{
protected:
    QString support() const { return FilePaths::applicationSupport(); }
    QString configDir() const { return support() + QStringLiteral("/config"); }
    QString current() const { return configDir() + QStringLiteral("/current.json"); }
    QString previous() const { return configDir() + QStringLiteral("/previous.json"); }

    static void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static std::optional<QByteArray> read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        return file.readAll();
    }

    static int mode(const QString &path)
    {
        struct stat info
        {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    // Names in the config directory other than the two cached files: leftovers of a write.
    QStringList leftovers() const
    {
        QStringList names =
            QDir(configDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("current.json"));
        names.removeAll(QStringLiteral("previous.json"));
        return names;
    }

    std::optional<ConfigWriteError> writeFailure(const ConfigWriter &writer, const QByteArray &bytes)
    {
        try {
            writer.write(bytes);
        } catch (const ConfigWriteError &error) {
            return error;
        }
        return std::nullopt;
    }

    ScopedDataHome m_dataHome;
};

TEST_F(ConfigWriterTest, firstWriteCreatesOnlyAPrivateCurrentFile)
{
    const ConfigWriter writer;
    EXPECT_EQ(writer.currentURL(), current());
    EXPECT_EQ(writer.previousURL(), previous());

    writer.write("one");
    EXPECT_EQ(read(current()), QByteArray("one"));
    EXPECT_EQ(mode(current()), 0600);
    EXPECT_FALSE(QFileInfo::exists(previous()));
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(mode(configDir()), 0700);
}

TEST_F(ConfigWriterTest, laterWritesRotateTheFormerCurrentFile)
{
    const ConfigWriter writer;
    writer.write("one");
    writer.write("two");
    EXPECT_EQ(read(current()), QByteArray("two"));
    EXPECT_EQ(read(previous()), QByteArray("one"));

    put(previous(), "stale");
    ::chmod(QFile::encodeName(previous()).constData(), 0644);
    writer.write("three");
    EXPECT_EQ(read(current()), QByteArray("three"));
    EXPECT_EQ(read(previous()), QByteArray("two"));
    EXPECT_EQ(mode(current()), 0600);
    EXPECT_EQ(mode(previous()), 0600);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ConfigWriterTest, writeWithoutCurrentLeavesPreviousAlone)
{
    put(previous(), "older");
    const ConfigWriter writer;
    writer.write("new");
    EXPECT_EQ(read(current()), QByteArray("new"));
    EXPECT_EQ(read(previous()), QByteArray("older"));
}

TEST_F(ConfigWriterTest, deleteAllRemovesBothFilesAndKeepsTheDirectory)
{
    const ConfigWriter writer;
    writer.deleteAll(); // nothing there yet
    writer.write("one");
    writer.write("two");
    // What a write cut short by a crash leaves behind, and a file that is none of the writer's.
    put(configDir() + QStringLiteral("/.current.json.6F9619FF-8B86-D011-B42D-00C04FC964FF"), "secret");
    put(configDir() + QStringLiteral("/other.json"), "kept");
    writer.deleteAll();
    EXPECT_FALSE(QFileInfo::exists(current()));
    EXPECT_FALSE(QFileInfo::exists(previous()));
    EXPECT_EQ(leftovers(), QStringList{"other.json"});
    EXPECT_TRUE(QFileInfo(configDir()).isDir());
}

TEST_F(ConfigWriterTest, uncreatableDirectoryFailsAsMissing)
{
    // A file where the application-support directory should be: "config" cannot be made below it.
    put(support(), "not a directory");
    const auto failure = writeFailure(ConfigWriter(), "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, ConfigWriteError::missingDirectory(configDir()));
    EXPECT_EQ(failure->description(), QStringLiteral("missingDirectory(\"%1\")").arg(configDir()));
}

TEST_F(ConfigWriterTest, unwritableTemporaryFileFailsAndLeavesNothing)
{
    // A file where the config directory should be: it exists, but nothing can be created inside it.
    put(configDir(), "not a directory");
    const auto failure = writeFailure(ConfigWriter(), "x");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind(), ConfigWriteError::Kind::writeFailed);
    EXPECT_FALSE(failure->payload().isEmpty());
    EXPECT_EQ(read(configDir()), QByteArray("not a directory"));
}

// Renames fail where a test says so; everything else goes to the file system.
struct RenameFault
{
    const char *name;
    bool hasCurrent;
    bool hasPrevious;
    // Which rename fails: the copy of "current.json" into "previous.json", or promoting the new file.
    bool failRotation;
    const char *expectedCurrent;  // nullptr: absent
    const char *expectedPrevious; // nullptr: absent
    bool rotatePrefix;
};

void PrintTo(const RenameFault &c, std::ostream *os)
{
    *os << c.name;
}

class ConfigWriterRenameFaultTest : public ConfigWriterTest, public ::testing::WithParamInterface<RenameFault>
{};

TEST_P(ConfigWriterRenameFaultTest, aFailedRenameKeepsACompleteCurrentFileAndLeavesNoTemporaryFile)
{
    const RenameFault &c = GetParam();
    if (c.hasCurrent) {
        put(current(), "old");
    }
    if (c.hasPrevious) {
        put(previous(), "older");
    }
    const ConfigWriter writer(support(), [&](const QString &from, const QString &to, QString *error) {
        const bool staged = QFileInfo(from).fileName().startsWith(QStringLiteral(".previous.json."));
        // The copy of "current.json" is staged beside "previous.json" first, and becomes it last.
        const bool rotation =
            staged && QFileInfo(to).fileName().startsWith(QStringLiteral(".previous.json."));
        const bool promotion =
            QFileInfo(from).fileName().startsWith(QStringLiteral(".current.json.")) && to == current();
        EXPECT_TRUE(rotation || promotion || (staged && to == previous()))
            << from.toStdString() << " -> " << to.toStdString();
        // A crash at any rename finds a complete current file wherever there was one.
        if (c.hasCurrent) {
            EXPECT_EQ(read(current()), QByteArray("old"));
        }
        if (promotion) {
            // The new bytes hold secrets: the temporary file is the user's alone from the start.
            EXPECT_EQ(mode(from), 0600);
            EXPECT_EQ(read(from), QByteArray("secret"));
        }
        if ((c.failRotation && rotation) || (!c.failRotation && promotion)) {
            *error = QStringLiteral("injected");
            return false;
        }
        return QFile::exists(to) ? (QFile::remove(to) && QFile::rename(from, to)) : QFile::rename(from, to);
    });

    const auto failure = writeFailure(writer, "secret");
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(*failure, ConfigWriteError::promoteFailed(c.rotatePrefix ? QStringLiteral("rotate: injected")
                                                                       : QStringLiteral("injected")));
    EXPECT_EQ(read(current()),
              c.expectedCurrent ? std::optional(QByteArray(c.expectedCurrent)) : std::nullopt);
    EXPECT_EQ(read(previous()),
              c.expectedPrevious ? std::optional(QByteArray(c.expectedPrevious)) : std::nullopt);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

const RenameFault kRenameFaults[] = {
    // A failed rotation keeps both files as they were.
    {"rotation", true, true, true, "old", "older", true},
    // The current file was copied, never moved: it stays, and so does previous.json, which must keep holding
    // what "current.json" replaced, not a copy of it.
    {"promotionAfterRotation", true, true, false, "old", "older", false},
    {"promotionAfterRotationWithoutPrevious", true, false, false, "old", nullptr, false},
    // Without a current file there is nothing to rotate: an older previous.json stays as it is.
    {"promotionWithoutCurrent", false, true, false, nullptr, "older", false},
};

INSTANTIATE_TEST_SUITE_P(Faults, ConfigWriterRenameFaultTest, ::testing::ValuesIn(kRenameFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// The process stops dead (as under kill -9) at one rename of a rotation: whatever the point, the next
// writer finds the rotation complete or not begun, and "previous.json" holds what "current.json" replaced.
TEST_F(ConfigWriterTest, aRotationCutShortAtAnyRenameIsFinishedOrDropped)
{
    struct Crash
    {};
    for (int crashAt = 1; crashAt <= 3; ++crashAt) {
        SCOPED_TRACE(crashAt);
        ConfigWriter(support()).deleteAll();
        ConfigWriter(support()).write("A");
        ConfigWriter(support()).write("B");
        int renames = 0;
        const ConfigWriter crashing(support(), [&](const QString &from, const QString &to, QString *error) {
            if (++renames == crashAt) {
                throw Crash{};
            }
            return SecureFile::renameEntry(from, to, error);
        });
        EXPECT_THROW(crashing.write("C"), Crash);

        const ConfigWriter restarted(support());
        const auto pair = std::make_pair(read(current()), read(previous()));
        EXPECT_TRUE(
            (pair == std::make_pair(std::optional(QByteArray("B")), std::optional(QByteArray("A")))) ||
            (pair == std::make_pair(std::optional(QByteArray("C")), std::optional(QByteArray("B")))))
            << pair.first.value_or("-").toStdString() << " / " << pair.second.value_or("-").toStdString();
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
        // The next write rotates from there.
        restarted.write("D");
        EXPECT_EQ(read(previous()), pair.first);
    }
}

} // namespace
