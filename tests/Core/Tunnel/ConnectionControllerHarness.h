/*
 * Puts a ConnectionController on a virtual clock over a fake tunnel system, a scripted API client,
 * a keychain store and in-memory settings, with network and power observers that the test drives.
 * SetUp signs in and then builds the environment, VPN manager, network monitor, power observer and
 * log store in that order. Each test then calls makeController, which records every state change
 * into states. Time moves only through settle, step and stepUntil, so the test decides when each
 * suspended coroutine resumes. The access class reaches the controller's members and steps
 * directly, and TearDown cancels any run and steps the clock before the controller is dropped.
 */
#pragma once

#include "App/AppEnvironment.h"
#include "Core/API/MockAPIClient.h"
#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Config/ConfigNormalizer.h"
#include "Core/Config/ConfigServiceError.h"
#include "Core/Config/ScopedDataHome.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Logs/LogStore.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Power/PowerObserver.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Core/Tunnel/ConnectionController.h"
#include "Core/Tunnel/VPNManagerError.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Core/Utilities/FilePaths.h"
#include "Platform/InfoDictionary.h"
#include "Platform/SettingsStore.h"
#include "support/AsyncTest.h"
#include "support/FailingKeychainStore.h"
#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"
#include "support/FakeTunnelSystem.h"
#include "support/LogLines.h"
#include "support/VirtualClock.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <deque>

using namespace std::chrono_literals;

// The controller's private operations, for the tests that pin them down one by one.
class ConnectionControllerTestAccess
{
public:
    using Pinned = ConnectionController::Pinned;

    // Writes the state straight into the controller, so a test can begin connect from any state
    // without walking a run there first.
    static void setState(ConnectionController &c, const ConnectionState &state) { c.setState(state); }
    static bool ownsStateMachine(const ConnectionController &c) { return c.m_ownsStateMachine; }
    static void setOwnsStateMachine(ConnectionController &c, bool owns) { c.m_ownsStateMachine = owns; }
    // True while a connect run's task is still held; tests check that it is gone once a run has
    // ended.
    static bool hasConnectTask(const ConnectionController &c) { return c.m_connectTask.isValid(); }
    static bool hasReconnectTask(const ConnectionController &c) { return c.m_reconnectTask.isValid(); }
    static std::int64_t reconnectGeneration(const ConnectionController &c) { return c.m_reconnectGeneration; }
    static const std::optional<ConnectionMetadata> &reconnectPreviousMetadata(const ConnectionController &c)
    {
        return c.m_reconnectPreviousMetadata;
    }
    static const std::optional<QString> &lastConfigURL(const ConnectionController &c)
    {
        return c.m_lastConfigURL;
    }
    static std::size_t subscriptionCount(const ConnectionController &c) { return c.m_cancellables.size(); }
    static void cancelReconnect(ConnectionController &c) { c.cancelReconnect(); }
    static void handleNEStatus(ConnectionController &c, TunnelStatus status) { c.handleNEStatus(status); }
    // The stop token defaults to an empty one, which can never be stopped, so only the timeout
    // ends the wait.
    static QCoro::Task<void> waitForVPNStatus(ConnectionController &c, TunnelStatus target,
                                              Clock::Duration timeout, std::stop_token stop = {})
    {
        return c.waitForVPNStatus(target, timeout, std::move(stop));
    }
    static QCoro::Task<bool> waitForVPNStop(ConnectionController &c, Clock::Duration timeout,
                                            std::stop_token stop = {})
    {
        return c.waitForVPNStop(timeout, std::move(stop));
    }
    static std::optional<QString> freshCachedConfigURL(const ConnectionController &c, Clock::Duration maxAge)
    {
        return c.freshCachedConfigURL(maxAge);
    }
    static bool shouldRetryAfterProfileRepair(const VPNManagerError &error)
    {
        return ConnectionController::shouldRetryAfterProfileRepair(error);
    }
    static ConnectionError connectionError(const VPNManagerError &error)
    {
        return ConnectionController::connectionError(error);
    }
    static QString label(TunnelStatus status) { return ConnectionController::label(status); }
    // The result carries the rewritten bytes in data and the chosen outbound in pinnedTag;
    // pinnedTag is empty whenever the rewrite gives up.
    static Pinned rewriteConfigForPinnedHost(const QByteArray &data, const QString &host)
    {
        return ConnectionController::rewriteConfigForPinnedHost(data, host);
    }
    // The arguments are taken by value and moved on, so the coroutine frame owns its own copies
    // across suspensions; the mutex is passed by reference, so it must outlive the returned task.
    static QCoro::Task<void> persistRepairedConfig(QByteArray data, QString url, QByteArray replaced,
                                                   std::mutex &lock)
    {
        return ConnectionController::persistRepairedConfig(std::move(data), std::move(url),
                                                           std::move(replaced), lock);
    }
};

