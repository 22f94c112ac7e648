/*
 * Drives the bug report sheet inside a host scene that mirrors how the app shows it: the host's
 * showing flag feeds isPresented, and the sheet's closed signal bumps closedCount and clears
 * showing. The fixture loads that scene and presents the sheet by setting showing on the root.
 * Each input helper acts through the harness and then settles, so the checks that follow see the
 * sheet's reaction. Tests cover card sizing, live language switching, keys while editing and after
 * sending, a failed send, and closing mid-send while the fake API's bug report request is still
 * pending.
 */
#include "UI/Fixtures/AppStateQmlFixture.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace {

// A host as the window's root: it holds isPresented and closes the sheet on closed().
const QByteArray hostScene = R"(
import QtQuick
import Quorvane.UI
Item {
    id: host
    objectName: "host"
    property bool showing: false
    property int closedCount: 0
    Rectangle { anchors.fill: parent; color: "white" }
    BugReportSheet {
        isPresented: host.showing
        onClosed: {
            host.closedCount += 1;
            host.showing = false;
        }
    }
}
)";

class QmlBugReportSheet : public AppStateQmlFixture
{
protected:
    // Reads the counter on the host, not on the sheet, so a close is still counted after the
    // sheet's card has been destroyed.
    int closedCount() const { return harness->property("host", "closedCount").toInt(); }
    // Loads the host and presents the sheet, as a click on "report a bug" does.
    void loadPresented(QSize size = QSize(640, 600))
    {
        // The scene must be loaded before present(), which writes to the harness root, and that
        // root is the host.
        load(hostScene, size);
        present();
    }
    void present()
    {
        // The binding carries this into isPresented. After onClosed has cleared showing, calling
        // this again reopens the sheet, which is how tests check what a fresh presentation looks
        // like.
        harness->root()->setProperty("showing", true);
        settle();
    }

    // These helpers settle after each event so that later assertions see the result of the key or
    // click, not the state from before it.
    void type(const QString &keys)
    {
        harness->type(keys);
        settle();
    }
    void press(Qt::Key key)
    {
        harness->press(key);
        settle();
    }
    void clickSend()
    {
        harness->click(QStringLiteral("bugReportSend"));
        settle();
    }
};

} // namespace

// In a 640-wide window the card keeps its 460 width, and a click at the window's corner, beside
// the card, neither closes it nor hides it. In a 400-wide window the card narrows to 352, which
// leaves 24 on each side.
TEST_F(QmlBugReportSheet, IsA460WideCardNarrowedInSmallWindowsThatAClickBesideDoesNotClose)
{
    loadPresented();
    EXPECT_EQ(harness->item(QStringLiteral("bugReportCard"))->width(), 460);
    EXPECT_EQ(text("bugReportTitle"), "report a bug");
    harness->clickAt(QPointF(10, 10));
    EXPECT_EQ(closedCount(), 0);
    EXPECT_TRUE(shows("bugReportCard"));

    // Loads the scene again at a narrower size, so the width rule is checked on a fresh layout.
    loadPresented(QSize(400, 600));
    EXPECT_EQ(harness->item(QStringLiteral("bugReportCard"))->width(), 400 - 48);
}

TEST_F(QmlBugReportSheet, TextsFollowTheInterfaceLanguage)
{
    loadPresented();
    // The language changes after the sheet is already shown, so the texts must follow it live,
    // without reopening.
    state->setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(text("bugReportTitle"), "报告问题");
    EXPECT_EQ(text("bugReportCancel"), "取消");
    EXPECT_EQ(text("bugReportSend"), "发送报告");
    // Only the prefix is checked; the rest of the line lists context that the test does not fix.
    EXPECT_TRUE(text("bugReportContext").startsWith("会一并发送："));
}

