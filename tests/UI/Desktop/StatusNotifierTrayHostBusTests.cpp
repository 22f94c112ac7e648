#include "UI/Desktop/TrayHost.h"
#include "support/AsyncTest.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

// The panel's watcher, as much of it as tells whether a host is there.
class FakeStatusNotifierWatcher final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)

public:
    bool isStatusNotifierHostRegistered() const { return hasHost; }
    bool hasHost = false;
};

} // namespace

// Runs only on a private session bus (tests/bus/tray-host.cmake), where the test may play the panel.
TEST(StatusNotifierTrayHostBus, TheTrayFollowsThePanelsWatcherAndHost)
{
    if (qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS")) {
        GTEST_SKIP() << "needs a private session bus";
    }
    auto panel = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-panel"));
    ASSERT_TRUE(panel.isConnected());
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(panel.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                     QDBusConnection::ExportAllProperties));

    // Qt's own answer, counted: asking it before a host is there would tie it to the older tray.
    int asked = 0;
    QDBusServiceWatcher seen(watcherService, QDBusConnection::sessionBus());
    StatusNotifierTrayHost host(
        QDBusConnection::sessionBus(), [&asked] { return ++asked > 0; }, false);
    QSignalSpy changed(&host, &TrayHost::availabilityChanged);
    EXPECT_FALSE(host.isAvailable());

    // The watcher first, its host later, as a panel starting with the session does.
    QSignalSpy registered(&seen, &QDBusServiceWatcher::serviceRegistered);
    ASSERT_TRUE(panel.registerService(watcherService));
    ASSERT_TRUE(registered.wait(5000));
    EXPECT_FALSE(host.isAvailable());
    EXPECT_EQ(asked, 0);

    watcher.hasHost = true;
    ASSERT_TRUE(
        panel.send(QDBusMessage::createSignal(QStringLiteral("/StatusNotifierWatcher"), watcherService,
                                              QStringLiteral("StatusNotifierHostRegistered"))));
    ASSERT_TRUE(waitUntil([&] { return host.isAvailable(); }));
    EXPECT_EQ(changed.count(), 1);

    // The panel ends.
    ASSERT_TRUE(panel.unregisterService(watcherService));
    ASSERT_TRUE(waitUntil([&] { return !host.isAvailable(); }));
    EXPECT_EQ(changed.count(), 2);

    QDBusConnection::disconnectFromBus(QStringLiteral("fake-panel"));
}

#include "StatusNotifierTrayHostBusTests.moc"
