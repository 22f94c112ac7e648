/*
 * Exercises how ConnectionController reacts to outside events: toggle, disconnect, tunnel status
 * changes from the system, network-path changes and wake. It runs on the harness's virtual clock.
 * Each test builds a controller through the fixture and drives it with the path, power and tunnel
 * sources, advancing time with step or settle. It then checks the published states, the log lines
 * and the per-profile calls recorded by the tunnel system. Each helper below delivers one event
 * and settles, so the controller has finished handling it before any assertion runs. Access
 * reaches private members to force the state, the ownership flag and the reconnect bookkeeping
 * directly.
 */
#include "Core/Tunnel/ConnectionControllerHarness.h"

namespace {

class ConnectionControllerEventTest : public ConnectionControllerFixture
{
protected:
    // Wraps the status in a wifi-only path. settle() lets the controller's path handler finish
    // before the caller looks at the state or the log.
    void deliverPath(NetworkPath::Status status)
    {
        FakePathSource::deliver(paths, FakePathSource::path(status, {NetworkPath::InterfaceType::wifi}));
        settle();
    }

    // Posts didWake through the power source. This is the same entry point the wake-triggered
    // reconnect tests use.
    void wake()
    {
        powerSource->post(PowerSource::Event::didWake);
        settle();
    }

    // Sets the status of profile "P1", the profile whose start and stop calls the tests count. The
    // status is then handled as a system report.
    void setStatus(TunnelStatus status)
    {
        tunnels.setStatus(QStringLiteral("P1"), status);
        settle();
    }

