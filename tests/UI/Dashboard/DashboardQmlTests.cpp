/*
 * Drives the dashboard QML view end to end against a fake application state and a QML harness.
 * Each fixture test serves one server and a "pro" subscription. It installs the fake state as the
 * engine's app state, loads a document holding only DashboardView, and steps the fake clock one
 * second so the first dashboard load runs. Tests then click, hover or set state properties, and
 * use stepUntil or awaitAnswer to advance until a condition holds before they check items found by
 * object name. The state must be installed before load and cleared after the test, because the
 * engine is handed a pointer into the fixture.
 */
#include "UI/Shell/InterfaceEngine.h"

#include "support/FakeAppState.h"
#include "support/QmlHarness.h"

#include <QQuickItem>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The smallest document that shows the dashboard. Every test loads it at 900 by 1100 unless it
// resizes the window itself.
const QByteArray dashboard = R"(
import QtQuick
import Quorvane.UI
Item { DashboardView {} }
)";

// The dashboard alone over a signed-in application state built from the fakes.
class DashboardQmlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second argument names the served server's id, which the first-appearance test sees
        // as the automatic choice "auto · Tokyo 2".
        stage.serveServers({FakeAppState::server("tokyo", "Tokyo 2", "tokyo.example")},
                           QStringLiteral("tokyo"));
        stage.serveSubscription(FakeAppState::subscription(QStringLiteral("pro"), true, 1024, 1024 * 1024));
        // This must come before harness.load, so the view binds to this state when it is created.
        InterfaceEngine::setAppState(&stage.state());
        ASSERT_TRUE(harness.load(dashboard, QSize(900, 1100))) << harness.errors().toStdString();
        // One simulated second lets the first dashboard load finish before any test body runs.
        stage.step(1s);
    }

    // Clears the engine's pointer so it does not outlive stage, which is destroyed right after
    // this fixture.
    void TearDown() override { InterfaceEngine::setAppState(nullptr); }

    AppState &state() { return stage.state(); }
    QString modal() { return state().property("activeDashboardModal").toString(); }

    // Collects the labels of visible status rows only, so hidden rows that still exist as items do
    // not count.
    QStringList statusRowLabels() const
    {
        QStringList labels;
        for (QQuickItem *row : harness.items(QStringLiteral("statusRow"))) {
            if (row->isVisible()) {
                labels << row->property("label").toString();
            }
        }
        return labels;
    }

    // Declared before harness, so harness is destroyed first and never outlives the state its view
    // reads.
    FakeAppState stage;
    QmlHarness harness;
};

TEST_F(DashboardQmlTest, TheFirstAppearanceLoadsTheDashboard)
{
    EXPECT_TRUE(state().didAttemptDashboardLoad());
    EXPECT_EQ(harness.property("subscriptionPlan", "text").toString(), QStringLiteral("pro"));
    EXPECT_EQ(harness.property("serverRowLabel", "text").toString(), QStringLiteral("auto · Tokyo 2"));
}

TEST_F(DashboardQmlTest, TheConnectionButtonConnectsThroughTheSimulatedTunnel)
{
    ASSERT_NE(state().connectionStateKind(), QStringLiteral("connected"));
    EXPECT_EQ(harness.property("statusTitle", "text").toString(), state().connectionStateLabel());
    harness.click(QStringLiteral("connectionButton"));
    // The click alone does not connect. Simulated time has to pass through the tunnel's steps
    // until the state reports connected.
    ASSERT_TRUE(stage.stepUntil([&] { return state().connectionStateKind() == "connected"; }));
    EXPECT_EQ(harness.property("statusTitle", "text").toString(), state().connectionStateLabel());
    EXPECT_EQ(harness.property("torrelText", "text").toString(), QStringLiteral("you're on the quorvane"));
    EXPECT_TRUE(harness.item(QStringLiteral("statusSinceRow"))->isVisible());
    // Two simulated seconds after connecting, the since row reads 0:02, which shows it counts from
    // the connection on the fake clock.
    stage.step(2s);
    EXPECT_EQ(harness.property("statusSinceRow", "value").toString(), QStringLiteral("0:02"));

    harness.click(QStringLiteral("connectionButton"));
    ASSERT_TRUE(stage.stepUntil([&] { return state().connectionStateKind() == "disconnected"; }));
    EXPECT_FALSE(harness.item(QStringLiteral("statusSinceRow"))->isVisible());
}

