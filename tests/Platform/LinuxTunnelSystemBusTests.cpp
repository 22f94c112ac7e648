/*
 * Runs the client end to end against a separate provider process on the session bus:
 * VPNManagerService over LinuxTunnelSystem installs a profile, starts, stops and repairs tunnels,
 * and reads the engine's local HTTP API. The fixture starts the provider in SetUp and records
 * every status the service announces in seen. Some tests stop the provider and let BareProvider
 * own its bus name, sending status signals but serving no calls, to check what the client does
 * when the provider is missing, asks for approval, goes away or reports statuses outside the
 * enumeration.
 */
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/LinuxTunnelProviderBus.h"
#include "Platform/LinuxTunnelSystem.h"
#include "support/AsyncTest.h"
#include "support/FakeTunnelProviderProcess.h"

#include <QTemporaryDir>

#include <functional>
#include <limits>

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// Runs only on the private session bus of tests/bus/tunnel-provider.cmake, which names the provider
// program to start.
class LinuxTunnelSystemBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // program() is empty unless the bus setup named a provider program, so without one the
        // tests are skipped rather than failed.
        if (FakeTunnelProviderProcess::program().isEmpty()) {
            GTEST_SKIP() << "needs a private session bus and the fake tunnel provider";
        }
        ASSERT_TRUE(provider.start());

        // The service is the context, so the recording ends when the service is destroyed.
        QObject::connect(&service, &VPNManagerService::statusChanged, &service,
                         [this] { seen.push_back(service.status()); });
    }

    // dir comes before system, whose initializer reads dir.path(), and system and settings come
    // before service, which is built from both.
    QTemporaryDir dir;
    LinuxTunnelSystem system{dir.path() + QStringLiteral("/profiles.json"), QDBusConnection::sessionBus()};
    InMemorySettingsStore settings;
    VPNManagerService service{system, settings};
    std::vector<TunnelStatus> seen;
    // Last, so that the provider goes first, before the client's objects.
    FakeTunnelProviderProcess provider;
};

// An owner of the provider's name that serves no calls at all and only sends the statuses it is told to.
class BareProvider
{
public:
    // A connection of its own name gives this owner a unique bus name apart from the client's
    // sessionBus() connection.
    BareProvider()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("qv-tests-bare-provider")))
    {}
    ~BareProvider()
    {
        // Releases the name and closes the named connection so a later BareProvider can connect
        // under the same name.
        m_bus.unregisterService(LinuxTunnelProviderBus::serviceName);
        QDBusConnection::disconnectFromBus(QStringLiteral("qv-tests-bare-provider"));
    }

    // Returns whether the provider's name was taken.
    bool ownTheName() { return m_bus.registerService(LinuxTunnelProviderBus::serviceName); }

    // Sends the statuses in order, again until heard() holds: the client may learn of the new owner only
    // after the first ones.
    bool sendUntil(const QString &profile, std::initializer_list<int> statuses,
                   const std::function<bool()> &heard)
    {
        // polls starts at zero, so the statuses go out on the first poll and then on every 50th
        // (0, 50, 100, ...) until heard() holds or waitUntil returns false.
        int polls = 0;
        return waitUntil([&] {
            if (polls++ % 50 == 0) {
                for (const int status : statuses) {
                    QDBusMessage message = QDBusMessage::createSignal(
                        LinuxTunnelProviderBus::objectPath, LinuxTunnelProviderBus::interfaceName,
                        LinuxTunnelProviderBus::statusChangedSignal);
                    // Each signal carries the profile identifier and the status number as an int.
                    message << profile << status;
                    m_bus.send(message);
                }
            }
            return heard();
        });
    }

private:
    QDBusConnection m_bus;
};

} // namespace

