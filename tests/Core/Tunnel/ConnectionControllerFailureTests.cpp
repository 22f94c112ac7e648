/*
 * Tests ConnectionController's failure handling: mapping VPN manager errors onto connection
 * errors, and deciding which rejected starts earn a single profile repair. It also covers
 * labelling raw statuses, the status and stop waits with their limits, and cancellation at every
 * stage of a run. The fixture helpers install a profile and set P1's status in the tunnel system,
 * and startFailure unpacks a wait's outcome into its startFailed detail. Looping tests call
 * TearDown and SetUp so each row starts from a fresh fixture. Scripted start and stop steps make
 * the tunnel reject, stall or drop at chosen virtual times, and the assertions check final state,
 * last log line and per-profile call counts.
 */
#include "Core/Tunnel/ConnectionControllerHarness.h"

#include "Core/Concurrency/PostToMain.h"
#include "Core/Config/JsonParseError.h"
#include "support/FakePublicIPService.h"

#include <QNetworkAccessManager>

namespace {

class ConnectionControllerFailureTest : public ConnectionControllerFixture
{
protected:
    // A profile installed and loaded, its tunnel down.
    void installProfile()
    {
        auto installing = track(vpn->installIfNeeded());
        ASSERT_TRUE(stepUntil([&] { return installing->done(); }, 1s));
        // These ASSERTs only return from this helper on failure; the calling test carries on, so a
        // failed install shows up as later errors too.
        ASSERT_FALSE(installing->error);
    }

    void setStatus(TunnelStatus status)
    {
        tunnels.setStatus(QStringLiteral("P1"), status);
        settle();
    }

    // The status wait's failure text, or nothing when it returned.
    std::optional<QString> startFailure(const Outcome<void> &outcome) const
    {
        // A VPNManagerError thrown by get() is checked to be startFailed and its detail returned;
        // a normal return gives nullopt. Other exception types are not caught here.
        try {
            outcome.get();
        } catch (const VPNManagerError &error) {
            EXPECT_EQ(error.kind(), VPNManagerError::Kind::startFailed);
            return error.detail();
        }
        return std::nullopt;
    }

