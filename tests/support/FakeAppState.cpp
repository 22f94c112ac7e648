/*
 * Builds an AppState over fakes on a virtual clock, with the controlled service's standing answers
 * set before the state exists, and offers helpers that run state operations to their end by moving
 * that clock. Work driven purely by virtual time uses stepUntil; work that waits on the real
 * loopback servers (the engine's traffic counters, the address service) uses awaitAnswer, which
 * alternates short real waits with small clock steps. Teardown runs in a fixed order so nothing
 * stays suspended on the fakes.
 */
#include "support/FakeAppState.h"

#include "App/AppEnvironment.h"
#include "Core/Tunnel/ConnectionControllerHarness.h"
#include "support/AppStateFakes.h"
#include "support/AsyncTest.h"
#include "support/VirtualTime.h"

using namespace std::chrono_literals;

namespace {

// Runs an operation of the state to its end on the virtual clock.
template <typename T>
void runToEnd(FakeAppState &stage, QCoro::Task<T> task)
{
    // The task is tracked so its end can be polled; stepUntil then moves virtual time until it is
    // done, within the default limit of sixty seconds.
    auto outcome = track(std::move(task));
    stage.stepUntil([&] { return outcome->done(); });
}

} // namespace

FakeAppState::FakeAppState(bool signedIn)
{
    systemLanguages.languages = {QStringLiteral("en-US")};
    settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("english"));
    engine.start();
    publicIP.start();
    // These answers are in place before m_state is built, so the state's first requests are
    // answered at once; serveServers here only sets the answer, since m_state is still null.
    api->answerSignInAndRefresh();
    api->configs.answer = [] { return ControlledAPIClient::sampleConfigResponse(); };
    serveServers({});
    serveSubscription(std::nullopt);
    if (signedIn) {
        // The session and the account address go into the keychain before the state is built, so
        // it starts signed in.
        AppStateFakes::storeSession(*keychain);
        keychain->saveString(QStringLiteral("Ada@Example.com"), AppEnvironment::keychainService,
                             QStringLiteral("auth.user_email"));
    }

    AppState::Services services =
        AppStateFakes::services(clock, settings, tunnels, std::make_shared<FakeLoginItemService>());
    services.engineAPIBase = QString::fromStdString(engine.baseURL());
    services.openURL = [](const QUrl &) { return true; };
    services.quit = [] {};
    auto env = std::make_unique<AppEnvironment>(keychain, nullptr, api, nullptr, std::nullopt, true, settings,
                                                &m_network);
    m_state = std::make_unique<AppState>(std::move(env), std::move(services));
}

FakeAppState::~FakeAppState()
{
    // Pending calls end first so no coroutine stays suspended on the client; the cancelled connect
    // and the 15 seconds let the state's timers run out before it is destroyed, and the servers
    // stop last.
    api->abandonPending();
    m_state->connection().cancelConnect();
    step(15s);
    m_state.reset();
    VirtualTime::step(clock, 1s);
    engine.stop();
    publicIP.stop();
}

void FakeAppState::serveServers(const QList<ServerSummary> &servers, std::optional<QString> recommended)
{
    api->serverLists.answer = [servers, recommended] { return ServerListResponse{servers, recommended}; };
    // Only a live, signed-in state refetches, so the new list reaches it at once; otherwise only
    // the answer changes.
    if (m_state && m_state->isLoggedIn()) {
        runToEnd(*this, m_state->refreshServers(false, m_state->sessionGeneration()));
    }
}

void FakeAppState::serveSubscription(std::optional<SubscriptionStatus> subscription)
{
    if (subscription) {
        api->subscriptions.answer = [subscription] { return *subscription; };
    } else {
        // Without a plan every subscription fetch fails with a 503 server error.
        api->subscriptions.answer = []() -> SubscriptionStatus {
            throw APIError::server(503, QStringLiteral("unavailable"));
        };
    }
}

