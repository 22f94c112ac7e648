#include "App/AppEnvironment.h"
#include "Core/API/MockAPIClient.h"
#include "Core/API/URLSessionAPIClient.h"
#include "Core/Config/ScopedDataHome.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Logs/LogStore.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Power/PowerObserver.h"
#include "Core/Security/InMemoryKeychainStore.h"
#include "Core/Tunnel/ConnectionController.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Core/Utilities/FilePaths.h"
#include "Platform/InfoDictionary.h"
#include "Platform/LinuxTunnelSystem.h"
#include "Platform/SettingsStore.h"
#include "support/AsyncTest.h"
#include "support/FakePathSource.h"
#include "support/FakePowerSource.h"
#include "support/FakePublicIPService.h"
#include "support/FakeSubscriptionService.h"
#include "support/FakeTunnelProviderProcess.h"
#include "support/FakeTunnelSystem.h"
#include "support/VirtualClock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <httplib.h>

using namespace std::chrono_literals;

namespace {

// The controller with everything real below it except the outside world: the service client and the
// configuration pipeline against a fake subscription service, the leak probe against a fake public-IP
// service, and a tunnel system given by each test.
class ConnectionControllerEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(service.start(), 0);
        QJsonObject record{
            {QStringLiteral("profile_id"), QStringLiteral("p-e2e")},
            {QStringLiteral("config_version"), 12},
            {QStringLiteral("expires_at"), QStringLiteral("2030-01-01T00:00:00Z")},
            {QStringLiteral("recommended_protocol"), QStringLiteral("auto")},
            {QStringLiteral("min_client_version"), QStringLiteral("0.1.0")},
            {QStringLiteral("sing_box_version"), QStringLiteral("1.13.11")},
            {QStringLiteral("config"), QJsonDocument::fromJson(MockAPIClient::sampleConfig()).object()}};
        service.respond("GET", QStringLiteral("/api/v1/client/sing-box-config"),
                        {200, QJsonDocument(record).toJson(QJsonDocument::Compact)});

        ASSERT_TRUE(addresses.start());

