/*
 * Tests ConnectionController's connect and disconnect runs on virtual time: the order of states
 * and log lines, which states a connect may start from, the simulated run's timeline, the
 * freshness rule for the cached configuration, and the single sign-in refresh after an
 * unauthorized download. It also covers repairing and persisting the cached configuration, and
 * pinning a preferred server in the profile. Most tests build a controller through the fixture,
 * step the clock until the run's outcome is done, and then check the state, the logs, the stored
 * profile and the file on disk. Others call single private steps through the access class, without
 * a full run.
 */
#include "Core/Tunnel/ConnectionControllerHarness.h"

#include "Core/Diagnostics/LeakProbeService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using ConnectionControllerTest = ConnectionControllerFixture;

// A configuration the normalizer leaves as it is: the simulated service's sample, compact and sorted.
QByteArray currentConfig()
{
    // Tests compare the profile and file bytes against exactly this serialization.
    return QJsonDocument::fromJson(MockAPIClient::sampleConfig()).toJson(QJsonDocument::Compact);
}

TEST_F(ConnectionControllerTest, StartsIdleWithItsSubscriptionsAndAHostProviderThatGivesNothing)
{
    // Built by hand with no auto-reconnect provider and without makeController's host provider, to
    // check the constructor's defaults.
    controller = std::make_unique<ConnectionController>(*env, vpn.get(), monitor.get(), power.get(),
                                                        logStore.get(), false, nullptr, clock, &settings);
    EXPECT_EQ(controller->state(), ConnectionState::idle());
    EXPECT_EQ(Access::subscriptionCount(*controller), 3u);
    EXPECT_FALSE(controller->preferredServerHostProvider());
    EXPECT_EQ(&controller->logStore(), logStore.get());
    EXPECT_EQ(&controller->vpnManager(), vpn.get());
    // Construction alone starts the path monitor once and registers two power observers.
    EXPECT_EQ(paths->startCount, 1);
    EXPECT_EQ(powerSource->observerCount(), 2u);
}

TEST_F(ConnectionControllerTest, ConnectsFromIdleThroughEveryStateThenDisconnects)
{
    makeController();
    auto outcome = startConnect();
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));

    // The full real-run sequence. The initial idle is not recorded, since only changes are.
    EXPECT_EQ(stateKinds(), (QList<Kind>{Kind::preparing, Kind::downloadingConfig, Kind::validatingConfig,
                                         Kind::connecting, Kind::connected}));
    const ConnectionMetadata *metadata = controller->state().metadata();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->routeLabel, QStringLiteral("fastest route"));
    EXPECT_EQ(metadata->serverLabel, QStringLiteral("best available"));
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "info app connect requested",
                            "info app config persisted (profile=profile_mock, v=7)",
                            "info system NEVPN status: disconnected",
                            "info system NEVPN status: connecting",
                            "info system NEVPN status: connected",
                            "info app connected",
                        }));
    // Once the run ends, the controller no longer owns the state machine.
    EXPECT_FALSE(Access::ownsStateMachine(*controller));
    EXPECT_FALSE(Access::hasConnectTask(*controller));
    // The downloaded configuration was persisted to the cache path, which becomes the last
    // configuration URL.
    EXPECT_EQ(Access::lastConfigURL(*controller), configPath());
    // The profile carries the cached file's bytes and the engine secret.
    QFile cached(configPath());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(profileConfig(), cached.readAll());
    EXPECT_EQ(tunnels.count(QStringLiteral("start P1")), 1);
    // The post-connect probe ran (without a network it can only fail).
    EXPECT_EQ(controller->leakProbe().status().kind(), LeakProbeStatus::Kind::probeFailed);

    // Cleared so that only the disconnect's states and log lines are checked below.
    states.clear();
    logStore->clear();
    auto disconnecting = track(controller->disconnect());
    ASSERT_TRUE(stepUntil([&] { return disconnecting->done(); }));
    EXPECT_EQ(stateKinds(), (QList<Kind>{Kind::disconnecting, Kind::disconnected}));
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "info app disconnect requested",
                            "info system NEVPN status: connected",
                            "info system NEVPN status: disconnected",
                            "info app disconnected",
                        }));
    EXPECT_FALSE(Access::ownsStateMachine(*controller));
}

