#include "Core/Config/ConfigWriter.h"
#include "Core/Config/ScopedDataHome.h"
#include "Core/Security/EncryptedFileKeychainStore.h"
#include "Core/Security/FileKeychainStore.h"
#include "Core/Utilities/FilePaths.h"
#include "Platform/LinuxTunnelSystem.h"
#include "support/AsyncTest.h"
#include "support/ScopedFullDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Every writer of the client's own files (secrets, cached configuration, VPN profiles) behaves the same on a
// full disk, before someone else's symbolic link, and after a write that a crash cut short.
namespace {

const QString service = QStringLiteral("com.quorvane.client");

// One writer of one file: write() replaces the file's contents with a version of its own, or throws.
struct Writer
{
    QString path;
    std::function<void(const QString &version)> write;
};

struct WriterKind
{
    const char *name;
    // The name of a temporary file of this writer that a crash left behind.
    QString leftover;
    // Where the writer keeps its file, known before the writer exists.
    QString (*folder)();
    std::function<Writer()> make;
    // Whether a write reads the file first.
    bool readsItsFile = true;
};

QString ownDirectory()
{
    return FilePaths::applicationSupport() + QStringLiteral("/own");
}

QString configDirectory()
{
    return FilePaths::applicationSupport() + QStringLiteral("/config");
}

Writer keychainWriter(std::shared_ptr<KeychainStoring> store, QString path)
{
    return {std::move(path), [store](const QString &version) {
                store->saveString(version, service, QStringLiteral("auth.access_token"));
            }};
}

const WriterKind kinds[] = {
    {"encrypted secrets", QStringLiteral(".secrets.tmp.6F9619FF-8B86-D011-B42D-00C04FC964FF"), ownDirectory,
     [] {
         const QString path = ownDirectory() + QStringLiteral("/secrets.dat");
         const SymmetricKey key(QCryptographicHash::hash("key", QCryptographicHash::Sha256));
         return keychainWriter(std::make_shared<EncryptedFileKeychainStore>(path, key), path);
     }},
    {"development secrets", QStringLiteral(".dev-keychain.tmp.6F9619FF-8B86-D011-B42D-00C04FC964FF"),
     ownDirectory,
     [] {
         const QString path = ownDirectory() + QStringLiteral("/dev-keychain.json");
         return keychainWriter(std::make_shared<FileKeychainStore>(path), path);
     }},
    {"configuration", QStringLiteral(".current.json.6F9619FF-8B86-D011-B42D-00C04FC964FF"), configDirectory,
     [] {
         auto writer = std::make_shared<ConfigWriter>();
         return Writer{writer->currentURL(),
                       [writer](const QString &version) { writer->write(version.toUtf8()); }};
     }},
    {"configuration rotation", QStringLiteral(".previous.json.6F9619FF-8B86-D011-B42D-00C04FC964FF"),
     configDirectory,
     [] {
         auto writer = std::make_shared<ConfigWriter>();
         // The current file is there, so every write copies it into previous.json first.
         writer->write("{}");
         return Writer{writer->previousURL(),
                       [writer](const QString &version) { writer->write(version.toUtf8()); }};
     },
     false},
    {"VPN profiles", QStringLiteral(".profiles.json.tmp.6F9619FF-8B86-D011-B42D-00C04FC964FF"), ownDirectory,
     [] {
         const QString path = ownDirectory() + QStringLiteral("/profiles.json");
         auto system =
             std::make_shared<LinuxTunnelSystem>(path, QDBusConnection(QStringLiteral("qv-no-bus")));
         auto profile = system->makeProfile();
         return Writer{path, [system, profile](const QString &version) {
                           profile->localizedDescription = version;
                           runTask(system->saveProfile(profile)).get();
                       }};
     }},
};

// The configuration writers keep their files in "config", the others in "own".
QString folderOf(const Writer &writer)
{
    return QFileInfo(writer.path).path();
}

std::optional<QByteArray> contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

mode_t modeOf(const QString &path)
{
    struct stat info
    {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

class OwnFilesTest : public ::testing::TestWithParam<WriterKind>
{
protected:
    void SetUp() override
    {
        FilePaths::ensureDirectories();
        QDir().mkpath(ownDirectory());
    }

    ScopedDataHome dataHome;
};

// A short write used to pass for a complete one and replace the file with a truncated copy.
TEST_P(OwnFilesTest, AFullDiskLeavesTheFileAsItWasAndNothingBesideIt)
{
    const Writer writer = GetParam().make();
    writer.write(QStringLiteral("first version"));
    for (const bool zeroWrites : {false, true}) {
        SCOPED_TRACE(zeroWrites ? "writes that write nothing" : "writes that stop short");
        const std::optional<QByteArray> before = contents(writer.path);
        const QStringList beside = entries(folderOf(writer));
        ASSERT_TRUE(before);
        {
            const ScopedFullDisk disk(8, zeroWrites);
            EXPECT_ANY_THROW(writer.write(QStringLiteral("second, longer version that does not fit")));
        }
        EXPECT_EQ(contents(writer.path), before);
        EXPECT_EQ(entries(folderOf(writer)), beside);
    }
    // Once there is room again, writing works as before.
    writer.write(QStringLiteral("third version"));
    EXPECT_NE(contents(writer.path), std::nullopt);
}

TEST_P(OwnFilesTest, SomeoneElsesSymbolicLinkIsRefusedAndItsTargetLeftAlone)
{
    const Writer writer = GetParam().make();
    const QString victim = FilePaths::applicationSupport() + QStringLiteral("/../victim");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("victim");
    }
    ::chmod(QFile::encodeName(victim).constData(), 0644);
    QFile::remove(writer.path);
    ASSERT_TRUE(QFile::link(victim, writer.path));

    EXPECT_ANY_THROW(writer.write(QStringLiteral("new")));
    EXPECT_TRUE(QFileInfo(writer.path).isSymLink());
    EXPECT_EQ(contents(victim), QByteArray("victim"));
    EXPECT_EQ(modeOf(victim), 0644u);
    // Refused, not set aside as unreadable.
    for (const QString &name : entries(folderOf(writer))) {
        EXPECT_FALSE(name.contains(QStringLiteral(".corrupt."))) << name.toStdString();
    }
}

// Opens a named pipe for writing now and then, which frees a reader blocked on it: a reader that waits
// then fails the test instead of holding it forever.
class PipeReleaser
{
public:
    explicit PipeReleaser(const QString &path)
        : m_thread([path = QFile::encodeName(path)](std::stop_token stop) {
              while (!stop.stop_requested()) {
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {}

private:
    std::jthread m_thread;
};

// A named pipe planted in place of the file used to hold the reader forever: it is refused at once, as an
// error, and left where it is.
TEST_P(OwnFilesTest, SomeoneElsesNamedPipeIsRefusedWithoutWaiting)
{
    if (!GetParam().readsItsFile) {
        GTEST_SKIP() << "the file is only ever replaced";
    }
    const Writer writer = GetParam().make();
    QFile::remove(writer.path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(writer.path).constData(), 0600), 0);
    const PipeReleaser releaser(writer.path);

    EXPECT_ANY_THROW(writer.write(QStringLiteral("new")));
    struct stat info
    {};
    ASSERT_EQ(::lstat(QFile::encodeName(writer.path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_P(OwnFilesTest, TemporaryFilesOfAnInterruptedWriteAreRemovedWhenTheWriterStarts)
{
    const WriterKind &kind = GetParam();
    const QString folder = kind.folder();
    for (const QString &name : {kind.leftover, QStringLiteral("unrelated.json")}) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret");
    }
    const Writer writer = kind.make();
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + kind.leftover));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/unrelated.json")));
}

INSTANTIATE_TEST_SUITE_P(Writers, OwnFilesTest, ::testing::ValuesIn(kinds), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    name.remove(QLatin1Char(' '));
    return name.toStdString();
});

TEST(OwnFolders, ALinkInPlaceOfTheConfigurationFolderIsNeitherNarrowedNorWrittenThrough)
{
    const ScopedDataHome dataHome;
    const QString support = FilePaths::applicationSupport();
    const QString elsewhere = support + QStringLiteral("/../elsewhere");
    QDir().mkpath(support);
    QDir().mkpath(elsewhere);
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    ASSERT_TRUE(QFile::link(elsewhere, support + QStringLiteral("/config")));

    FilePaths::ensureDirectories();
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_ANY_THROW(ConfigWriter().write("{}"));
    EXPECT_TRUE(entries(elsewhere).isEmpty());
}

} // namespace