TEST_F(DashboardQmlTest, TheApprovalGuideShowsOnlyForItsFailureAndItsRetryConnects)
{
    QQuickItem *guide = harness.item(QStringLiteral("systemExtensionGuide"));
    stage.setConnectionState(ConnectionState::failed(ConnectionError::serverUnreachable()));
    // A failure other than the approval one shows the plain status message, not the guide.
    EXPECT_FALSE(guide->isVisible());
    EXPECT_TRUE(harness.item(QStringLiteral("statusMessage"))->isVisible());

    stage.setConnectionState(ConnectionState::failed(ConnectionError::systemExtensionApprovalRequired()));
    ASSERT_TRUE(guide->isVisible());
    harness.click(QStringLiteral("guideRetry"));
    ASSERT_TRUE(stage.stepUntil([&] { return state().connectionStateKind() == "connected"; }));
    EXPECT_FALSE(guide->isVisible());
}

// Built without the fixture, because the fixture serves a subscription and this test needs the
// first plan load to fail.
TEST(DashboardPlanQmlTest, AFailedPlanLoadOffersARefreshThatBringsThePlan)
{
    FakeAppState stage;
    stage.serveSubscription(std::nullopt);
    InterfaceEngine::setAppState(&stage.state());
    QmlHarness harness;
    ASSERT_TRUE(harness.load(dashboard, QSize(900, 1100))) << harness.errors().toStdString();
    ASSERT_TRUE(stage.stepUntil([&] { return stage.state().didAttemptDashboardLoad(); }));
    EXPECT_TRUE(harness.item(QStringLiteral("subscriptionFailure"))->isVisible());

    // Served before the retry, so the refresh finds a plan. The inactive plan then shows as
    // "expired".
    stage.serveSubscription(FakeAppState::subscription(QStringLiteral("pro"), false, 0, 0));
    harness.click(QStringLiteral("subscriptionRetry"));
    ASSERT_TRUE(stage.stepUntil([&] { return stage.state().subscription().has_value(); }));
    EXPECT_TRUE(harness.item(QStringLiteral("subscriptionContent"))->isVisible());
    EXPECT_EQ(harness.property("subscriptionStatus", "text").toString(), QStringLiteral("expired"));
    InterfaceEngine::setAppState(nullptr);
}

TEST_F(DashboardQmlTest, RateAndSessionRowsShowOnlyWhileTrafficIsFresh)
{
    stage.connect();
    stage.serveTraffic(5 * 1024 * 1024, 40 * 1024 * 1024, 2048, 8192);
    // Once connected with a fresh reading, rate and session rows join the three fixed rows. The
    // last row is the session, which shows the first two traffic arguments as totals.
    EXPECT_EQ(statusRowLabels(), (QStringList{"route", "server", "ping", "rate", "session"}));
    const QList<QQuickItem *> rows = harness.items(QStringLiteral("statusRow"));
    EXPECT_EQ(rows.last()->property("value").toString(), QStringLiteral("↑ 5 mb   ↓ 40 mb"));

    // A new reading updates the rows in place rather than making them again.
    stage.serveTraffic(6 * 1024 * 1024, 41 * 1024 * 1024, 2048, 8192);
    // The row items are compared by pointer, so equal lists mean the very same QQuickItems were
    // reused.
    ASSERT_EQ(harness.items(QStringLiteral("statusRow")), rows);
    EXPECT_EQ(rows.last()->property("value").toString(), QStringLiteral("↑ 6 mb   ↓ 41 mb"));

    // The engine stops answering: the figures go stale and both rows leave together.
    stage.engine.setStatus(FakeEngineAPI::trafficPath, 500);
    // A 500 answer on the traffic path makes the figures stale. awaitAnswer waits for that rather
    // than stepping a fixed time.
    ASSERT_TRUE(stage.awaitAnswer([&] { return !state().traffic().isFresh(); }));
    EXPECT_EQ(statusRowLabels(), (QStringList{"route", "server", "ping"}));
}