TEST_F(ConnectionControllerTest, ConnectStartsOnlyFromAnIdleKindOfState)
{
    // starts is whether connect leaves the given state for preparing. allowFromReconnect matters
    // only for reconnecting: busy states refuse a start even with it set.
    struct Case
    {
        ConnectionState state;
        bool allowFromReconnect;
        bool starts;
    };
    const ConnectionState connected = ConnectionState::connected(ConnectionMetadata::make(clock.wallNow()));
    const Case cases[] = {
        {connected, false, false},
        {connected, true, false},
        {ConnectionState::preparing(), true, false},
        {ConnectionState::downloadingConfig(), true, false},
        {ConnectionState::validatingConfig(), true, false},
        {ConnectionState::connecting(), true, false},
        {ConnectionState::disconnecting(), true, false},
        {ConnectionState::reconnecting(QStringLiteral("x")), true, true},
        {ConnectionState::failed(ConnectionError::networkUnavailable()), false, true},
        {ConnectionState::loggedOut(), false, true},
        {ConnectionState::idle(), false, true},
        {ConnectionState::helperRequired(), false, true},
        {ConnectionState::disconnected(), true, true},
    };
    // A simulated controller avoids tunnel calls; it is reused, and each case resets its state
    // directly.
    makeController(true);
    for (const Case &c : cases) {
        Access::setState(*controller, c.state);
        states.clear();
        auto outcome = startConnect(c.allowFromReconnect);
        if (c.starts) {
            EXPECT_EQ(controller->state(), ConnectionState::preparing());
            EXPECT_FALSE(outcome->done());
            // Cancelling a started run ends it in disconnected, which leaves the controller ready
            // for the next case.
            controller->cancelConnect();
            ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
            EXPECT_EQ(controller->state(), ConnectionState::disconnected());
        } else {
            EXPECT_TRUE(outcome->done());
            EXPECT_EQ(controller->state(), c.state);
            EXPECT_TRUE(states.isEmpty());
        }
    }
}

TEST_F(ConnectionControllerTest, ASecondConnectWhileARunIsInFlightReturnsAtOnce)
{
    makeController(true);
    auto first = startConnect();
    states.clear();
    // The second call finishes at once and reports no state, while the first run goes on to
    // connect.
    auto second = startConnect();
    EXPECT_TRUE(second->done());
    EXPECT_TRUE(states.isEmpty());
    ASSERT_TRUE(stepUntil([&] { return first->done(); }));
    EXPECT_EQ(controller->state(), ConnectionState::connected(ConnectionMetadata::mock()));
}

TEST_F(ConnectionControllerTest, SimulatedRunWalksTheStatesInOnePointOneSecondsWithoutTheTunnel)
{
    makeController(true);
    // Its tunnel status is the one a real run reports: no profile until it is installed while preparing.
    EXPECT_EQ(controller->tunnelStatus(), TunnelStatus::invalid);
    auto outcome = startConnect();
    struct Step
    {
        Clock::Duration advance;
        Kind kind;
        TunnelStatus tunnel;
    };
    // Advances are cumulative: 199, 200, 499, 500, 700, 1099 and 1100 ms. Each pair checks one ms
    // before and at a boundary, so the phases last 200, 300, 200 and 400 ms, which adds up to 1.1
    // s.
    const Step timeline[] = {
        {199ms, Kind::preparing, TunnelStatus::invalid},
        {1ms, Kind::downloadingConfig, TunnelStatus::disconnected},
        {299ms, Kind::downloadingConfig, TunnelStatus::disconnected},
        {1ms, Kind::validatingConfig, TunnelStatus::disconnected},
        {200ms, Kind::connecting, TunnelStatus::connecting},
        {399ms, Kind::connecting, TunnelStatus::connecting},
        {1ms, Kind::connected, TunnelStatus::connected},
    };
    for (const Step &step : timeline) {
        clock.advance(step.advance);
        settle();
        EXPECT_EQ(controller->state().kind(), step.kind);
        EXPECT_EQ(controller->tunnelStatus(), step.tunnel);
    }
    EXPECT_TRUE(outcome->done());
    EXPECT_EQ(controller->state(), ConnectionState::connected(ConnectionMetadata::mock()));
    // The simulated run makes no call to the fake tunnel system.
    EXPECT_TRUE(tunnels.calls().isEmpty());
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"info app connect requested", "info app connected (simulated)"}));

    logStore->clear();
    auto disconnecting = track(controller->disconnect());
    // The simulated disconnect takes 200 ms: still disconnecting at 199, disconnected at 200.
    clock.advance(199ms);
    EXPECT_EQ(controller->state(), ConnectionState::disconnecting());
    EXPECT_EQ(controller->tunnelStatus(), TunnelStatus::disconnecting);
    clock.advance(1ms);
    EXPECT_TRUE(disconnecting->done());
    EXPECT_EQ(controller->state(), ConnectionState::disconnected());
    EXPECT_EQ(controller->tunnelStatus(), TunnelStatus::disconnected);
    EXPECT_EQ(logged(), (std::vector<std::string>{"info app disconnect requested",
                                                  "info app disconnected (simulated)"}));
}