    // Connects the live tunnel and forgets what that wrote.
    void connected()
    {
        makeController();
        connectFully();
        // Clearing the log, the state list and the call list here means later expectations of
        // empty logs or zero calls measure only the event under test.
        logStore->clear();
        states.clear();
        tunnels.clearCalls();
    }
};

TEST_F(ConnectionControllerEventTest, ToggleConnectsFromEveryRestingStateAndDisconnectsALiveOne)
{
    makeController(true);
    const ConnectionState resting[] = {
        ConnectionState::idle(),         ConnectionState::failed(ConnectionError::serverUnreachable()),
        ConnectionState::loggedOut(),    ConnectionState::helperRequired(),
        ConnectionState::disconnected(),
    };
    for (const ConnectionState &state : resting) {
        // The state is forced without a transition, so each row starts from its own resting state
        // even though the previous row left the controller connected.
        Access::setState(*controller, state);
        auto toggled = track(controller->toggle());
        ASSERT_TRUE(stepUntil([&] { return toggled->done(); }, 2s));
        EXPECT_EQ(controller->state(), ConnectionState::connected(ConnectionMetadata::mock()));
    }
    // The last loop row left the controller connected, so this toggle takes the disconnect branch.
    auto toggled = track(controller->toggle());
    ASSERT_TRUE(stepUntil([&] { return toggled->done(); }, 2s));
    EXPECT_EQ(controller->state(), ConnectionState::disconnected());
}

TEST_F(ConnectionControllerEventTest, ToggleDuringARunCancelsItAndReturnsOnlyWhenItHasEnded)
{
    makeController(true);
    auto connecting = startConnect();
    // 300 ms into the run it is still downloading the config, which puts the toggle in the middle
    // of a run.
    step(300ms);
    ASSERT_EQ(controller->state(), ConnectionState::downloadingConfig());
    auto toggled = track(controller->toggle());
    // The toggle's outcome is not finished on return; it completes only after the cancelled run
    // has unwound during settle().
    EXPECT_FALSE(toggled->done());
    settle();
    EXPECT_TRUE(toggled->done());
    EXPECT_TRUE(connecting->done());
    EXPECT_EQ(controller->state(), ConnectionState::disconnected());
    // A cancelled run is logged as a user cancellation, with no error line.
    EXPECT_EQ(logged(), (std::vector<std::string>{"info app connect requested", "info app cancel requested",
                                                  "info app connect cancelled by user"}));
}

TEST_F(ConnectionControllerEventTest, DisconnectOutsideALiveTunnelDoesNothing)
{
    makeController();
    for (const ConnectionState &state :
         {ConnectionState::idle(), ConnectionState::failed(ConnectionError::networkUnavailable()),
          ConnectionState::disconnected()}) {
        Access::setState(*controller, state);
        // The states are cleared per row, so an empty list proves disconnect published nothing
        // from that resting state.
        states.clear();
        auto disconnecting = track(controller->disconnect());
        settle();
        EXPECT_TRUE(disconnecting->done());
        EXPECT_TRUE(states.isEmpty());
    }
    // Across all three rows nothing is logged and no tunnel call is made.
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(tunnels.calls().isEmpty());
}

TEST_F(ConnectionControllerEventTest, MirrorsTheSystemStatusOnlyWhileNoRunOrDisconnectDrivesTheState)
{
    // One hour earlier than now, so a row that restamps a live state shows up as a changed
    // connectedAt.
    const ConnectionMetadata earlier = ConnectionMetadata::make(clock.wallNow() - 1h);
    const ConnectionState live = ConnectionState::connected(earlier);
    const ConnectionState now = ConnectionState::connected(ConnectionMetadata::make(clock.wallNow()));
    const ConnectionState failed = ConnectionState::failed(ConnectionError::serverUnreachable());
    const ConnectionState reasserting = ConnectionState::reconnecting(QStringLiteral("system reasserting"));
    // from is the state before the report, owns sets whether a run or disconnect is in charge,
    // status is the raw TunnelStatus value, and to is the expected result.
    struct Case
    {
        ConnectionState from;
        bool owns;
        int status;
        ConnectionState to;
    };
    // Raw values follow the labels tested elsewhere: 0 invalid, 1 disconnected, 2 connecting, 3
    // connected, 4 reasserting, 5 disconnecting, 9 unknown. For example, {failed, false, 3, now}
    // becomes connected stamped at wallNow(), while {live, false, 3, live} keeps its earlier
    // stamp. A disconnected report leaves failed alone, and every owns=true row is unchanged
    // whatever the status.
    const Case cases[] = {
        {live, false, 0, ConnectionState::disconnected()},
        {live, false, 1, ConnectionState::disconnected()},
        {failed, false, 1, failed},
        {ConnectionState::idle(), false, 0, ConnectionState::idle()},
        {failed, false, 4, reasserting},
        {live, false, 4, reasserting},
        // A tunnel that drops while the system re-establishes it is down, not reconnecting forever;
        // the controller's own pending reconnect is left alone.
        {reasserting, false, 1, ConnectionState::disconnected()},
        {reasserting, false, 0, ConnectionState::disconnected()},
        {ConnectionState::reconnecting(QStringLiteral("network changed")), false, 1,
         ConnectionState::reconnecting(QStringLiteral("network changed"))},
        {failed, false, 3, now},
        {ConnectionState::idle(), false, 3, now},
        {live, false, 3, live},
        {live, false, 2, live},
        {live, false, 5, live},
        {live, false, 9, live},
        {live, true, 1, live},
        {ConnectionState::connecting(), true, 3, ConnectionState::connecting()},
        {ConnectionState::downloadingConfig(), true, 4, ConnectionState::downloadingConfig()},
    };
    makeController();
    for (const Case &c : cases) {
        Access::setState(*controller, c.from);
        Access::setOwnsStateMachine(*controller, c.owns);
        // Called directly, bypassing the tunnel system and timers, so only the status-to-state
        // mapping is exercised.
        Access::handleNEStatus(*controller, static_cast<TunnelStatus>(c.status));
        EXPECT_EQ(controller->state(), c.to)
            << "status " << c.status << " from " << static_cast<int>(c.from.kind());
    }
    // Reset so the controller is not left marked as owning the state machine after the loop.
    Access::setOwnsStateMachine(*controller, false);
    // Mirroring the system status writes no log lines in any row.
    EXPECT_TRUE(logged().empty());
}

TEST_F(ConnectionControllerEventTest, ATunnelAlreadyUpAtStartIsShownConnected)
{
    makeController();
    // Installing with no connect run means the connected report arrives while nothing owns the
    // state machine, so it is mirrored.
    auto installing = track(vpn->installIfNeeded());
    ASSERT_TRUE(stepUntil([&] { return installing->done(); }, 1s));
    setStatus(TunnelStatus::connected);
    ASSERT_EQ(controller->state().kind(), Kind::connected);
    // connectedAt is the time the report was handled, not an earlier stamp.
    EXPECT_EQ(controller->state().metadata()->connectedAt, clock.wallNow());
}

TEST_F(ConnectionControllerEventTest, ANetworkChangeReconnectsOnceAfterItsDebounce)
{
    connected();
    const ConnectionMetadata before = *controller->state().metadata();
    deliverPath(NetworkPath::Status::satisfied);
    EXPECT_EQ(controller->state(), ConnectionState::reconnecting(QStringLiteral("network changed")));
    // The pre-reconnect metadata is kept while the reconnect is pending.
    EXPECT_EQ(Access::reconnectPreviousMetadata(*controller), before);
    step(500ms);
    // Further events while one attempt is pending are dropped without a word.
    deliverPath(NetworkPath::Status::satisfied);
    wake();
    // Only the first event logs; the dropped ones add nothing at info level.
    EXPECT_EQ(logged(), std::vector<std::string>{"info system network changed; reconnecting"});
    // The debounce counts from the first event: 500 + 399 ms leaves it pending, and the next 1 ms,
    // 900 ms in all, issues the single stop. The later events therefore did not restart the timer.
    step(399ms);
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 0);
    step(1ms);
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);

    ASSERT_TRUE(stepUntil([&] { return !Access::hasReconnectTask(*controller); }));
    EXPECT_EQ(controller->state().kind(), Kind::connected);
    EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), 1);
    // The reconnect runs the full connect stages, so a stop followed by one start of P1.
    EXPECT_EQ(stateKinds(), (QList<Kind>{Kind::reconnecting, Kind::preparing, Kind::downloadingConfig,
                                         Kind::validatingConfig, Kind::connecting, Kind::connected}));
    // The saved metadata is dropped once the reconnect task has finished.
    EXPECT_FALSE(Access::reconnectPreviousMetadata(*controller));
    EXPECT_TRUE(hasLog("info app connect requested"));
}