    static TunnelError extensionError(const QString &description = QStringLiteral("engine exited"))
    {
        // Provider-domain code 7, whose description the log renders as "engine exited (domain=...
        // code=7)" in the wait tests.
        return TunnelError(TunnelError::providerErrorDomain, 7, description);
    }
};

// The exact detail the status wait gives while the profile configuration is invalid. It is also
// one of the texts that earns a repair.
const QString invalidText =
    QStringLiteral("the Linux VPN configuration is invalid \u2014 likely a version mismatch between "
                   "quorvane and its tunnel service");

TEST_F(ConnectionControllerFailureTest, MapsEveryVPNManagerErrorOntoAConnectionError)
{
    // Save and start failures both become processStartFailed, a stop failure becomes
    // processExitedUnexpectedly, and notLoaded becomes helperNotInstalled. The detail string
    // carries across unchanged.
    const std::pair<VPNManagerError, ConnectionError> cases[] = {
        {VPNManagerError::saveFailed(QStringLiteral("a")),
         ConnectionError::processStartFailed(QStringLiteral("a"))},
        {VPNManagerError::startFailed(QStringLiteral("b")),
         ConnectionError::processStartFailed(QStringLiteral("b"))},
        {VPNManagerError::stopFailed(QStringLiteral("c")),
         ConnectionError::processExitedUnexpectedly(QStringLiteral("c"))},
        {VPNManagerError::systemExtensionInstallFailed(QStringLiteral("d")),
         ConnectionError::systemExtensionInstallFailed(QStringLiteral("d"))},
        {VPNManagerError::notLoaded(), ConnectionError::helperNotInstalled()},
        {VPNManagerError::systemExtensionApprovalRequired(),
         ConnectionError::systemExtensionApprovalRequired()},
    };
    for (const auto &[error, expected] : cases) {
        EXPECT_EQ(Access::connectionError(error), expected) << error.debugDescription().toStdString();
    }
}

TEST_F(ConnectionControllerFailureTest, OnlyAStartFailureNamingAKnownRejectionEarnsTheRepair)
{
    // Only startFailed qualifies, decided by its detail. "INTERNAL Error" and "internal error"
    // both count, so the match ignores case. A timeout stuck at connecting earns nothing alone but
    // does with an internal-error suffix, and saveFailed with the same words does not.
    const std::pair<VPNManagerError, bool> cases[] = {
        {VPNManagerError::startFailed(QStringLiteral("msg=An INTERNAL Error occurred")), true},
        {VPNManagerError::startFailed(invalidText), true},
        {VPNManagerError::startFailed(
             QStringLiteral("timeout waiting for the tunnel to come up. status stuck at "
                            "disconnected")),
         true},
        {VPNManagerError::startFailed(QStringLiteral("tunnel started then disconnected")), true},
        {VPNManagerError::startFailed(
             QStringLiteral("timeout waiting for the tunnel to come up. status stuck at "
                            "connecting")),
         false},
        {VPNManagerError::startFailed(
             QStringLiteral("timeout waiting for the tunnel to come up. status stuck at "
                            "connecting: internal error in the engine")),
         true},
        {VPNManagerError::saveFailed(QStringLiteral("internal error")), false},
        {VPNManagerError::stopFailed(QStringLiteral("tunnel started then disconnected")), false},
        {VPNManagerError::notLoaded(), false},
    };
    for (const auto &[error, retries] : cases) {
        EXPECT_EQ(Access::shouldRetryAfterProfileRepair(error), retries)
            << error.debugDescription().toStdString();
    }
}

TEST_F(ConnectionControllerFailureTest, NamesEveryStatusAndKeepsUnknownOnesAsNumbers)
{
    const std::pair<int, const char *> cases[] = {{0, "invalid"},   {1, "disconnected"}, {2, "connecting"},
                                                  {3, "connected"}, {4, "reasserting"},  {5, "disconnecting"},
                                                  {9, "other(9)"},  {-1, "other(-1)"}};
    for (const auto &[raw, text] : cases) {
        // Unknown raw values, including negatives, keep their number as other(n).
        EXPECT_EQ(Access::label(static_cast<TunnelStatus>(raw)), QString::fromLatin1(text));
    }
    // 106 UTF-16 units but 108 UTF-8 bytes, because the em dash takes three bytes in UTF-8. This
    // pins the text byte for byte.
    EXPECT_EQ(invalidText.size(), 106);
    EXPECT_EQ(invalidText.toUtf8().size(), 108);
}

TEST_F(ConnectionControllerFailureTest, EachKindOfFailureEndsInFailedWithItsLogLineAndLeavesTheTunnelAlone)
{
    // An empty lastLine marks rows whose error is of kind unknown; those are checked by prefix
    // rather than by exact state.
    struct Case
    {
        const char *name;
        std::function<void()> setup;
        ConnectionState expected;
        std::string lastLine;
    };
    const TunnelError refusal(TunnelError::providerErrorDomain, 3, QStringLiteral("refused"));
    const QString refusalText = describeNSError(refusal);
    const Case cases[] = {
        {"signed out",
         [this] { store->remove(AppEnvironment::keychainService, QStringLiteral("auth.access_token")); },
         ConnectionState::failed(ConnectionError::invalidConfig(QStringLiteral("notAuthenticated"))),
         "error app config error: notAuthenticated"},
        {"engine secret not storable",
         [this] { store->failSavesTo(QStringLiteral("tunnel.clash_api_secret")); }, ConnectionState(), ""},
        {"cached file not JSON", [this] { writeCachedConfig("not json", 1s); }, ConnectionState(), ""},
        {"start refused", [this, refusal] { tunnels.failNext(FakeTunnelSystem::Operation::start, refusal); },
         ConnectionState::failed(ConnectionError::processStartFailed(refusalText)),
         "error app vpn error: " +
             VPNManagerError::startFailed(refusalText).debugDescription().toStdString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // No cached config is left over from the fixture, so only a row's own setup decides what
        // is cached.
        QFile::remove(configPath());
        tunnels.clearCalls();
        c.setup();
        makeController();
        auto outcome = startConnect();
        ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
        // Every failure releases ownership, so later system reports are mirrored again.
        EXPECT_FALSE(Access::ownsStateMachine(*controller));
        // No stop is issued: a failed run leaves the tunnel as it was.
        EXPECT_EQ(tunnels.count(QStringLiteral("stop P1")), 0);
        const std::string last = logged().back();
        if (!c.lastLine.empty()) {
            EXPECT_EQ(controller->state(), c.expected);
            EXPECT_EQ(last, c.lastLine);
            continue;
        }
        ASSERT_EQ(controller->state().kind(), Kind::failed);
        const ConnectionError &error = *controller->state().error();
        EXPECT_EQ(error.kind(), ConnectionError::Kind::unknown);
        // rfind(prefix, 0) == 0 is a starts-with test.
        EXPECT_EQ(last.rfind("error app unknown error: ", 0), 0u) << last;
        // The secret row additionally pins the detail prefix and the quoted error name in the log.
        if (std::string(c.name) == "engine secret not storable") {
            EXPECT_TRUE(error.detail().startsWith(QStringLiteral("couldn't persist tunnel stats secret: ")));
            EXPECT_EQ(last.rfind("error app unknown error: clashAPISecretUnavailable(\"", 0), 0u) << last;
        }
    }
}

TEST_F(ConnectionControllerFailureTest, TheStatusWaitReturnsAtOnceWhenTheTargetIsAlreadyThere)
{
    makeController();
    installProfile();
    setStatus(TunnelStatus::connected);
    // The target already holds, so the wait returns after one reading and logs the status once.
    auto waiting = track(Access::waitForVPNStatus(*controller, TunnelStatus::connected, 30s));
    settle();
    ASSERT_TRUE(waiting->done());
    EXPECT_FALSE(waiting->error);
    EXPECT_EQ(logged(), std::vector<std::string>{"info system NEVPN status: connected"});
}

TEST_F(ConnectionControllerFailureTest, TheStatusWaitFailsAtOnceOnAnInvalidConfigurationOrAZeroLimit)
{
    makeController();
    // No profile is installed yet, so the configuration is invalid and the wait fails at once with
    // invalidText.
    auto invalid = track(Access::waitForVPNStatus(*controller, TunnelStatus::connected, 30s));
    settle();
    ASSERT_TRUE(invalid->done());
    EXPECT_EQ(startFailure(*invalid), invalidText);

    installProfile();
    setStatus(TunnelStatus::connecting);
    // A zero limit fails on the first reading with the stuck-at text.
    auto zero = track(Access::waitForVPNStatus(*controller, TunnelStatus::connected, 0s));
    settle();
    ASSERT_TRUE(zero->done());
    EXPECT_EQ(startFailure(*zero),
              QStringLiteral("timeout waiting for the tunnel to come up. status stuck at connecting"));
    // Neither immediate failure logs a status line.
    EXPECT_TRUE(logged().empty());
}

TEST_F(ConnectionControllerFailureTest, TheStatusWaitFollowsTheTunnelUntilItIsUpOrDropsAfterStarting)
{
    struct Case
    {
        const char *name;
        std::vector<int> statuses;
        bool extensionError;
        std::optional<QString> failure;
        std::vector<std::string> lines;
    };
    // The first status is set before the wait, the rest 150 ms apart. Only changes are logged: {1,
    // 1, 2, 3} logs disconnected once. A drop counts as failure only after connecting or
    // reasserting was seen.
    const Case cases[] = {
        {"down before starting is no failure",
         {1, 1, 2, 3},
         false,
         std::nullopt,
         {"info system NEVPN status: disconnected", "info system NEVPN status: connecting",
          "info system NEVPN status: connected"}},
        {"an unknown status neither starts nor fails",
         {9, 1, 3},
         false,
         std::nullopt,
         {"info system NEVPN status: other(9)", "info system NEVPN status: disconnected",
          "info system NEVPN status: connected"}},
        {"dropped after starting",
         {2, 2, 5, 1},
         false,
         QStringLiteral("tunnel started then disconnected"),
         {"info system NEVPN status: connecting", "info system NEVPN status: disconnecting",
          "info system NEVPN status: disconnected"}},
        {"dropped after reasserting, with the extension's error",
         {4, 1},
         true,
         QStringLiteral("engine exited"),
         {"info system NEVPN status: reasserting", "info system NEVPN status: disconnected",
          "error system tunnel extension error: engine exited (domain=com.quorvane.client.tunnel code=7)"}},
    };
    makeController();
    installProfile();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logStore->clear();
        // Set per row because the fixture is shared across rows here; without the extension error
        // the plain failure text is used.
        tunnels.setLastDisconnectError(c.extensionError ? std::optional(extensionError()) : std::nullopt);
        setStatus(static_cast<TunnelStatus>(c.statuses.front()));
        auto waiting = track(Access::waitForVPNStatus(*controller, TunnelStatus::connected, 30s));
        for (std::size_t i = 1; i < c.statuses.size(); ++i) {
            step(150ms);
            setStatus(static_cast<TunnelStatus>(c.statuses[i]));
        }
        ASSERT_TRUE(stepUntil([&] { return waiting->done(); }, 1s));
        EXPECT_EQ(startFailure(*waiting), c.failure);
        EXPECT_EQ(logged(), c.lines);
    }
}

TEST_F(ConnectionControllerFailureTest, TheStatusWaitTimesOutAfterThirtySecondsWithTheExtensionsReason)
{
    makeController();
    installProfile();
    setStatus(TunnelStatus::connecting);
    tunnels.setLastDisconnectError(extensionError());
    auto waiting = track(Access::waitForVPNStatus(*controller, TunnelStatus::connected, 30s));
    // 29,990 ms is not enough and the next 10 ms is, so the limit is 30 s. The extension's
    // description is appended after a colon.
    step(29'990ms);
    EXPECT_FALSE(waiting->done());
    step(10ms);
    ASSERT_TRUE(waiting->done());
    EXPECT_EQ(startFailure(*waiting),
              QStringLiteral(
                  "timeout waiting for the tunnel to come up. status stuck at connecting: engine exited"));
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "info system NEVPN status: connecting",
                  "error system tunnel extension error: engine exited (domain=com.quorvane.client.tunnel "
                  "code=7)"}));
}