TEST_F(ConnectionControllerTest, UsesTheCachedFileOnlyWhileItIsYoungerThanTenMinutes)
{
    makeController();
    // The boundary is exclusive: 599 s is fresh and 600 s is stale. A future modification time
    // (-60 s) counts as fresh.
    const std::pair<Clock::Duration, bool> cases[] = {
        {599s, true}, {600s, false}, {3600s, false}, {-60s, true}};
    for (const auto &[age, fresh] : cases) {
        writeCachedConfig(currentConfig(), age);
        EXPECT_EQ(Access::freshCachedConfigURL(*controller, 600s).has_value(), fresh) << age.count();
    }
    // A missing file gives no URL.
    QFile::remove(configPath());
    EXPECT_FALSE(Access::freshCachedConfigURL(*controller, 600s));

    writeCachedConfig(currentConfig(), 599s);
    connectFully();
    // A fresh cache skips the download entirely.
    EXPECT_EQ(api->fetchCount, 0);
    EXPECT_TRUE(hasLog("info app using cached config (no fetch)"));
    EXPECT_EQ(profileConfig(), currentConfig());
}

TEST_F(ConnectionControllerTest, RefreshesTheSignInOnceWhenTheDownloadIsUnauthorized)
{
    makeController();
    // One unauthorized failure, then success: two downloads and one refresh.
    api->fetchFailures = {APIError::unauthorized()};
    connectFully();
    EXPECT_EQ(api->fetchCount, 2);
    EXPECT_EQ(api->refreshCount, 1);
}

TEST_F(ConnectionControllerTest, ASecondUnauthorizedOrAnyOtherDownloadErrorIsNotRetried)
{
    // The pair holds the queued errors and the downloads expected. Two unauthorized failures give
    // two downloads and then a failure; any other error ends after one download. The failure state
    // wraps the last error.
    const std::pair<std::deque<APIError>, int> cases[] = {
        {{APIError::unauthorized(), APIError::unauthorized()}, 2},
        {{APIError::forbidden()}, 1},
        {{APIError::server(500, std::nullopt)}, 1},
    };
    for (const auto &[failures, fetches] : cases) {
        makeController();
        // The api object outlives each controller, so the count is reset per case.
        api->fetchCount = 0;
        api->fetchFailures = failures;
        auto outcome = startConnect();
        ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
        EXPECT_EQ(api->fetchCount, fetches);
        const APIError last = failures.back();
        EXPECT_EQ(controller->state(), ConnectionState::failed(ConnectionError::invalidConfig(
                                           ConfigServiceError::apiFailed(last).description())));
        // Dropped here so the next case starts with a fresh controller; TearDown then finds none
        // to cancel.
        controller.reset();
    }
}