TEST_F(DashboardQmlTest, SigningOutThroughTheCardSignsOut)
{
    ASSERT_TRUE(state().isLoggedIn());
    // The rail is hovered before every sidebar click here. Row 7 is the sign-out entry in the
    // sidebar's fixed order.
    harness.hover(QStringLiteral("dashboardSidebar"));
    harness.click(QStringLiteral("sidebarRow7"));
    ASSERT_NE(harness.item(QStringLiteral("signOutCard")), nullptr);
    // Only the card's own buttons close it.
    harness.clickAt(QPointF(10, 10));
    ASSERT_NE(harness.item(QStringLiteral("signOutCard")), nullptr);
    harness.click(QStringLiteral("signOutCancel"));
    EXPECT_EQ(harness.item(QStringLiteral("signOutCard")), nullptr);
    EXPECT_TRUE(state().isLoggedIn());

    harness.hover(QStringLiteral("dashboardSidebar"));
    harness.click(QStringLiteral("sidebarRow7"));
    // The card closes at once, but the sign-out itself completes only as simulated time passes.
    harness.click(QStringLiteral("signOutConfirm"));
    EXPECT_EQ(harness.item(QStringLiteral("signOutCard")), nullptr);
    ASSERT_TRUE(stage.stepUntil([&] { return !state().isLoggedIn(); }));
}

TEST_F(DashboardQmlTest, ItsTextsFollowALanguageSwitchWhileShown)
{
    harness.hover(QStringLiteral("dashboardSidebar"));
    harness.click(QStringLiteral("sidebarRow7"));
    ASSERT_NE(harness.item(QStringLiteral("signOutCard")), nullptr);
    EXPECT_EQ(harness.property("signOutCard", "title").toString(), QStringLiteral("sign out?"));
    EXPECT_EQ(harness.property("serverRow", "caption").toString(), QStringLiteral("server"));

    // Switching the language while the card is open must retranslate the open card and the status
    // rows in place.
    state().setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(harness.property("signOutCard", "title").toString(), QString::fromUtf8("退出登录？"));
    EXPECT_EQ(harness.property("signOutCancel", "text").toString(), QString::fromUtf8("取消"));
    EXPECT_EQ(harness.property("signOutConfirm", "text").toString(), QString::fromUtf8("退出登录"));
    EXPECT_EQ(harness.property("serverRow", "caption").toString(), QString::fromUtf8("服务器"));
    harness.click(QStringLiteral("signOutCancel"));

    // Opening a pop-up by setting the state property directly checks that pop-ups created after
    // the switch use the new language too.
    state().setProperty("activeDashboardModal", QStringLiteral("diagnostics"));
    EXPECT_EQ(harness.property("diagnosticsPopupCard", "title").toString(), QString::fromUtf8("诊断"));
}

TEST_F(DashboardQmlTest, APopUpClearsOnlyItsOwnCase)
{
    harness.hover(QStringLiteral("dashboardSidebar"));
    harness.click(QStringLiteral("sidebarRow4"));
    EXPECT_EQ(modal(), QStringLiteral("logs"));
    EXPECT_EQ(harness.property("logsPopupCard", "title").toString(), QStringLiteral("logs"));
    harness.click(QStringLiteral("modalCardClose"));
    EXPECT_EQ(modal(), QString());

    // Another path opens the servers pop-up over the logs: a late close of the logs does nothing.
    state().setProperty("activeDashboardModal", QStringLiteral("logs"));
    QQuickItem *logs = harness.item(QStringLiteral("logsPopup"));
    state().setProperty("activeDashboardModal", QStringLiteral("servers"));
    // Simulates the logs pop-up reporting its dismissal late. The modal must stay "servers",
    // because only the pop-up whose case is active may clear it.
    QMetaObject::invokeMethod(logs, "dismissed");
    EXPECT_EQ(modal(), QStringLiteral("servers"));
    EXPECT_TRUE(harness.item(QStringLiteral("serversPopup"))->isVisible());
    EXPECT_FALSE(logs->isVisible());

    // The scrim closes the servers pop-up.
    harness.clickAt(QPointF(10, 10));
    EXPECT_EQ(modal(), QString());

    // The settings entry names the settings card, which the root view draws, not a pop-up here.
    harness.hover(QStringLiteral("dashboardSidebar"));
    // Row 2 is settings. The modal becomes "settings", yet none of the four dashboard pop-ups
    // show.
    harness.click(QStringLiteral("sidebarRow2"));
    EXPECT_EQ(modal(), QStringLiteral("settings"));
    for (const char *name : {"logsPopup", "diagnosticsPopup", "serversPopup", "signOutPopup"}) {
        EXPECT_FALSE(harness.item(QString::fromLatin1(name))->isVisible()) << name;
    }
}