TEST_F(ConnectionControllerFailureTest, TheStopWaitReportsWhetherTheTunnelWentDown)
{
    makeController();
    // Before install the configuration is invalid, which counts as stopped: true, with nothing
    // logged.
    auto invalid = track(Access::waitForVPNStop(*controller, 10s));
    settle();
    EXPECT_TRUE(invalid->get());
    EXPECT_TRUE(logged().empty());

    installProfile();
    // Installed and down: true, with one status line.
    auto down = track(Access::waitForVPNStop(*controller, 10s));
    settle();
    EXPECT_TRUE(down->get());
    EXPECT_EQ(logged(), std::vector<std::string>{"info system NEVPN status: disconnected"});

    logStore->clear();
    setStatus(TunnelStatus::connected);
    auto stuck = track(Access::waitForVPNStop(*controller, 10s));
    // The limit is seen at the first reading after it: 67 pauses of 0.15 s.
    step(10'040ms);
    EXPECT_FALSE(stuck->done());
    // 10,040 + 10 = 10,050 ms = 67 × 150 ms, the reading at which the 10 s limit is first seen
    // exceeded.
    step(10ms);
    ASSERT_TRUE(stuck->done());
    EXPECT_FALSE(stuck->get());
    EXPECT_EQ(logged(),
              (std::vector<std::string>{
                  "info system NEVPN status: connected",
                  "warn system timeout waiting for the tunnel to stop. status stuck at connected."}));

    logStore->clear();
    std::stop_source stop;
    // Requesting the stop ends the wait with false and without the timeout warning.
    auto cancelled = track(Access::waitForVPNStop(*controller, 10s, stop.get_token()));
    step(1s);
    stop.request_stop();
    settle();
    ASSERT_TRUE(cancelled->done());
    EXPECT_FALSE(cancelled->get());
    EXPECT_EQ(logged(), std::vector<std::string>{"info system NEVPN status: connected"});
}

TEST_F(ConnectionControllerFailureTest, ARejectedFirstStartIsRepairedOnceWithoutAStateOfItsOwn)
{
    tunnels.failNext(FakeTunnelSystem::Operation::start,
                     TunnelError(TunnelError::providerErrorDomain, 1, QStringLiteral("Internal Error")));
    makeController();
    auto outcome = startConnect();
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));

    // The repair adds no state: the sequence reads like a single successful run.
    EXPECT_EQ(stateKinds(), (QList<Kind>{Kind::preparing, Kind::downloadingConfig, Kind::validatingConfig,
                                         Kind::connecting, Kind::connected}));
    const auto lines = logged();
    EXPECT_TRUE(
        hasLog("warn system Linux rejected the saved VPN profile; reinstalling it and retrying once"));
    // The rejected first start is not reported as a vpn error.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("vpn error") != std::string::npos;
    }));
    EXPECT_EQ(lines.back(), "info app connected");
    // P1 is removed and the reinstalled profile, P2, is the one started.
    EXPECT_EQ(tunnels.count(QStringLiteral("remove P1")), 1);
    EXPECT_EQ(tunnels.count(QStringLiteral("start P2")), 1);
    // The second profile got exactly what the first was given.
    ASSERT_EQ(tunnels.storedProfiles().size(), 1u);
    QFile cached(configPath());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The reinstalled profile carries the same config bytes as the cached file.
    EXPECT_EQ(profileConfig(), cached.readAll());
    EXPECT_FALSE(Access::ownsStateMachine(*controller));
}