// The simulated service with a script for the configuration download: queued failures, a held download
// that fails the way an aborted request does, and call counts.
class ScriptedAPIClient final : public APIClientProtocol
{
public:
    // Gives the wrapped mock 100 ms of simulated latency on the virtual clock, so downloads take
    // virtual time that tests must step through.
    explicit ScriptedAPIClient(Clock &clock) : mock(clock) { mock.simulatedLatency = 100ms; }

    MockAPIClient mock;
    // Each download takes one error from the front; once the queue is empty, downloads go through
    // to the mock unchanged.
    std::deque<APIError> fetchFailures;
    // The next download waits until it is stopped and then fails as an aborted request does.
    bool holdNextFetch = false;
    // Only downloads and token refreshes are counted; the api object is shared, so a test that
    // reuses it resets fetchCount itself.
    int fetchCount = 0;
    int refreshCount = 0;

    QCoro::Task<AuthResponse> login(QString email, QString password, DeviceInfo device,
                                    std::stop_token stop = {}) override
    {
        return mock.login(std::move(email), std::move(password), std::move(device), std::move(stop));
    }
    QCoro::Task<AuthResponse> refreshToken(QString refreshToken, QString deviceID,
                                           std::stop_token stop = {}) override
    {
        ++refreshCount;
        return mock.refreshToken(std::move(refreshToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo device, QString accessToken,
                                                           std::stop_token stop = {}) override
    {
        return mock.registerDevice(std::move(device), std::move(accessToken), std::move(stop));
    }
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString accessToken, QString deviceID,
                                                            std::stop_token stop = {}) override
    {
        return mock.fetchSubscriptionStatus(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                      std::optional<QString> preferredServerID,
                                                      std::optional<QString> protocolMode,
                                                      std::stop_token stop = {}) override
    {
        // Counted before the hold and the failure queue are checked, so held and failed downloads
        // count too.
        ++fetchCount;
        // A hold takes precedence over the queue and consumes no queued failure; it applies to one
        // download only.
        if (holdNextFetch) {
            holdNextFetch = false;
            return heldFetch(std::move(stop));
        }
        if (!fetchFailures.empty()) {
            // Arms the mock's one-shot failure for the request made just below. For example, the
            // queue {unauthorized} fails the first download and lets the second succeed, which
            // gives fetchCount 2.
            mock.failNextRequest = fetchFailures.front();
            fetchFailures.pop_front();
        }
        return mock.fetchSingBoxConfig(std::move(accessToken), std::move(deviceID),
                                       std::move(preferredServerID), std::move(protocolMode),
                                       std::move(stop));
    }
    QCoro::Task<ServerListResponse> fetchServers(QString accessToken, QString deviceID,
                                                 std::stop_token stop = {}) override
    {
        return mock.fetchServers(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString accessToken, QString deviceID,
                                                                  std::optional<QUrl> returnURL,
                                                                  std::stop_token stop = {}) override
    {
        return mock.createBillingPortalSession(std::move(accessToken), std::move(deviceID),
                                               std::move(returnURL), std::move(stop));
    }
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                    std::stop_token stop = {}) override
    {
        return mock.fetchReferralStatus(std::move(accessToken), std::move(deviceID), std::move(stop));
    }
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString code, QString accessToken,
                                                           QString deviceID,
                                                           std::stop_token stop = {}) override
    {
        return mock.redeemReferralCode(std::move(code), std::move(accessToken), std::move(deviceID),
                                       std::move(stop));
    }
    QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                   QString accessToken, QString deviceID,
                                                   std::stop_token stop = {}) override
    {
        return mock.submitBugReport(std::move(message), std::move(context), std::move(accessToken),
                                    std::move(deviceID), std::move(stop));
    }

private:
    // Finishes only when stop is requested; with a token that can never be stopped, it stays
    // suspended for good.
    static QCoro::Task<VPNConfigResponse> heldFetch(std::stop_token stop)
    {
        Completion<void> stopped;
        // If stop was already requested, std::stop_callback runs the callback at once, so the
        // await below does not block. The callback is unregistered when the frame ends.
        const std::stop_callback onStop(stop, [stopped] { stopped.resolve(); });
        co_await stopped;
        // What a reply aborted under a running request turns into.
        throw APIError::transport(QNetworkReply::OperationCanceledError);
    }
};