TEST_F(LinuxTunnelSystemBus, ClientDrivesTheProviderThroughATunnelsLife)
{
    // With the provider running, installing yields an authorized profile whose tunnel is
    // disconnected.
    ASSERT_TRUE(runTask(service.installIfNeeded()).value);
    EXPECT_EQ(service.authorization(), VPNAuthorizationStatus::authorized);
    EXPECT_EQ(service.status(), TunnelStatus::disconnected);

    // The freshly installed profile has no engine configuration: the tunnel comes up and drops, and the
    // provider tells why.
    seen.clear();
    ASSERT_TRUE(runTask(service.startTunnel()).value);
    // At least two statuses must be seen, the last disconnected, since the tunnel reports
    // connecting before it drops.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2 && seen.back() == TunnelStatus::disconnected; }));
    EXPECT_EQ(seen.front(), TunnelStatus::connecting);
    const auto dropped = runTask(service.fetchLastDisconnectError()).get();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->localizedDescription(), QStringLiteral("the engine configuration is empty"));

    // With a configuration and its secret the engine serves its local API behind that secret.
    ASSERT_TRUE(
        runTask(service.updateConfiguration("{\"outbounds\":[]}", QStringLiteral("srv-1"), true, "s3cret"))
            .value);
    // The configuration, server and secret are stored first; the start after them must reach
    // connected.
    ASSERT_TRUE(runTask(service.startTunnel()).value);
    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::connected; }));
    EXPECT_EQ(runTask(service.fetchLastDisconnectError()).get(), std::nullopt);
    httplib::Client engine("127.0.0.1", provider.enginePort());
    const auto authorized = engine.Get("/connections", {{"Authorization", "Bearer s3cret"}});
    ASSERT_TRUE(authorized);
    EXPECT_EQ(authorized->status, 200);
    const auto anonymous = engine.Get("/connections");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);

    // A second start while the tunnel runs is refused at once.
    const auto refused = runTask(service.startTunnel());
    EXPECT_TRUE(refused.threw<VPNManagerError>());

    service.stop();
    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::disconnected; }));

    // Another client instance finds the same profile, current and untouched.
    LinuxTunnelSystem otherSystem(dir.path() + QStringLiteral("/profiles.json"),
                                  QDBusConnection::sessionBus());
    // A second system on the same profiles file, sharing settings, must find the saved profile
    // rather than install a new one.
    VPNManagerService other(otherSystem, settings);
    ASSERT_TRUE(runTask(other.installIfNeeded()).value);
    EXPECT_EQ(other.manager()->identifier(), service.manager()->identifier());
    EXPECT_EQ(other.manager()->protocolConfiguration, service.manager()->protocolConfiguration);
}

TEST_F(LinuxTunnelSystemBus, WithoutTheProviderActivationFailsWithAClearText)
{
    // With the provider stopped and no owner of its name, activation during install fails.
    ASSERT_TRUE(provider.stop());

    const auto outcome = runTask(service.installIfNeeded());

    ASSERT_TRUE(outcome.threw<VPNManagerError>());
    ASSERT_TRUE(service.lastError());
    // The text joins the bus error domain with the readable message: the prefix and the msg= part
    // are checked separately.
    EXPECT_TRUE(service.lastError()->startsWith(
        QStringLiteral("couldn't start vpn tunnel service: org.freedesktop.DBus#")))
        << service.lastError()->toStdString();
    EXPECT_TRUE(service.lastError()->contains(QStringLiteral(
        "msg=The tunnel provider com.quorvane.client.tunnel is not running or not installed.")));
    // A failed install leaves no manager.
    EXPECT_FALSE(service.manager());
}

TEST_F(LinuxTunnelSystemBus, ProviderThatNeedsTheUsersApprovalSaysSo)
{
    ASSERT_TRUE(provider.stop());
    // Restarted with these arguments, the provider answers activation by asking for approval, and
    // the service reports the matching VPNManagerError text.
    ASSERT_TRUE(provider.start({"--activation", "approvalRequired"}));

    const auto outcome = runTask(service.installIfNeeded());

    ASSERT_TRUE(outcome.threw<VPNManagerError>());
    EXPECT_EQ(service.lastError(), VPNManagerError::systemExtensionApprovalRequired().errorDescription());
}

TEST_F(LinuxTunnelSystemBus, TunnelIsDownWhenTheProviderGoesAway)
{
    ASSERT_TRUE(runTask(service.updateConfiguration("{}", std::nullopt, false, "s3cret")).value);
    ASSERT_TRUE(runTask(service.startTunnel()).value);
    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::connected; }));

    // No stop is sent: the client must notice the provider leaving the bus and move the tunnel to
    // disconnected.
    ASSERT_TRUE(provider.stop());

    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::disconnected; }));
}