TEST_F(ConnectionControllerFailureTest, ARepairThatFailsAgainEndsInFailedWithoutASecondRepair)
{
    // Every start connects and drops 500 ms later, so the repaired start fails the same way.
    tunnels.setStartSteps({{0ms, TunnelStatus::connecting}, {500ms, TunnelStatus::disconnected}});
    makeController();
    auto outcome = startConnect();
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
    EXPECT_EQ(controller->state(), ConnectionState::failed(ConnectionError::processStartFailed(
                                       QStringLiteral("tunnel started then disconnected"))));
    const auto lines = logged();
    EXPECT_EQ(
        std::count(lines.begin(), lines.end(),
                   "warn system Linux rejected the saved VPN profile; reinstalling it and retrying once"),
        1);
    EXPECT_EQ(lines.back(), "error app vpn error: startFailed(\"tunnel started then disconnected\")");
    // P2 is never removed: the repair happens once per run.
    EXPECT_EQ(tunnels.count(QStringLiteral("remove P1")), 1);
    EXPECT_EQ(tunnels.count(QStringLiteral("remove P2")), 0);
}

// A run asked to stop is not repaired, and a repair that is cancelled ends like any cancelled run.
TEST_F(ConnectionControllerFailureTest, ACancelBeforeOrDuringTheRepairTakesTheCancellationRoad)
{
    const QString repairLine =
        QStringLiteral("warn system Linux rejected the saved VPN profile; reinstalling it and retrying once");
    for (const bool duringRepair : {false, true}) {
        SCOPED_TRACE(duringRepair ? "during the repair" : "before the rejected start");
        TearDown();
        SetUp();
        tunnels.clearCalls();
        if (duringRepair) {
            // Here the start fails by dropping after 500 ms, which earns the repair, so the toggle
            // can land while the repair runs.
            tunnels.setStartSteps({{0ms, TunnelStatus::connecting}, {500ms, TunnelStatus::disconnected}});
        } else {
            tunnels.failNext(
                FakeTunnelSystem::Operation::start,
                TunnelError(TunnelError::providerErrorDomain, 1, QStringLiteral("Internal Error")));
        }
        makeController();
        std::shared_ptr<Outcome<void>> toggled;
        if (!duringRepair) {
            // Pressed as the run reaches connecting, before the start it asks for has failed.
            QObject::connect(controller.get(), &ConnectionController::stateChanged, controller.get(), [&] {
                if (controller->state().kind() == Kind::connecting && !toggled) {
                    toggled = track(controller->toggle());
                }
            });
        }
        auto outcome = startConnect();
        if (duringRepair) {
            ASSERT_TRUE(stepUntil([&] { return hasLog(repairLine.toStdString()); }));
            toggled = track(controller->toggle());
        }
        ASSERT_TRUE(stepUntil([&] { return outcome->done() && toggled && toggled->done(); }));
        EXPECT_EQ(controller->state(), ConnectionState::disconnected());
        EXPECT_FALSE(stateKinds().contains(Kind::failed));
        EXPECT_EQ(logged().back(), "info app connect cancelled by user");
        EXPECT_EQ(hasLog(repairLine.toStdString()), duringRepair);
        // Only a cancel during the repair has removed P1; one profile stays stored either way.
        EXPECT_EQ(tunnels.count(QStringLiteral("remove P1")), duringRepair ? 1 : 0);
        EXPECT_EQ(tunnels.storedProfiles().size(), 1u);
        EXPECT_FALSE(Access::ownsStateMachine(*controller));
    }
}