void FakeAppState::loadDashboard()
{
    runToEnd(*this, m_state->refreshDashboardDataIfNeeded());
}

void FakeAppState::connect()
{
    runToEnd(*this, m_state->connect());
    // The probe asks the fake address service for real.
    LeakProbeService &probe = m_state->connection().leakProbe();
    // The probe talks to the real loopback server, so this waits in real time until its status
    // leaves checking.
    awaitAnswer([&] { return probe.status().kind() != LeakProbeStatus::Kind::checking; });
}

void FakeAppState::setConnectionState(const ConnectionState &state)
{
    ConnectionControllerTestAccess::setState(m_state->connection(), state);
    VirtualTime::settle();
}

void FakeAppState::serveTraffic(qint64 uploadTotal, qint64 downloadTotal, qint64 uploadRate,
                                qint64 downloadRate)
{
    // Two readings a poll apart: the first sets the counters, the second gives the rates.
    TrafficStatsService &traffic = m_state->traffic();
    // With uploadTotal 1000 and uploadRate 100 the first reading is 900 and the second 1000; the
    // difference of 100 over one poll is the rate.
    const qint64 firstUpload = uploadTotal - uploadRate;
    engine.setTotals(firstUpload, downloadTotal - downloadRate);
    // Waits for the poller to take the first totals; otherwise the final totals could be its first
    // reading and no rate would follow.
    awaitAnswer([&] { return traffic.isFresh() && traffic.totalUplinkBytes() == firstUpload; });
    engine.setTotals(uploadTotal, downloadTotal);
    awaitAnswer([&] { return traffic.totalUplinkBytes() == uploadTotal; });
}

void FakeAppState::probeLeak(const QString &preConnectAddress)
{
    LeakProbeService &probe = m_state->connection().leakProbe();
    // Points the probe at the fake address service, which it does not ask before this call.
    probe.setEndpoints({QUrl(QString::fromStdString(publicIP.publicIPURL())),
                        QUrl(QString::fromStdString(publicIP.geolocationURL()))});
    probe.setPreConnectIp(preConnectAddress);
    auto outcome = track(probe.refresh());
    awaitAnswer([&] { return outcome->done(); });
}

void FakeAppState::step(Clock::Duration duration)
{
    VirtualTime::step(clock, duration);
}

bool FakeAppState::awaitAnswer(const std::function<bool()> &predicate)
{
    // Virtual time moves only while the loopback answer is late in real time, and slowly: a loaded machine
    // must not run a poll into its time-out while its answer is on the way.
    for (int round = 0; round < 100; ++round) {
        // Up to 100 rounds of 250 ms real wait then 100 ms virtual step: at most ten seconds of
        // virtual time, about 25 seconds real, before false.
        if (waitUntil(predicate, 250ms)) {
            return true;
        }
        step(100ms);
    }
    return false;
}

bool FakeAppState::stepUntil(const std::function<bool()> &predicate, Clock::Duration limit)
{
    return VirtualTime::stepUntil(clock, predicate, limit);
}

ServerSummary FakeAppState::server(const QString &id, const QString &name, const QString &host,
                                   const QString &protocolKind, qint64 port)
{
    ServerSummary server;
    server.id = id;
    server.name = name;
    server.protocolKind = protocolKind;
    server.host = host;
    server.port = port;
    return server;
}

SubscriptionStatus FakeAppState::subscription(const QString &plan, bool active, qint64 usedBytes,
                                              qint64 limitBytes)
{
    SubscriptionStatus status;
    status.active = active;
    status.planName = plan;
    // A fixed expiry, 1,900,000,000 seconds after the epoch, so nothing shown depends on today's
    // date.
    status.expiresAt = decltype(status.expiresAt)(std::chrono::seconds(1'900'000'000));
    status.trafficUsedBytes = usedBytes;
    status.trafficLimitBytes = limitBytes;
    status.deviceLimit = 5;
    status.registeredDevices = 2;
    return status;
}