TEST_F(ConnectionControllerEventTest, AWakeReconnectsAfterAQuarterSecond)
{
    connected();
    wake();
    EXPECT_EQ(controller->state(), ConnectionState::reconnecting(QStringLiteral("system wake")));
    EXPECT_EQ(logged(), std::vector<std::string>{"info system system wake; reconnecting"});
    // 249 ms and then 1 ms pin the wake delay at exactly 250 ms, shorter than the 900 ms network
    // debounce.
    step(249ms);
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 0);
    step(1ms);
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);
    ASSERT_TRUE(stepUntil([&] { return !Access::hasReconnectTask(*controller); }));
    EXPECT_EQ(controller->state().kind(), Kind::connected);
}

TEST_F(ConnectionControllerEventTest, NoReconnectWhenItIsSwitchedOffOrThePathIsUnsatisfied)
{
    connected();
    const ConnectionState live = controller->state();
    // Unsatisfied and requires-connection paths never schedule a reconnect.
    deliverPath(NetworkPath::Status::unsatisfied);
    deliverPath(NetworkPath::Status::requiresConnection);
    // With autoReconnect off, even a satisfied path and a wake are ignored.
    owner.autoReconnect = false;
    deliverPath(NetworkPath::Status::satisfied);
    wake();
    // 2 s is past both the 250 ms and the 900 ms delays, so any scheduled attempt would have run.
    step(2s);
    EXPECT_EQ(controller->state(), live);
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(tunnels.calls().isEmpty());
}

TEST_F(ConnectionControllerEventTest, AnEventAfterTheSystemReportsConnectedDuringTheDebounceFindsOnePending)
{
    connected();
    deliverPath(NetworkPath::Status::satisfied);
    step(100ms);
    // The system report arrives 100 ms into the debounce and replaces reconnecting with connected
    // while the task is still pending.
    setStatus(TunnelStatus::connected);
    ASSERT_EQ(controller->state().kind(), Kind::connected);
    // The second path event finds the task pending and logs at debug instead of scheduling
    // another.
    deliverPath(NetworkPath::Status::satisfied);
    EXPECT_EQ(controller->state().kind(), Kind::connected);
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"info system network changed; reconnecting",
                                        "debug system network changed; reconnect already pending"}));
    // The pending attempt still runs on its own timer, once.
    ASSERT_TRUE(stepUntil([&] { return !Access::hasReconnectTask(*controller); }));
    // Exactly one stop, from the original timer.
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);
}

TEST_F(ConnectionControllerEventTest, DisconnectDuringTheDebounceAbandonsTheReconnectThenDisconnects)
{
    connected();
    const ConnectionState live = controller->state();
    deliverPath(NetworkPath::Status::satisfied);
    // Cleared after reconnecting was published, so the list shows only what disconnect does.
    states.clear();
    auto disconnecting = track(controller->disconnect());
    ASSERT_TRUE(stepUntil([&] { return disconnecting->done(); }));
    // live comes first: disconnect first abandons the reconnect, restoring the state it saved, and
    // then takes the tunnel down.
    EXPECT_EQ(states, (QList<ConnectionState>{live, ConnectionState::disconnecting(),
                                              ConnectionState::disconnected()}));
    // Past the 900 ms debounce, so a surviving reconnect would have started P1.
    step(2s);
    EXPECT_EQ(controller->state(), ConnectionState::disconnected());
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);
    EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), 0);
    EXPECT_FALSE(Access::hasReconnectTask(*controller));
}

