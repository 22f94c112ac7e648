/*
 * Tests DiagnosticsController, which copies a diagnostics report to a clipboard or exports it to a
 * file chosen through a save dialog. Fakes stand in for the clipboard and dialog, and a
 * VirtualClock lets the test set each report's time. The fixture's facts() builds the
 * DiagnosticsInput when called, reading the language and time at that moment, and can be told to
 * throw for a number of reads, while report() builds the text expected at that same moment. The
 * dialog answers at once or holds its answer until answerPending(), so tests can change the clock
 * and language between the press and the write.
 */
#include "UI/Diagnostics/DiagnosticsController.h"

#include "Core/Utilities/DateFormat.h"
#include "UI/Diagnostics/DiagnosticsExport.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Fixtures/ViewFakes.h"
#include "support/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

class DiagnosticsControllerTest : public ::testing::Test
{
protected:
    // The controller reads this each time it needs a report, so the clock and language at that
    // moment go into the text. While factsFail is above zero, each call uses up one failure and
    // throws instead.
    DiagnosticsInput facts() const
    {
        if (factsFail > 0) {
            --factsFail;
            throw std::runtime_error("Log Unreadable");
        }
        DiagnosticsInput in;
        in.language = language;
        in.generatedAt = clock.wallNow();
        in.appVersion = QStringLiteral("0.6.8 (1)");
        in.osVersion = QStringLiteral("linux 6.1.0");
        in.recentLogs = QStringLiteral("2025-01-31T08:15:00.000Z [info] [app] 你好");
        return in;
    }
    // Built from the same facts the controller reads, so it matches only while the clock and
    // language are unchanged since that read. It also uses up a pending failure.
    QString report() const { return DiagnosticsReport::build(facts()); }

    AppLanguage language = AppLanguage::english;
    // How many of the next reads of the facts fail.
    mutable int factsFail = 0;
    VirtualClock clock;
    FakeClipboard clipboard;
    FakeSaveDialog dialog;
    // Declared after the clock and fakes it is given, so they are built first. The lambda reads
    // the facts on each call, not once.
    DiagnosticsController controller{[this] { return facts(); }, clock, clipboard, dialog};
    QTemporaryDir folder;
};

TEST_F(DiagnosticsControllerTest, CopyPutsTheReportOfTheMomentOnTheClipboard)
{
    QSignalSpy copied(&controller, &DiagnosticsController::copiedChanged);
    controller.copyReport();
    // A second later the generated time differs, so the two copies differ. copiedChanged fires
    // only on the first copy because copied() stays true.
    clock.advance(1s);
    controller.copyReport();
    EXPECT_EQ(clipboard.texts.size(), 2);
    EXPECT_EQ(clipboard.texts.last(), report());
    EXPECT_NE(clipboard.texts.first(), clipboard.texts.last()) << "each copy is generated anew";
    EXPECT_TRUE(controller.copied());
    EXPECT_EQ(copied.size(), 1);
}

TEST_F(DiagnosticsControllerTest, ExportWritesTheReportAsUtf8WithDefaultPermissions)
{
    const QString path = folder.filePath(QStringLiteral("report.txt"));
    dialog.answer = path;
    controller.exportReport();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), report().toUtf8());
    struct stat info
    {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The umask can be read only by setting it, so it is set to 0 and put straight back. With the
    // usual 022 the file must be 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    // Only the report may remain in the folder: any temporary file used for the write must be
    // gone.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"report.txt"});
    EXPECT_EQ(controller.exportMessage(), "exported.");

    language = AppLanguage::chinese;
    controller.exportReport();
    EXPECT_EQ(controller.exportMessage(), "已导出。");
}

