/*
 * Exercises the watcher of NetworkManager's primary connection, and the Linux path source, against
 * fake NetworkManager objects exported on a private session bus. The fixture registers a root
 * object, one active connection per name and one device for each, then takes the service name. The
 * clients read the primary connection, its devices and each device's interface name over the bus.
 * makePrimary changes the property and emits PropertiesChanged. The devices' read counters let a
 * test wait until a reply it expects to be ignored has actually been judged.
 */
#include "Platform/PathSource.h"
#include "Platform/PrimaryConnectionWatcher.h"
#include "support/AsyncTest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace std::chrono_literals;

// NetworkManager's root object as far as the client reads it.
class FakeNetworkManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager")
    Q_PROPERTY(QDBusObjectPath PrimaryConnection READ primaryConnection)

public:
    // Read through the exported PrimaryConnection property; SetUp moves it to wifiA before the
    // service name is taken.
    QDBusObjectPath primary{QStringLiteral("/")};
    QDBusObjectPath primaryConnection() const { return primary; }
};

class FakeActiveConnection : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Connection.Active")
    Q_PROPERTY(QList<QDBusObjectPath> Devices READ devices)

public:
    QList<QDBusObjectPath> deviceList;
    QList<QDBusObjectPath> devices() const { return deviceList; }
};

class FakeDevice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.NetworkManager.Device")
    Q_PROPERTY(QString Interface READ interfaceName)

public:
    QString name;
    // Counts reads of the interface name, so a test can tell that the client asked about this
    // device; it is mutable because the getter is const.
    mutable int reads = 0;
    QString interfaceName() const
    {
        ++reads;
        return name;
    }
};

