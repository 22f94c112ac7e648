/*
 * Drives DashboardController from a FakeAppState on virtual time. The controller emits snapshot,
 * column and sidebar changes only when a value they show changes. Traffic and leak results reach
 * the status card and leak badge without a new snapshot. The "since" value ticks once a second
 * only while connected, and its ElapsedTicker drops its timer while hidden and catches up when
 * shown again. Separate tests drive ElapsedTicker directly with a VirtualClock, covering paused
 * follows and rounding to whole seconds.
 */
#include "UI/Dashboard/DashboardController.h"
#include "UI/Dashboard/ElapsedTicker.h"

#include "support/FakeAppState.h"
#include "support/VirtualTime.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class DashboardControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stage.serveServers({FakeAppState::server("tokyo", "Tokyo 2", "tokyo.example"),
                            FakeAppState::server("paris", "Paris", "paris.example")},
                           QStringLiteral("paris"));
        // Servers are served before the controller exists, so its first snapshot already reads
        // "auto · Paris".
        controller = std::make_unique<DashboardController>(&stage.state());
    }

    FakeAppState stage;
    // Declared after stage, so the controller is destroyed before the state it reads from.
    std::unique_ptr<DashboardController> controller;
};

TEST_F(DashboardControllerTest, TheSnapshotIsSentOnlyWhenAShownValueChanged)
{
    QSignalSpy snapshot(controller.get(), &DashboardController::snapshotChanged);
    QSignalSpy column(controller.get(), &DashboardController::columnChanged);
    QSignalSpy sidebar(controller.get(), &DashboardController::sidebarEntriesChanged);
    EXPECT_EQ(controller->snapshot().currentServerLabel, QStringLiteral("auto · Paris"));

    // A new list with the same recommendation and one more server: only the rail's badge changes.
    stage.serveServers({FakeAppState::server("tokyo", "Tokyo 2", "tokyo.example"),
                        FakeAppState::server("paris", "Paris", "paris.example"),
                        FakeAppState::server("oslo", "Oslo", "oslo.example")},
                       QStringLiteral("paris"));
    EXPECT_EQ(snapshot.count(), 0);
    EXPECT_EQ(column.count(), 0);
    EXPECT_EQ(sidebar.count(), 1);
    // Entry 1's badge follows the server count, now 3.
    EXPECT_EQ(controller->sidebarEntryList().at(1).toMap().value("badge"), QStringLiteral("3"));

    // Settings the column does not show leave it alone.
    stage.state().setShowDetailedLogs(true);
    // Neither setting is shown in the column, so no snapshot is sent.
    stage.state().setAutoReconnect(false);
    EXPECT_EQ(snapshot.count(), 0);

    // A pick shows bare, without the "auto · " prefix.
    stage.state().setPreferredServerID(QStringLiteral("tokyo"));
    EXPECT_EQ(snapshot.count(), 1);
    EXPECT_EQ(column.count(), 1);
    EXPECT_EQ(controller->column().currentServerLabel, QStringLiteral("Tokyo 2"));

    // The language change resends the snapshot and switches the hero text to the Chinese idle
    // phrase.
    stage.state().setAppLanguageRaw(QStringLiteral("chinese"));
    EXPECT_EQ(snapshot.count(), 2);
    EXPECT_EQ(controller->column().heroText, QStringLiteral("准备好了就点我"));
}

TEST_F(DashboardControllerTest, TrafficAndTheLeakVerdictReachTheirCardsWithoutANewSnapshot)
{
    stage.connect();
    ASSERT_EQ(controller->statusDetail(), QStringLiteral("connectedRows"));
    QSignalSpy snapshot(controller.get(), &DashboardController::snapshotChanged);
    QSignalSpy card(controller.get(), &DashboardController::statusCardChanged);

    // 3 * 1024 * 1024 bytes shows as "3 mb", so the totals are in 1024-based units. Index 4 is the
    // session row.
    stage.serveTraffic(3 * 1024 * 1024, 50 * 1024 * 1024, 2048, 10 * 1024);
    EXPECT_GT(card.count(), 0);
    QStringList labels;
    for (const StatusCardRow &row : controller->statusCard().rows) {
        labels << row.label;
    }
    EXPECT_EQ(labels, (QStringList{"route", "server", "ping", "rate", "session"}));
    EXPECT_EQ(controller->statusCard().rows.at(4).value, QStringLiteral("↑ 3 mb   ↓ 50 mb"));

    stage.probeLeak(QStringLiteral("203.0.113.7"));
    EXPECT_EQ(controller->leakBadge().label, QStringLiteral("leak detected"))
        << controller->leakBadge().detail.toStdString();
    // Ten seconds of connected time, traffic and a leak verdict together still send no snapshot.
    stage.step(10s);
    EXPECT_EQ(snapshot.count(), 0);
}