TEST_F(ConnectionControllerTest, AFailedRefreshEndsTheRunWithItsOwnError)
{
    // Without a refresh token, the refresh fails as not authenticated; the run ends with that
    // error and does not download again.
    store->remove(AppEnvironment::keychainService, QStringLiteral("auth.refresh_token"));
    makeController();
    api->fetchFailures = {APIError::unauthorized()};
    auto outcome = startConnect();
    ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
    EXPECT_EQ(controller->state(), ConnectionState::failed(ConnectionError::unknown(
                                       APIError::notAuthenticated().englishMessage())));
    EXPECT_EQ(logged().back(),
              "error app unknown error: " + APIError::notAuthenticated().description().toStdString());
    EXPECT_EQ(api->fetchCount, 1);
}

TEST_F(ConnectionControllerTest, RepairsACachedFileTheNormalizerChangesAndCarriesTheRepairOn)
{
    // A legacy construct the current engine rejects; the normalizer rewrites it.
    QJsonObject root = QJsonDocument::fromJson(MockAPIClient::sampleConfig()).object();
    QJsonArray outbounds = root.value(QStringLiteral("outbounds")).toArray();
    outbounds.append(QJsonObject{
        {QStringLiteral("type"), QStringLiteral("vless")},
        {QStringLiteral("tag"), QStringLiteral("reality")},
        {QStringLiteral("tls"),
         QJsonObject{{QStringLiteral("reality"), QJsonObject{{QStringLiteral("enabled"), true}}}}}});
    root.insert(QStringLiteral("outbounds"), outbounds);
    const QByteArray legacy = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const QByteArray repaired = ConfigNormalizer().normalize(legacy);
    // Guards the premise: if the normalizer left the bytes as they were, no repair would be
    // tested.
    ASSERT_NE(repaired, legacy);

    // Ten seconds old is well inside the freshness window, so the run uses and repairs this file
    // instead of downloading.
    writeCachedConfig(legacy, 10s);
    makeController();
    connectFully();
    EXPECT_TRUE(hasLog("info app repaired cached config for current sing-box runtime"));
    EXPECT_EQ(profileConfig(), repaired);
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), repaired);
    // The mask keeps all permission bits: only read and write for the owner and user may be set,
    // and nothing for group or others.
    EXPECT_EQ(file.permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(ConnectionControllerTest, ARepairNeverOverwritesAConfigurationWrittenMeanwhile)
{
    QDir().mkpath(FilePaths::applicationSupport() + QStringLiteral("/config"));
    // The same mutex the repair takes before touching the file.
    std::mutex lock;
    const auto write = [](const QByteArray &data) {
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    };

    // The writer holds the lock: the repair waits for it, then finds a newer file and keeps it.
    write("old");
    // The test holds the lock, as a concurrent writer would, so the repair cannot proceed.
    lock.lock();
    auto persisting = track(Access::persistRepairedConfig("repaired", configPath(), "old", lock));
    // Gives the repair a chance to run; it must still be waiting on the lock.
    QThread::msleep(5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(persisting->done());
    // Written while the lock is held, so the repair sees newer bytes than the "old" it expected to
    // replace, and leaves them.
    write("newer");
    lock.unlock();
    ASSERT_TRUE(waitUntil([&] { return persisting->done(); }));
    EXPECT_FALSE(persisting->error);
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("newer"));

    // The file again holds exactly the expected bytes and the lock is free, so this time the
    // repair replaces it.
    write("old");
    auto replacing = track(Access::persistRepairedConfig("repaired", configPath(), "old", lock));
    ASSERT_TRUE(waitUntil([&] { return replacing->done(); }));
    file.seek(0);
    // A newly opened file reads the content that the repair just wrote.
    QFile again(configPath());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("repaired"));
}

TEST_F(ConnectionControllerTest, PinsThePreferredServerInTheProfileOnly)
{
    writeCachedConfig(currentConfig(), 10s);
    owner.preferredHost = QStringLiteral("sg.edge.quorvane.example");
    makeController();
    connectFully();
    EXPECT_TRUE(hasLog("info app pinned outbound to hy2-main (host=sg.edge.quorvane.example)"));
    // The profile's final route is the pinned outbound's tag.
    const QJsonObject pinned = QJsonDocument::fromJson(profileConfig()).object();
    EXPECT_EQ(pinned.value(QStringLiteral("route")).toObject().value(QStringLiteral("final")).toString(),
              QStringLiteral("hy2-main"));
    // The pin lives only in the profile; the cached file keeps the unpinned configuration.
    QFile file(configPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), currentConfig());
}