TEST_F(QmlBugReportSheet, EscapeCancelsWhileEditingAndReturnTypesALineBreak)
{
    loadPresented();
    // With an empty editor Send is disabled. It becomes enabled once there is text.
    EXPECT_FALSE(isEnabled("bugReportSend"));
    type(QStringLiteral("it"));
    // Return inserts a line break instead of sending, as the later editor text "it\nbroke" shows.
    press(Qt::Key_Return);
    type(QStringLiteral("broke"));
    EXPECT_EQ(text("bugReportEditor"), "it\nbroke");
    EXPECT_TRUE(isEnabled("bugReportSend"));
    EXPECT_EQ(closedCount(), 0);

    // Escape cancels while editing. The sheet closes once, and no request reaches the fake API.
    press(Qt::Key_Escape);
    EXPECT_EQ(closedCount(), 1);
    EXPECT_FALSE(shows("bugReportCard"));
    EXPECT_EQ(api->bugReports.count(), 0);

    // The next presentation starts empty.
    present();
    // The text typed before cancelling does not come back.
    EXPECT_EQ(text("bugReportEditor"), "");
}

TEST_F(QmlBugReportSheet, OnceSentReturnPressesDone)
{
    loadPresented();
    type(QStringLiteral("it broke"));
    clickSend();
    // While the request is pending, the button shows a sending label and the editor is locked. A
    // pending count of 1 means exactly one request was queued.
    EXPECT_EQ(text("bugReportSend"), "sending…");
    EXPECT_FALSE(isEnabled("bugReportEditor"));
    ASSERT_EQ(api->bugReports.pending(), 1u);
    // Answers the queued request with success, which swaps the editor and buttons for the thanks
    // line.
    api->bugReports.succeed(BugReportResponse{true, QStringLiteral("R1")});
    settle();
    EXPECT_TRUE(shows("bugReportThanks"));
    EXPECT_EQ(text("bugReportThanks"), "got it — thanks. we'll take a look.");
    EXPECT_FALSE(shows("bugReportEditorBox"));
    EXPECT_FALSE(shows("bugReportCancel"));
    EXPECT_FALSE(shows("bugReportSend"));

    // After a successful send, Escape no longer closes the sheet; only Return does.
    press(Qt::Key_Escape);
    EXPECT_EQ(closedCount(), 0);
    press(Qt::Key_Return);
    EXPECT_EQ(closedCount(), 1);
}

TEST_F(QmlBugReportSheet, AFailedSendKeepsTheMessageUnderItsError)
{
    loadPresented();
    type(QStringLiteral("it broke"));
    clickSend();
    // The request fails with a server error. The typed text survives, the editor unlocks and the
    // button label goes back to "send report".
    api->bugReports.fail(APIError::server(500, QStringLiteral("down")));
    settle();
    EXPECT_TRUE(shows("bugReportError"));
    EXPECT_EQ(text("bugReportEditor"), "it broke");
    EXPECT_TRUE(isEnabled("bugReportEditor"));
    EXPECT_EQ(text("bugReportSend"), "send report");
}

TEST_F(QmlBugReportSheet, ClosingWhileSendingIsAllowedAndTheLateAnswerTouchesNothing)
{
    loadPresented();
    type(QStringLiteral("it broke"));
    clickSend();
    // During a send, Cancel is disabled, so Escape has nothing to press.
    EXPECT_FALSE(isEnabled("bugReportCancel"));
    // Escape presses only an enabled cancel.
    press(Qt::Key_Escape);
    EXPECT_EQ(closedCount(), 0);

    // Holds the sheet's controller, exposed as the card's "sheet" property, in a QPointer. The
    // pointer becomes null once that object is deleted, which the check below relies on.
    const QPointer<QObject> sheet = harness->property("bugReportCard", "sheet").value<QObject *>();
    ASSERT_TRUE(sheet);
    harness->click(QStringLiteral("bugReportClose"));
    settle();
    // Runs deferred deletions now, so objects released with deleteLater are really gone before the
    // pointer and the item lookup are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closedCount(), 1);
    EXPECT_EQ(harness->item(QStringLiteral("bugReportCard")), nullptr);
    EXPECT_FALSE(sheet) << "the controller goes with its card";

    // The answer arrives after the sheet has closed. Reopening must show a blank editor and the
    // normal button, not the thanks line.
    api->bugReports.succeed(BugReportResponse{true, QStringLiteral("R1")});
    settle();
    present();
    EXPECT_FALSE(shows("bugReportThanks"));
    EXPECT_EQ(text("bugReportEditor"), "");
    EXPECT_EQ(text("bugReportSend"), "send report");
}