TEST_F(DashboardControllerTest, TheSinceRowTicksOnlyWhileConnected)
{
    stage.connect();
    EXPECT_TRUE(controller->sinceIsTicking());
    EXPECT_EQ(controller->sinceValue(), QStringLiteral("0:00"));
    stage.step(61s);
    // Elapsed time shows as minutes:seconds, so 61 seconds reads "1:01".
    EXPECT_EQ(controller->sinceValue(), QStringLiteral("1:01"));
    // The card's own value stays put; only the tick changes each second.
    QSignalSpy card(controller.get(), &DashboardController::statusCardChanged);
    QSignalSpy since(controller.get(), &DashboardController::sinceValueChanged);
    stage.step(3s);
    // One signal for each whole second stepped.
    EXPECT_EQ(since.count(), 3);

    stage.setConnectionState(ConnectionState::disconnected());
    EXPECT_FALSE(controller->sinceIsTicking());
    // Disconnecting clears the value and stops the ticks.
    EXPECT_EQ(controller->sinceValue(), QString());
    since.clear();
    stage.step(5s);
    EXPECT_EQ(since.count(), 0);
}

TEST_F(DashboardControllerTest, OutOfSightTheSinceRowHoldsNoTimerAndCatchesUpWhenShown)
{
    stage.connect();
    stage.step(5s);
    ASSERT_EQ(controller->sinceValue(), QStringLiteral("0:05"));
    const std::size_t timersWhileShown = stage.clock.pendingTimers();

    QSignalSpy since(controller.get(), &DashboardController::sinceValueChanged);
    controller->setShown(false);
    // Hiding removes exactly one pending timer, the ticker's own.
    EXPECT_EQ(stage.clock.pendingTimers(), timersWhileShown - 1) << "the ticker's timer is gone";
    stage.step(10s);
    EXPECT_EQ(since.count(), 0);
    EXPECT_EQ(controller->sinceValue(), QStringLiteral("0:05"));

    const std::size_t timersWhileHidden = stage.clock.pendingTimers();
    controller->setShown(true);
    // 5 seconds shown plus 10 seconds hidden gives 0:15 on the first read after showing.
    EXPECT_EQ(controller->sinceValue(), QStringLiteral("0:15")) << "at once, not at the next tick";
    EXPECT_EQ(stage.clock.pendingTimers(), timersWhileHidden + 1);
    stage.step(1s);
    EXPECT_EQ(controller->sinceValue(), QStringLiteral("0:16"));
}

TEST(ElapsedTickerTest, APausedTickerFollowsANewStartWithoutATimer)
{
    VirtualClock clock;
    ElapsedTicker ticker(clock);
    ticker.setPaused(true);
    // The start lies 90 seconds back, so even while paused the value reads "1:30".
    ticker.follow(clock.wallNow() - 90s);
    EXPECT_EQ(ticker.value(), QStringLiteral("1:30"));
    EXPECT_EQ(clock.pendingTimers(), 0u);
    VirtualTime::step(clock, 2s);
    // Unpausing recomputes from the start (92 s gives "1:32") and arms one timer.
    ticker.setPaused(false);
    EXPECT_EQ(ticker.value(), QStringLiteral("1:32"));
    EXPECT_EQ(clock.pendingTimers(), 1u);
}

TEST(ElapsedTickerTest, TicksOnWholeSecondsCountedFromTheStart)
{
    struct Row
    {
        // Where the start lies from now, and what shows after each 250 ms step.
        Clock::Duration startFromNow;
        std::vector<QString> shown;
    };
    // The value is the floor of whole seconds since the start. At -700ms, the third read (500 ms
    // later) is 1.2 s, giving "0:01". At +600ms, the eighth read at 1750 ms is 1.15 s past the
    // start. At -3599s, the fifth read reaches 3600 s and switches to "1:00:00".
    const Row rows[] = {
        {-700ms, {"0:00", "0:00", "0:01", "0:01", "0:01", "0:01", "0:02"}},
        {0ms, {"0:00", "0:00", "0:00", "0:00", "0:01", "0:01"}},
        // A start still ahead shows 0:00 until a whole second past it.
        {600ms, {"0:00", "0:00", "0:00", "0:00", "0:00", "0:00", "0:00", "0:01"}},
        {-3599s, {"59:59", "59:59", "59:59", "59:59", "1:00:00"}},
    };
    for (const Row &row : rows) {
        VirtualClock clock;
        ElapsedTicker ticker(clock);
        ticker.follow(clock.wallNow() + row.startFromNow);
        // The first entry is read before any step.
        std::vector<QString> shown{ticker.value()};
        for (std::size_t i = 1; i < row.shown.size(); ++i) {
            VirtualTime::step(clock, 250ms);
            shown.push_back(ticker.value());
        }
        EXPECT_EQ(shown, row.shown) << row.startFromNow.count();
        // Following no start clears the value to an empty string.
        ticker.follow(std::nullopt);
        EXPECT_EQ(ticker.value(), QString());
    }
}

} // namespace