TEST_F(ConnectionControllerTest, AnUnknownPreferredHostFallsBackToAutomaticChoice)
{
    writeCachedConfig(currentConfig(), 10s);
    // No outbound has this server, so the profile gets the configuration unchanged.
    owner.preferredHost = QStringLiteral("nowhere.example");
    makeController();
    connectFully();
    EXPECT_TRUE(hasLog("warn app preferred server host nowhere.example not in config; falling back to auto"));
    EXPECT_EQ(profileConfig(), currentConfig());
}

TEST_F(ConnectionControllerTest, PinningRewritesEveryAutomaticGroupAndTheFinalRoute)
{
    // Two outbounds name host.example; the first, T, is chosen. Both urltest groups are cut down
    // to T, direct is left alone, and the final route moves from auto to T. The output is
    // re-serialized with sorted keys, so alpha comes first and zeta last.
    const QByteArray config = R"({"outbounds":[
        {"type":"urltest","tag":"auto","outbounds":["a","b","c"]},
        {"type":"urltest","tag":"auto2","outbounds":["b"]},
        {"type":"direct","tag":"direct"},
        {"type":"trojan","tag":"T","server":"host.example"},
        {"type":"vless","tag":"later","server":"host.example"}],
        "route":{"rules":[],"final":"auto"},"zeta":1,"alpha":2})";
    const auto pinned = Access::rewriteConfigForPinnedHost(config, QStringLiteral("host.example"));
    EXPECT_EQ(pinned.pinnedTag, QStringLiteral("T"));
    EXPECT_EQ(
        pinned.data,
        QByteArray(R"({"alpha":2,"outbounds":[{"outbounds":["T"],"tag":"auto","type":"urltest"},)"
                   R"({"outbounds":["T"],"tag":"auto2","type":"urltest"},{"tag":"direct","type":"direct"},)"
                   R"({"server":"host.example","tag":"T","type":"trojan"},)"
                   R"({"server":"host.example","tag":"later","type":"vless"}],)"
                   R"("route":{"final":"T","rules":[]},"zeta":1})"));

    // No route yet: one holding only the final outbound is added.
    const auto added = Access::rewriteConfigForPinnedHost(
        R"({"outbounds":[{"type":"trojan","tag":"T","server":"h"}]})", QStringLiteral("h"));
    EXPECT_EQ(
        added.data,
        QByteArray(R"({"outbounds":[{"server":"h","tag":"T","type":"trojan"}],"route":{"final":"T"}})"));

    // Every way of giving up leaves the bytes as they came.
    const QByteArray unchanged[] = {
        "not json",
        "[]",
        "{}",
        R"({"outbounds":[{"server":"h","tag":"T"}, 3]})",
        R"({"outbounds":{"server":"h"}})",
        R"({"outbounds":[{"server":"other","tag":"T"}]})",
        R"({"outbounds":[{"server":"h"},{"server":"h","tag":"T"}]})",
        R"({"outbounds":[{"server":"h","tag":7}]})",
    };
    for (const QByteArray &input : unchanged) {
        const auto result = Access::rewriteConfigForPinnedHost(input, QStringLiteral("h"));
        EXPECT_EQ(result.data, input) << input.constData();
        EXPECT_FALSE(result.pinnedTag) << input.constData();
    }
}

TEST_F(ConnectionControllerTest, ARunWhoseAddressLookupFailsStillConnectsAndKeepsTheEarlierAddress)
{
    makeController();
    // Without a network the post-connect lookup fails, so the address set here must survive the
    // run.
    controller->leakProbe().setPreConnectIp(QStringLiteral("203.0.113.9"));
    connectFully();
    EXPECT_EQ(controller->leakProbe().preConnectIp(), QStringLiteral("203.0.113.9"));
}

} // namespace