TEST_F(ConnectionControllerFailureTest, AStartStuckConnectingFailsAfterThirtySecondsWithoutARepair)
{
    tunnels.setStartSteps({{0ms, TunnelStatus::connecting}});
    makeController();
    auto outcome = startConnect();
    ASSERT_TRUE(stepUntil([&] { return controller->state().kind() == Kind::connecting; }));
    // Not done 29.9 s after reaching connecting, done within the next 300 ms: the 30 s status-wait
    // limit.
    EXPECT_FALSE(stepUntil([&] { return outcome->done(); }, 29'900ms));
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }, 300ms));
    EXPECT_EQ(controller->state(),
              ConnectionState::failed(ConnectionError::processStartFailed(
                  QStringLiteral("timeout waiting for the tunnel to come up. status stuck at connecting"))));
    // Stuck at connecting with no extension error earns no repair.
    EXPECT_FALSE(
        hasLog("warn system Linux rejected the saved VPN profile; reinstalling it and retrying once"));
    // The tunnel keeps starting; once it comes up, the mirror shows it.
    setStatus(TunnelStatus::connected);
    EXPECT_EQ(controller->state().kind(), Kind::connected);
}

// Cancels with the main button when the run reaches a state or a wait the fakes hold, as a person would.
// Every wait on the road gives way, and the VPN profile is never left removed.
TEST_F(ConnectionControllerFailureTest, ACancelAtAnyStageStopsWaitsAndEndsDisconnected)
{
    // A local public-IP service that the address-lookup row points the app at.
    FakePublicIPService addresses;
    ASSERT_TRUE(addresses.start());
    QNetworkAccessManager network;
    // Start goes connecting, then drops after 500 ms, the pattern that earns the repair.
    const auto rejectFirstStart = [this] {
        tunnels.setStartSteps({{0ms, TunnelStatus::connecting}, {500ms, TunnelStatus::disconnected}});
    };
    // Held activations and the count of requests stay on the fake's lists from row to row.
    int heldBefore = 0;
    int activationsBefore = 0;
    const std::string repairLine =
        "warn system Linux rejected the saved VPN profile; reinstalling it and retrying once";
    struct Case
    {
        const char *name;
        // Cancel as the run reaches this state, or else once reached() is true on virtual time and then
        // held(), if given, on real time (a wait on another thread, which virtual time must not outrun).
        std::optional<Kind> stage;
        std::function<bool()> reached;
        std::function<bool()> held;
        std::function<void()> setup;
        // Whether the run got as far as starting the tunnel and removing the profile.
        bool started;
        bool removed;
    };
    // The fake tunnel system lives across the rows, so the rows that change its script come last.
    const Case cases[] = {
        {"preparing", Kind::preparing, {}, {}, {}, false, false},
        {"downloading", Kind::downloadingConfig, {}, {}, {}, false, false},
        // The aborted download surfaces as a wrapped service error, not as a cancellation.
        {"held download",
         Kind::downloadingConfig,
         {},
         {},
         [this] { api->holdNextFetch = true; },
         false,
         false},
        {"validating", Kind::validatingConfig, {}, {}, {}, false, false},
        {"connecting", Kind::connecting, {}, {}, {}, true, false},
        {"second activation held",
         std::nullopt,
         [&] { return tunnels.heldActivations() > heldBefore; },
         {},
         [this] { tunnels.holdActivationsAfter(1); },
         false,
         false},
        // The lookup follows the second activation's answer without any virtual time passing.
        {"address lookup held", std::nullopt,
         [&] { return tunnels.activationRequests() >= activationsBefore + 2; },
         [&] { return addresses.heldRequests() == 1; },
         [&] {
             // The public-IP endpoint stops answering, so the lookup is held until the cancel.
             addresses.setSilent(FakePublicIPService::Service::publicIP, true);
             QVariantMap dictionary = InfoDictionary::built();
             dictionary.insert(QStringLiteral("QVPublicIPURL"),
                               QString::fromStdString(addresses.publicIPURL()));
             InfoDictionary::setOverride(dictionary);
             // Rebuilt after the override is set, with the local network manager, so the run's
             // lookup goes to the local service.
             env = std::make_unique<AppEnvironment>(store, nullptr, api, nullptr, std::nullopt, false,
                                                    settings, &network);
         },
         false, false},
        // A start stuck connecting whose extension names an internal error earns the repair; the tunnel
        // never reports itself down, so the repair's stop wait runs until the cancel.
        {"repair stop wait held",
         std::nullopt,
         [&] { return hasLog(repairLine); },
         {},
         [this] {
             tunnels.setStartSteps({{0ms, TunnelStatus::connecting}});
             // The internal-error description makes the stuck start eligible for repair.
             tunnels.setLastDisconnectError(extensionError("Internal Error"));
             // The stop only reaches disconnecting, so the repair's stop wait never ends on its
             // own.
             tunnels.setStopSteps({{0ms, TunnelStatus::disconnecting}});
         },
         true,
         false},
        // The profile is gone when the reinstall's activation is held: it is put back before the run ends.
        {"repair activation held",
         std::nullopt,
         [&] { return tunnels.heldActivations() > heldBefore; },
         {},
         [&] {
             rejectFirstStart();
             tunnels.setLastDisconnectError(std::nullopt);
             // This time the stop completes after 100 ms, letting the repair reach its reinstall,
             // whose activation is then held.
             tunnels.setStopSteps({{0ms, TunnelStatus::disconnecting}, {100ms, TunnelStatus::disconnected}});
             tunnels.holdActivationsAfter(2);
         },
         true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QFile::remove(configPath());
        tunnels.clearCalls();
        tunnels.holdActivationsAfter(std::nullopt);
        // Baselines are taken before setup, so reached() compares against this row's counts.
        heldBefore = tunnels.heldActivations();
        activationsBefore = tunnels.activationRequests();
        if (c.setup) {
            c.setup();
        }
        makeController();
        std::shared_ptr<Outcome<void>> toggled;
        QObject::connect(controller.get(), &ConnectionController::stateChanged, controller.get(), [&] {
            // kind() == c.stage is false for rows with no stage, so only staged rows toggle from
            // here.
            if (controller->state().kind() == c.stage && !toggled) {
                // Posted rather than called inside the signal, so the toggle runs after the state
                // change has been delivered.
                postToMain([&] { toggled = track(controller->toggle()); });
            }
        });
        auto outcome = startConnect();
        if (c.reached) {
            ASSERT_TRUE(stepUntil(c.reached));
            if (c.held) {
                ASSERT_TRUE(waitUntil(c.held));
            }
            // Pressed once the row's condition and, if given, its real-time hold are reached.
            toggled = track(controller->toggle());
        }
        ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
        ASSERT_TRUE(toggled && toggled->done());
        EXPECT_EQ(controller->state(), ConnectionState::disconnected());
        EXPECT_FALSE(stateKinds().contains(Kind::failed));
        EXPECT_FALSE(stateKinds().contains(Kind::connected));
        EXPECT_TRUE(hasLog("info app cancel requested"));
        EXPECT_EQ(logged().back(), "info app connect cancelled by user");
        EXPECT_FALSE(Access::ownsStateMachine(*controller));
        EXPECT_FALSE(Access::hasConnectTask(*controller));
        // started and removed pin how far the run got. Where it started, one profile is stored at
        // the end, so a removed profile was put back.
        EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), c.started ? 1 : 0);
        EXPECT_EQ(tunnels.count(QStringLiteral("remove P1")), c.removed ? 1 : 0);
        if (c.started) {
            EXPECT_EQ(tunnels.storedProfiles().size(), 1u);
        }
    }
}

} // namespace