// The application state's part, as a test plays it: the auto-reconnect setting and the picked server.
struct TestOwner
{
    // Read through a lambda each time the controller asks, so a test can change it in the middle
    // of a run.
    bool autoReconnect = true;
    // Empty means no server is pinned.
    std::optional<QString> preferredHost;
};

// A controller on virtual time over the fake tunnel system, the simulated service, an in-memory secret store
// and settings, and observers the test drives.
class ConnectionControllerFixture : public ::testing::Test
{
protected:
    using Access = ConnectionControllerTestAccess;
    using Kind = ConnectionState::Kind;

    // Clears the process-wide info dictionary and any leak probe endpoints left over from an
    // earlier test. The store must exist before signIn, and the api before the environment that
    // holds it.
    void SetUp() override
    {
        InfoDictionary::reset();
        leakProbeEndpoints.reset();
        store = std::make_shared<FailingKeychainStore>();
        signIn();
        api = std::make_shared<ScriptedAPIClient>(clock);
        env = std::make_unique<AppEnvironment>(store, nullptr, api, nullptr, std::nullopt, false, settings);
        vpn = std::make_unique<VPNManagerService>(tunnels, settings);
        auto pathSource = std::make_unique<FakePathSource>();
        // Keeps the shared state before the source is moved into the monitor, so the test can
        // still read and drive it afterwards.
        paths = pathSource->state();
        monitor = std::make_unique<NetworkMonitor>(std::move(pathSource));
        powerSource = std::make_shared<FakePowerSource>();
        power = std::make_unique<PowerObserver>(powerSource);
        logStore = std::make_unique<LogStore>(LogStore::defaultCapacity, clock);
    }

    // Whether or not a controller is left, the 1 s step lets work set off by its destruction
    // finish while the clock and services still exist.
    void TearDown() override
    {
        if (controller) {
            // Let whatever is still running end before the services go.
            controller->cancelConnect();
            // Twenty virtual seconds let a cancelled run reach its end before the services are
            // torn down.
            step(20s);
        }
        controller.reset();
        step(1s);
        InfoDictionary::reset();
    }

    // With simulated set, the run walks its states on timers and makes no tunnel calls, as the
    // simulated timeline test shows.
    void makeController(bool simulated = false)
    {
        controller = std::make_unique<ConnectionController>(
            *env, vpn.get(), monitor.get(), power.get(), logStore.get(), simulated,
            [this] { return owner.autoReconnect; }, clock, &settings);
        // Set after construction, so the controller's own default provider is replaced for every
        // fixture-built controller.
        controller->preferredServerHostProvider = [this] { return owner.preferredHost; };
        // Endpoints are applied only if the test set them before calling makeController; otherwise
        // the probe keeps its defaults.
        if (leakProbeEndpoints) {
            controller->leakProbe().setEndpoints(*leakProbeEndpoints);
        }
        // The controller is the context object, so the connection goes away with it; states grows
        // on every change until a test clears it.
        QObject::connect(controller.get(), &ConnectionController::stateChanged, controller.get(),
                         [this] { states.push_back(controller->state()); });
    }

