/*
 * Drives the diagnostics screen through clicks over an application state built from fakes. Copying
 * puts the report on the recording clipboard and changes the button text, and exporting writes to
 * whatever path the fake save dialog answers with. A language switch retranslates the loaded
 * screen in place.
 */
#include "App/AppState.h"

#include "UI/Fixtures/ScreenFixture.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

// The diagnostics screen over the application state, with the clipboard and save dialog replaced.
class QmlDiagnosticsView : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // The state must exist before loadScreen, which hands it to the interface engine.
        makeState();
        loadScreen("DiagnosticsView", QSize(520, 640));
    }
};

TEST_F(QmlDiagnosticsView, ShowsThreeSectionsAndCopiesTheReport)
{
    EXPECT_EQ(harness->visibleCount(QStringLiteral("diagnosticsSection")), 3);
    harness->click(QStringLiteral("copyReportButton"));
    ASSERT_EQ(clipboard.texts.size(), 1);
    EXPECT_TRUE(clipboard.texts.first().startsWith(QStringLiteral("# quorvane diagnostics\n")));
    EXPECT_EQ(harness->property("copyReportButton", "text").toString(), QStringLiteral("copied"));

    // Switching the language after the copy checks that the texts rebind live, without reloading
    // the screen.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(harness->property("exportButton", "text").toString(), QString::fromUtf8("导出…"));
    EXPECT_TRUE(
        harness->property("redactionNote", "text").toString().startsWith(QString::fromUtf8("报告离开")));
}

TEST_F(QmlDiagnosticsView, ExportWritesTheChosenFileAndACancelKeepsTheLastResult)
{
    QTemporaryDir folder;
    // The fake dialog is not deferring, so the click gets this path at once and the file exists
    // right after it.
    saveDialog.answer = folder.filePath(QStringLiteral("diagnostics.txt"));
    harness->click(QStringLiteral("exportButton"));
    EXPECT_TRUE(QFile::exists(*saveDialog.answer));
    EXPECT_EQ(harness->property("exportMessage", "text").toString(), QStringLiteral("exported."));
    EXPECT_EQ(harness->visibleCount(QStringLiteral("exportMessage")), 1);

    // An empty answer is a cancel: the dialog is still asked, hence two proposed names, but the
    // earlier success message stays.
    saveDialog.answer.reset();
    harness->click(QStringLiteral("exportButton"));
    EXPECT_EQ(saveDialog.proposedNames.size(), 2);
    EXPECT_EQ(harness->property("exportMessage", "text").toString(), QStringLiteral("exported."));
}