        store->saveString(QStringLiteral("ACCESS"), AppEnvironment::keychainService,
                          QStringLiteral("auth.access_token"));
        network = std::make_unique<QNetworkAccessManager>();
        api = std::make_shared<URLSessionAPIClient>(service.baseURL(), network.get(), clock);
        env = std::make_unique<AppEnvironment>(store, nullptr, api, nullptr, std::nullopt, false, settings,
                                               network.get());
    }

    void TearDown() override
    {
        controller.reset();
        vpn.reset();
        tunnelSystem.reset();
        env.reset();
        api.reset();
        network.reset();
        // Requests aborted just now end on a later turn; let them end while the clock they use exists.
        VirtualClock::drain();
        InfoDictionary::reset();
    }

    void build(std::unique_ptr<TunnelSystem> system)
    {
        tunnelSystem = std::move(system);
        vpn = std::make_unique<VPNManagerService>(*tunnelSystem, settings);
        controller = std::make_unique<ConnectionController>(
            *env, vpn.get(), &monitor, &power, &logStore, false, [] { return true; }, clock, &settings);
        controller->leakProbe().setEndpoints({QUrl(QString::fromStdString(addresses.publicIPURL())),
                                              QUrl(QString::fromStdString(addresses.geolocationURL()))});
    }

    // Real input and output with virtual waits: virtual time moves 10 ms for every half millisecond of
    // real time spent waiting for sockets, workers or the provider.
    bool drive(const std::function<bool()> &pred)
    {
        QDeadlineTimer deadline(10s);
        while (!pred()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents();
            QThread::usleep(500);
            clock.advance(10ms);
        }
        return true;
    }

    // Idle to connected and back, with what each layer must have seen.
    void connectAndDisconnect()
    {
        auto connecting = track(controller->connect(false));
        ASSERT_TRUE(drive([&] { return connecting->done(); }));
        ASSERT_EQ(controller->state().kind(), ConnectionState::Kind::connected)
            << logStore.exportText(50).toStdString();

        const auto request = service.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->header("Authorization"), QByteArray("Bearer ACCESS"));
        QFile cached(FilePaths::applicationSupport() + QStringLiteral("/config/current.json"));
        ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
        EXPECT_EQ(QJsonDocument::fromJson(cached.readAll()).object(),
                  QJsonDocument::fromJson(MockAPIClient::sampleConfig()).object());
        EXPECT_EQ(vpn->status(), TunnelStatus::connected);
        const QString log = logStore.exportText(50);
        EXPECT_TRUE(log.contains(QStringLiteral("[info] [app] config persisted (profile=p-e2e, v=12)")));
        EXPECT_TRUE(log.endsWith(QStringLiteral("[info] [app] connected")) ||
                    log.contains(QStringLiteral("[info] [app] connected\n")));

        // The address seen before the tunnel.
        EXPECT_EQ(controller->leakProbe().preConnectIp(), QStringLiteral("203.0.113.7"));
        probeThenDisconnect();
    }

    // The post-connect probe (the fake world has no tunnel, so the address does not change), then the way
    // back to disconnected.
    void probeThenDisconnect()
    {
        ASSERT_TRUE(drive(
            [&] { return controller->leakProbe().status().kind() == LeakProbeStatus::Kind::leakDetected; }));
        auto disconnecting = track(controller->disconnect());
        ASSERT_TRUE(drive([&] { return disconnecting->done(); }));
        EXPECT_EQ(controller->state(), ConnectionState::disconnected());
        EXPECT_EQ(vpn->status(), TunnelStatus::disconnected);
    }

    ScopedDataHome dataHome;
    VirtualClock clock;
    FakeSubscriptionService service;
    FakePublicIPService addresses;
    InMemorySettingsStore settings;
    std::shared_ptr<InMemoryKeychainStore> store = std::make_shared<InMemoryKeychainStore>();
    std::unique_ptr<QNetworkAccessManager> network;
    std::shared_ptr<URLSessionAPIClient> api;
    std::unique_ptr<AppEnvironment> env;
    NetworkMonitor monitor{std::make_unique<FakePathSource>()};
    PowerObserver power{std::make_shared<FakePowerSource>()};
    LogStore logStore{LogStore::defaultCapacity, clock};
    std::unique_ptr<TunnelSystem> tunnelSystem;
    std::unique_ptr<VPNManagerService> vpn;
    std::unique_ptr<ConnectionController> controller;
};

TEST_F(ConnectionControllerEndToEnd, FromIdleToConnectedAndBackOnTheInProcessTunnelSystem)
{
    build(std::make_unique<FakeTunnelSystem>(clock));
    connectAndDisconnect();
}

// Runs only on the private session bus of tests/bus/connection-controller.cmake, which names the provider
// program to start.
class ConnectionControllerBus : public ConnectionControllerEndToEnd
{
protected:
    void SetUp() override
    {
        if (FakeTunnelProviderProcess::program().isEmpty()) {
            GTEST_SKIP() << "needs a private session bus and the fake tunnel provider";
        }
        ConnectionControllerEndToEnd::SetUp();
        ASSERT_TRUE(provider.start());
    }

    FakeTunnelProviderProcess provider;
    QTemporaryDir profiles;
};

TEST_F(ConnectionControllerBus, FromIdleToConnectedAndBackThroughTheProviderOnTheBus)
{
    build(std::make_unique<LinuxTunnelSystem>(profiles.path() + QStringLiteral("/profiles.json"),
                                              QDBusConnection::sessionBus()));
    auto connecting = track(controller->connect(false));
    ASSERT_TRUE(drive([&] { return connecting->done(); }));
    ASSERT_EQ(controller->state().kind(), ConnectionState::Kind::connected)
        << logStore.exportText(50).toStdString();

    // The engine runs with the configuration and guards its local API with the environment's secret.
    httplib::Client engine("127.0.0.1", provider.enginePort());
    const std::string bearer = "Bearer " + env->requireClashAPISecret().toStdString();
    const auto authorized = engine.Get("/connections", {{"Authorization", bearer}});
    ASSERT_TRUE(authorized);
    EXPECT_EQ(authorized->status, 200);
    probeThenDisconnect();
}

} // namespace