namespace {

// Runs only on a private session bus (tests/bus/private-bus.cmake), where the fake takes NetworkManager's
// name. Active connections "wifiA", "wifiB" and "ethernet" run over physical devices, "tunnel" over ours.
class PrimaryConnectionBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS")) {
            GTEST_SKIP() << "needs a private session bus";
        }
        bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                            QStringLiteral("fake-network-manager"));
        const auto exported = QDBusConnection::ExportAllProperties;
        ASSERT_TRUE(bus.registerObject(PrimaryConnectionWatcher::objectPath, &manager, exported));
        const std::pair<const char *, const char *> connections[] = {
            {"wifiA", "wlan0"}, {"wifiB", "wlan0"}, {"ethernet", "eth0"}, {"tunnel", "quorvane0"}};
        int index = 0;
        for (const auto &[connection, device] : connections) {
            // Each connection gets its own device path by index, 0 to 3, even wifiA and wifiB,
            // which both name wlan0, so the read counters are per connection rather than per
            // interface name.
            const QString devicePath =
                QStringLiteral("/org/freedesktop/NetworkManager/Devices/%1").arg(index++);
            auto &fakeDevice = devices[connection];
            fakeDevice = std::make_unique<FakeDevice>();
            fakeDevice->name = QString::fromLatin1(device);
            ASSERT_TRUE(bus.registerObject(devicePath, fakeDevice.get(), exported));
            auto &active = actives[connection];
            active = std::make_unique<FakeActiveConnection>();
            active->deviceList = {QDBusObjectPath(devicePath)};
            ASSERT_TRUE(bus.registerObject(pathOf(connection), active.get(), exported));
        }
        manager.primary = QDBusObjectPath(pathOf("wifiA"));
        // The name is taken last, so a client that sees the service finds every object already
        // registered.
        ASSERT_TRUE(bus.registerService(PrimaryConnectionWatcher::serviceName));
    }

    void TearDown() override
    {
        // When SetUp skipped, the connection was never opened, so there is no name to release.
        if (bus.isConnected()) {
            bus.unregisterService(PrimaryConnectionWatcher::serviceName);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-network-manager"));
    }

    static QString pathOf(const char *connection)
    {
        return QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/") +
               QString::fromLatin1(connection);
    }

    // NetworkManager moves its primary connection and says so.
    void makePrimary(const char *connection)
    {
        manager.primary = QDBusObjectPath(pathOf(connection));
        QDBusMessage signal = QDBusMessage::createSignal(PrimaryConnectionWatcher::objectPath,
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        // The arguments follow the PropertiesChanged signature: the interface name, the changed
        // values, and an empty list of invalidated property names.
        signal << PrimaryConnectionWatcher::interfaceName
               << QVariantMap{{QStringLiteral("PrimaryConnection"), QVariant::fromValue(manager.primary)}}
               << QStringList();
        ASSERT_TRUE(bus.send(signal));
    }

    // Waits until the client has read the name of connection's device once more than before.
    void waitForDeviceRead(const char *connection, int before)
    {
        ASSERT_TRUE(waitUntil([&] { return devices[connection]->reads > before; }));
        // Let the answer reach the client and be judged.
        QElapsedTimer settle;
        settle.start();
        // waitUntil is used here only to keep events flowing for about 100 ms; its result is not
        // checked.
        waitUntil([&] { return settle.elapsed() > 100; });
    }

    // Built with an empty name, so it stays disconnected until SetUp connects it.
    QDBusConnection bus{QString()};
    FakeNetworkManager manager;
    std::map<std::string, std::unique_ptr<FakeActiveConnection>> actives;
    std::map<std::string, std::unique_ptr<FakeDevice>> devices;
};

TEST_F(PrimaryConnectionBus, TheWatcherFollowsThePrimaryConnectionOutsideOurTunnel)
{
    PrimaryConnectionWatcher watcher(QDBusConnection::sessionBus(), {QStringLiteral("quorvane0")});
    int changes = 0;
    watcher.start([&] { ++changes; });
    // The primary connection is learned asynchronously, so right after start nothing is known yet.
    EXPECT_EQ(watcher.primary(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return watcher.primary() == pathOf("wifiA"); }));
    // The first primary connection to become known already counts as one change for the watcher.
    EXPECT_EQ(changes, 1);

    // One Wi-Fi network to another over the same device.
    makePrimary("wifiB");
    ASSERT_TRUE(waitUntil([&] { return watcher.primary() == pathOf("wifiB"); }));
    EXPECT_EQ(changes, 2);

    // Our tunnel becoming the primary connection is not a change of the way out.
    const int tunnelReads = devices["tunnel"]->reads;
    makePrimary("tunnel");
    waitForDeviceRead("tunnel", tunnelReads);
    // The tunnel's device is quorvane0, one of the names handed to the watcher, so the last
    // primary connection outside it stays and no callback runs.
    EXPECT_EQ(watcher.primary(), pathOf("wifiB"));
    EXPECT_EQ(changes, 2);

    const int wifiReads = devices["wifiB"]->reads;
    // Announcing the same primary connection again makes the client read the device once more, but
    // it is no change.
    makePrimary("wifiB");
    waitForDeviceRead("wifiB", wifiReads);
    EXPECT_EQ(changes, 2);

    makePrimary("ethernet");
    ASSERT_TRUE(waitUntil([&] { return watcher.primary() == pathOf("ethernet"); }));
    EXPECT_EQ(changes, 3);
}

TEST_F(PrimaryConnectionBus, TheLinuxMonitorDeliversAMoveOfThePrimaryConnection)
{
    SystemPathSource source({QStringLiteral("quorvane0")}, QDBusConnection::sessionBus());
    std::vector<NetworkPath> paths;
    const int firstReads = devices["wifiA"]->reads;
    source.start([&](const NetworkPath &path) { paths.push_back(path); });
    // start delivers the current path synchronously, before any bus reply can arrive.
    ASSERT_EQ(paths.size(), 1u);
    // Learning which connection is primary is no change.
    waitForDeviceRead("wifiA", firstReads);
    EXPECT_EQ(paths.size(), 1u);

    makePrimary("wifiB");
    ASSERT_TRUE(waitUntil([&] { return paths.size() == 2; }));

    const int tunnelReads = devices["tunnel"]->reads;
    makePrimary("tunnel");
    waitForDeviceRead("tunnel", tunnelReads);
    // A tunnel becoming primary is filtered out here too, as with the watcher.
    EXPECT_EQ(paths.size(), 2u);
}

} // namespace

#include "PrimaryConnectionBusTests.moc"