TEST_F(DiagnosticsControllerTest, FailedExportShowsWhyAndLeavesTheChosenFileAsItWas)
{
    QFile plainFile(folder.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();
    // Three ways for the write to fail: a missing parent, a parent that is a plain file, and a
    // target name taken by a non-empty folder.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("taken.txt/inside")));
    struct Case
    {
        const char *name;
        QString path;
    };
    const Case cases[] = {
        {"missing folder", folder.filePath(QStringLiteral("gone/report.txt"))},
        {"folder is a file", folder.filePath(QStringLiteral("not-a-folder/report.txt"))},
        {"the chosen name is a folder", folder.filePath(QStringLiteral("taken.txt"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        language = AppLanguage::english;
        dialog.answer = c.path;
        controller.exportReport();
        EXPECT_TRUE(controller.exportMessage().startsWith(QStringLiteral("export failed: ")));
        // The English failure message is all lowercase, the reason included.
        EXPECT_EQ(controller.exportMessage(), controller.exportMessage().toLower());
        language = AppLanguage::chinese;
        controller.exportReport();
        EXPECT_TRUE(controller.exportMessage().startsWith(QStringLiteral("导出失败：")));
    }
    // No temporary file is left behind, and the folder that stood where the file was to go is untouched.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"not-a-folder", "taken.txt"}));
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("taken.txt/inside"))).exists());
}

// The report is built when the dialog answers, long after the press: its failure is the export's, told
// as a failed write is, with nothing written and nothing thrown through the dialog's answer.
TEST_F(DiagnosticsControllerTest, AReportThatCannotBeBuiltFailsTheExportAndWritesNothing)
{
    dialog.deferring = true;
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    struct Case
    {
        AppLanguage language;
        int failingReads;
        const char *expected;
    };
    // The second read is the message's language: the failed facts may fail again.
    const Case cases[] = {
        {AppLanguage::english, 1, "export failed: log unreadable"},
        {AppLanguage::chinese, 1, "导出失败：Log Unreadable"},
        {AppLanguage::english, 2, "export failed: log unreadable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failingReads);
        language = c.language;
        controller.exportReport();
        // Set after the press and before the answer, so the failures fall on the reads made when
        // the dialog answers.
        factsFail = c.failingReads;
        EXPECT_NO_THROW(dialog.answerPending());
        // With one failure, the language read after it succeeds; English then lowercases the
        // thrown text and Chinese keeps its case. With two failures the language read fails too,
        // so either form is accepted.
        if (c.failingReads == 1) {
            EXPECT_EQ(controller.exportMessage(), QString::fromUtf8(c.expected));
        } else {
            EXPECT_TRUE(controller.exportMessage().endsWith(QStringLiteral("log unreadable")) ||
                        controller.exportMessage().endsWith(QStringLiteral("Log Unreadable")));
        }
        // Reset so that a leftover failure cannot fall on the next case's press.
        factsFail = 0;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(DiagnosticsControllerTest, ReadOnlyFolderFailsTheExport)
{
    // The superuser writes whatever the mode bits say, so the export would not fail.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    // Mode 0500 lets the owner read and enter the folder but not create files in it. Mode 0700 is
    // restored before the checks so the folder can still be removed afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0500), 0);
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    controller.exportReport();
    ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
    EXPECT_TRUE(controller.exportMessage().startsWith(QStringLiteral("export failed: ")));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("report.txt"))));
}

TEST_F(DiagnosticsControllerTest, CancelledDialogWritesNothingAndKeepsTheLastResult)
{
    dialog.answer = folder.filePath(QStringLiteral("first.txt"));
    controller.exportReport();
    ASSERT_EQ(controller.exportMessage(), "exported.");
    // A cancelled dialog (nullopt) leaves the earlier message and file alone. proposedNames shows
    // the dialog was still asked both times.
    dialog.answer = std::nullopt;
    controller.exportReport();
    EXPECT_EQ(controller.exportMessage(), "exported.");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"first.txt"});
    EXPECT_EQ(dialog.proposedNames.size(), 2);
}

TEST_F(DiagnosticsControllerTest, TheDialogsLaterAnswerWritesTheReportOfThatMoment)
{
    dialog.deferring = true;
    dialog.answer = folder.filePath(QStringLiteral("report.txt"));
    controller.exportReport();
    // Before the dialog answers, nothing is written and no message is set.
    EXPECT_FALSE(QFile::exists(*dialog.answer));
    EXPECT_EQ(controller.exportMessage(), QString());

    clock.advance(5s);
    language = AppLanguage::chinese;
    // Taken after the clock and language changed, so it matches only if the report is built when
    // the dialog answers.
    const QString expected = report();
    dialog.answerPending();
    QFile file(*dialog.answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), expected.toUtf8());
    EXPECT_EQ(controller.exportMessage(), "已导出。");
}

// The proposed name is local time: just after midnight it carries the new day.
TEST(DiagnosticsExportTest, ProposedNameUsesTheLocalClock)
{
    const QByteArray savedZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // Shanghai is UTC+8 all year. tzset makes the C library read TZ again for local time.
    qputenv("TZ", "Asia/Shanghai");
    ::tzset();
    VirtualClock clock;
    // 16:00:05 UTC is 00:00:05 on 1 February in Shanghai, and the proposed name must carry that
    // new day.
    clock.setWallOrigin(*parseRfc3339(QStringLiteral("2025-01-31T16:00:05Z")));
    FakeSaveDialog dialog;
    QObject asker;
    DiagnosticsExport::run(
        dialog, asker, clock, [] { return QString(); }, [](const auto &) {});
    EXPECT_EQ(dialog.proposedNames, QStringList{"quorvane-diagnostics-20250201-000005.txt"});
    // 03:04:59.999 UTC is 11:04:59 local time: the milliseconds are dropped, not rounded up.
    EXPECT_EQ(DiagnosticsExport::proposedFileName(*parseRfc3339(QStringLiteral("2025-12-31T03:04:59.999Z"))),
              "quorvane-diagnostics-20251231-110459.txt");
    // TZ is put back, or unset if it was absent, so later tests see the original local zone.
    if (hadZone) {
        qputenv("TZ", savedZone);
    } else {
        qunsetenv("TZ");
    }
    ::tzset();
}

} // namespace