    // Stores an access token and a refresh token; a test removes the refresh token to make the
    // refresh step fail.
    void signIn()
    {
        store->saveString(QStringLiteral("ACCESS"), AppEnvironment::keychainService,
                          QStringLiteral("auth.access_token"));
        store->saveString(QStringLiteral("REFRESH"), AppEnvironment::keychainService,
                          QStringLiteral("auth.refresh_token"));
    }

    static void settle() { VirtualTime::settle(); }
    void step(Clock::Duration d) { VirtualTime::step(clock, d); }
    // Callers wrap this in ASSERT_TRUE, so a false result fails the test when pred does not hold
    // within limit of virtual time (60 s unless given).
    bool stepUntil(const std::function<bool()> &pred, Clock::Duration limit = 60s)
    {
        return VirtualTime::stepUntil(clock, pred, limit);
    }

    // The settle afterwards lets the run take its first steps, so the test sees preparing, or an
    // outcome that is already done, right after the call.
    std::shared_ptr<Outcome<void>> startConnect(bool allowFromReconnect = false)
    {
        auto outcome = track(controller->connect(allowFromReconnect));
        settle();
        return outcome;
    }

    // Connects from idle and waits until the run has ended.
    void connectFully()
    {
        // An ASSERT failure here returns only from this helper; the calling test keeps running,
        // with the failure already recorded.
        auto outcome = startConnect();
        ASSERT_TRUE(stepUntil([&] { return outcome->done(); }));
        ASSERT_EQ(controller->state().kind(), Kind::connected);
    }

    // Log lines as "level source message".
    std::vector<std::string> logged() const { return logLines(*logStore); }

    // Matches whole lines exactly, in the form "level source message".
    bool hasLog(const std::string &line) const
    {
        const auto lines = logged();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    QList<Kind> stateKinds() const
    {
        QList<Kind> kinds;
        for (const ConnectionState &state : states) {
            kinds << state.kind();
        }
        return kinds;
    }

    static QString configPath()
    {
        return FilePaths::applicationSupport() + QStringLiteral("/config/current.json");
    }

    // Writes current.json, modified age ago on the virtual wall clock.
    void writeCachedConfig(const QByteArray &data, Clock::Duration age)
    {
        // The config directory may not exist yet in a fresh data home, so it is created first.
        QDir().mkpath(FilePaths::applicationSupport() + QStringLiteral("/config"));
        QFile file(configPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        ASSERT_TRUE(file.flush());
        // The modification time comes from the virtual wall clock, so freshness checks compare
        // against virtual time. A negative age gives a time in the future.
        const auto when = clock.wallNow() - age;
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
        ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
    }

    // The engine configuration stored in the VPN profile.
    QByteArray profileConfig() const
    {
        // Returns the first stored profile whose provider configuration holds singBoxConfig as
        // bytes, and an empty array if there is none.
        for (const auto &profile : tunnels.storedProfiles()) {
            if (profile.protocolConfiguration && profile.protocolConfiguration->providerConfiguration) {
                const auto &values = *profile.protocolConfiguration->providerConfiguration;
                const ProviderValue value = values.value(QStringLiteral("singBoxConfig"));
                if (const auto *data = std::get_if<QByteArray>(&value)) {
                    return *data;
                }
            }
        }
        return {};
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    ScopedDataHome dataHome;
    VirtualClock clock;
    InMemorySettingsStore settings;
    std::shared_ptr<FailingKeychainStore> store;
    std::shared_ptr<ScriptedAPIClient> api;
    std::unique_ptr<AppEnvironment> env;
    // Needs clock, which is declared earlier and is therefore already constructed.
    FakeTunnelSystem tunnels{clock};
    std::unique_ptr<VPNManagerService> vpn;
    std::shared_ptr<FakePathSource::State> paths;
    std::unique_ptr<NetworkMonitor> monitor;
    std::shared_ptr<FakePowerSource> powerSource;
    std::unique_ptr<PowerObserver> power;
    std::unique_ptr<LogStore> logStore;
    TestOwner owner;
    // Where the next controller's leak probe asks; none: it asks nothing.
    std::optional<LeakProbeService::Endpoints> leakProbeEndpoints;
    std::unique_ptr<ConnectionController> controller;
    // Every state the controller reported, in order, as recorded by the connection in
    // makeController.
    QList<ConnectionState> states;
};