TEST_F(DashboardQmlTest, TheRailCountsTheServersAndShowsARunningRefresh)
{
    harness.hover(QStringLiteral("dashboardSidebar"));
    EXPECT_EQ(harness.item(QStringLiteral("sidebarRow1"))->property("item").toMap().value("badge"),
              QStringLiteral("1"));
    harness.click(QStringLiteral("sidebarRow5"));
    ASSERT_TRUE(state().isRefreshingDashboard());
    const QVariantMap refresh = harness.item(QStringLiteral("sidebarRow5"))->property("item").toMap();
    EXPECT_EQ(refresh.value("icon"), QStringLiteral("arrow.triangle.2.circlepath"));
    EXPECT_EQ(refresh.value("badge"), QStringLiteral("sync"));
    EXPECT_TRUE(harness.item(QStringLiteral("feedbackBanner"))->isVisible());
    EXPECT_TRUE(harness.item(QStringLiteral("bannerSpinner"))->isVisible());
    ASSERT_TRUE(stage.stepUntil([&] { return !state().isRefreshingDashboard(); }));
    EXPECT_FALSE(harness.item(QStringLiteral("bannerSpinner"))->isVisible());
}

// The rail widened under the pointer lies over the column: at the smallest window and a wide one the
// column keeps its place and its width.
TEST_F(DashboardQmlTest, TheWidenedRailNeitherMovesNorNarrowsTheColumn)
{
    // The smallest window and a wide one. Both the window and the root item are resized so the
    // layout follows.
    for (const QSize size : {QSize(420, 560), QSize(820, 900)}) {
        SCOPED_TRACE(size.width());
        harness.window()->resize(size);
        harness.root()->setSize(size);
        // The pointer is parked in the bottom right corner first, so the rail is narrow when the
        // column's place is measured.
        harness.hoverAt(QPointF(size.width() - 5, size.height() - 5));
        harness.waitForLayout();
        QQuickItem *column = harness.item(QStringLiteral("dashboardColumn"));
        const QRectF before = column->mapRectToScene(QRectF(0, 0, column->width(), column->height()));
        harness.hover(QStringLiteral("dashboardSidebar"));
        harness.waitForLayout();
        // The hovered rail widens to 196. The column's rectangle in scene coordinates must be
        // unchanged, which means the rail lies over it.
        ASSERT_EQ(harness.item(QStringLiteral("dashboardSidebar"))->width(), 196);
        EXPECT_EQ(column->mapRectToScene(QRectF(0, 0, column->width(), column->height())), before);
    }
}

// Pop-ups whose content scrolls take the window's height; the server selector keeps its own.
TEST_F(DashboardQmlTest, ScrollingPopUpsTakeTheWindowsHeight)
{
    const qreal window = harness.window()->height();
    for (const char *name : {"logs", "diagnostics"}) {
        state().setProperty("activeDashboardModal", QString::fromLatin1(name));
        harness.waitForLayout();
        // Logs and diagnostics cards match the window height exactly, while the servers card stays
        // under 70% of it.
        EXPECT_EQ(harness.item(QString::fromLatin1(name) + "PopupCard")->height(), window) << name;
    }
    state().setProperty("activeDashboardModal", QStringLiteral("servers"));
    harness.waitForLayout();
    EXPECT_LT(harness.item(QStringLiteral("serversPopupCard"))->height(), window * 0.7);
}

} // namespace