TEST_F(LinuxTunnelSystemBus, RemovingTheProfileOfARunningTunnelTakesItDownSoARepairCanStartAgain)
{
    ASSERT_TRUE(runTask(service.updateConfiguration("{}", std::nullopt, false, "s3cret")).value);
    ASSERT_TRUE(runTask(service.startTunnel()).value);
    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::connected; }));
    // The old identifier is kept to ask the provider about that tunnel directly after the
    // reinstall.
    const QString removed = service.manager()->identifier();

    ASSERT_TRUE(runTask(service.reinstallProfile()).value);

    const auto providerStatus = [&] {
        QDBusMessage call = QDBusMessage::createMethodCall(
            LinuxTunnelProviderBus::serviceName, LinuxTunnelProviderBus::objectPath,
            LinuxTunnelProviderBus::interfaceName, LinuxTunnelProviderBus::statusMethod);
        call << removed;
        // A synchronous call straight to the provider; on an error reply value(0) is an invalid
        // variant and toInt() gives 0.
        return QDBusConnection::sessionBus().call(call).arguments().value(0).toInt();
    };
    ASSERT_TRUE(waitUntil([&] { return providerStatus() == static_cast<int>(TunnelStatus::disconnected); }));
    // With the tunnel down the engine's port no longer accepts connections, so Get returns no
    // result.
    EXPECT_FALSE(httplib::Client("127.0.0.1", provider.enginePort()).Get("/connections"));

    // The reinstalled profile's tunnel is no longer refused.
    ASSERT_TRUE(runTask(service.updateConfiguration("{}", std::nullopt, false, "s3cret")).value);
    // This start succeeds, so the removal did not leave the provider refusing a new tunnel.
    ASSERT_TRUE(runTask(service.startTunnel()).value);
    ASSERT_TRUE(waitUntil([&] { return service.status() == TunnelStatus::connected; }));
}

TEST_F(LinuxTunnelSystemBus, RemovalSucceedsWhenNoProviderServesTheStop)
{
    auto profile = system.makeProfile();
    // Saved while the provider runs; once it is stopped only the bare owner holds the name.
    ASSERT_TRUE(runTask(system.saveProfile(profile)).value);
    ASSERT_TRUE(provider.stop());

    // A bare owner of the provider's name reports the tunnel up but serves no calls at all.
    BareProvider owner;
    ASSERT_TRUE(owner.ownTheName());
    // The client takes the bare owner's signal and records connected, though no call to that owner
    // will ever be answered.
    ASSERT_TRUE(owner.sendUntil(profile->identifier(), {static_cast<int>(TunnelStatus::connected)},
                                [&] { return profile->connection()->status() == TunnelStatus::connected; }));

    // Removal succeeds though the stop it sends is never served, and the removed profile's session
    // becomes invalid.
    EXPECT_TRUE(runTask(system.removeProfile(profile)).value);
    EXPECT_EQ(profile->connection()->status(), TunnelStatus::invalid);
    EXPECT_TRUE(runTask(system.loadAllProfiles()).get().empty());
}

// A provider's status number outside the enumeration is refused like a wrong type: never announced.
TEST_F(LinuxTunnelSystemBus, StatusNumbersOutOfRangeAreRefused)
{
    auto profile = system.makeProfile();
    ASSERT_TRUE(runTask(system.saveProfile(profile)).value);
    ASSERT_TRUE(provider.stop());
    BareProvider owner;
    ASSERT_TRUE(owner.ownTheName());
    std::vector<int> announced;
    // Declared after announced, so it is destroyed first and drops the connection before the
    // vector the lambda writes to.
    const QObject context;
    QObject::connect(&system, &TunnelSystem::statusDidChange, &context, [&](TunnelSession *session) {
        announced.push_back(static_cast<int>(session->status()));
    });

    // Each round sends five numbers outside the enumeration before connecting; connecting is the
    // only value that may ever be announced.
    ASSERT_TRUE(owner.sendUntil(
        profile->identifier(),
        {std::numeric_limits<int>::max(), -5, 1000, 6, -1, static_cast<int>(TunnelStatus::connecting)},
        [&] { return profile->connection()->status() == TunnelStatus::connecting; }));
    for (const int status : announced) {
        EXPECT_EQ(status, static_cast<int>(TunnelStatus::connecting));
    }
}