// Showing such a tunnel disconnected is not enough: left running, it comes back as connected by itself
// (after a sign-out, too).
TEST_F(ConnectionControllerEventTest, DisconnectWhileTheTunnelIsStillComingBackTakesItDown)
{
    const std::pair<const char *, TunnelStatus> cases[] = {
        {"the system re-establishes it", TunnelStatus::reasserting},
        {"a reconnect is pending while it restarts", TunnelStatus::connecting},
    };
    for (const auto &[name, status] : cases) {
        SCOPED_TRACE(name);
        // Each case gets a fresh fixture, because the first case leaves the tunnel down.
        TearDown();
        SetUp();
        connected();
        // The path event creates a pending reconnect, so a connecting report leaves the state
        // reconnecting for the network change rather than being mirrored.
        if (status == TunnelStatus::connecting) {
            deliverPath(NetworkPath::Status::satisfied);
        }
        setStatus(status);
        ASSERT_EQ(controller->state().kind(), Kind::reconnecting);
        states.clear();
        auto disconnecting = track(controller->disconnect());
        ASSERT_TRUE(stepUntil([&] { return disconnecting->done(); }));
        // The leading disconnected comes from abandoning the reconnect; the sequence still goes on
        // through disconnecting with one stop.
        EXPECT_EQ(stateKinds(), (QList<Kind>{Kind::disconnected, Kind::disconnecting, Kind::disconnected}));
        EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);
        // The tunnel system itself reports the tunnel down, not just the controller's state.
        EXPECT_EQ(vpn->status(), TunnelStatus::disconnected);
        EXPECT_TRUE(hasLog("info app disconnect requested"));
        EXPECT_EQ(logged().back(), "info app disconnected");
        step(2s);
        EXPECT_EQ(controller->state(), ConnectionState::disconnected());
        EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), 0);
    }
}

TEST_F(ConnectionControllerEventTest, ToggleWhileTheSystemReestablishesTheTunnelTakesItDown)
{
    connected();
    // A reasserting report while nothing owns the state machine becomes reconnecting with the
    // system reason.
    setStatus(TunnelStatus::reasserting);
    ASSERT_EQ(controller->state(), ConnectionState::reconnecting(QStringLiteral("system reasserting")));
    // From this state toggle acts as a disconnect, not a connect.
    auto toggled = track(controller->toggle());
    ASSERT_TRUE(stepUntil([&] { return toggled->done(); }));
    EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 1);
    EXPECT_EQ(vpn->status(), TunnelStatus::disconnected);
    EXPECT_EQ(logged().back(), "info app disconnected");
    step(2s);
    EXPECT_EQ(controller->state(), ConnectionState::disconnected());
    EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), 0);
}

TEST_F(ConnectionControllerEventTest, ToggleDuringTheDebounceOnlyAbandonsTheReconnect)
{
    connected();
    const ConnectionState live = controller->state();
    deliverPath(NetworkPath::Status::satisfied);
    // Toggle during the debounce only drops the pending attempt. It restores live with no tunnel
    // calls and no cancel line, because no run existed to cancel.
    auto toggled = track(controller->toggle());
    settle();
    EXPECT_TRUE(toggled->done());
    EXPECT_EQ(controller->state(), live);
    step(2s);
    EXPECT_EQ(controller->state(), live);
    EXPECT_TRUE(tunnels.calls().isEmpty());
    EXPECT_FALSE(hasLog("info app cancel requested"));

    // With the tunnel gone meanwhile, abandoning lands on disconnected, and a connect then starts a run.
    deliverPath(NetworkPath::Status::satisfied);
    // Set without settling, so the controller handles the tunnel going down and the pending
    // reconnect together in the settle() below.
    tunnels.setStatus(QStringLiteral("P1"), TunnelStatus::disconnected);
    settle();
    auto connecting = startConnect();
    const QList<Kind> kinds = stateKinds();
    // lastIndexOf finds the final disconnected; the state right after it must be preparing,
    // showing the connect began a fresh run from disconnected.
    const qsizetype dropped = kinds.lastIndexOf(Kind::disconnected);
    ASSERT_GE(dropped, 0);
    ASSERT_LT(dropped + 1, kinds.size());
    EXPECT_EQ(kinds.at(dropped + 1), Kind::preparing);
    ASSERT_TRUE(stepUntil([&] { return connecting->done(); }));
    EXPECT_EQ(controller->state().kind(), Kind::connected);
}

TEST_F(ConnectionControllerEventTest, CancellingAReconnectOutsideReconnectingOnlyMovesTheGeneration)
{
    connected();
    const ConnectionState live = controller->state();
    const std::int64_t generation = Access::reconnectGeneration(*controller);
    // Outside reconnecting the state is untouched; only the generation advances, by exactly one,
    // and the saved metadata is cleared.
    Access::cancelReconnect(*controller);
    EXPECT_EQ(controller->state(), live);
    EXPECT_EQ(Access::reconnectGeneration(*controller), generation + 1);
    EXPECT_FALSE(Access::reconnectPreviousMetadata(*controller));
    EXPECT_TRUE(states.isEmpty());
}

} // namespace
