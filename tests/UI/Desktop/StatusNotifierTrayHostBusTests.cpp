#include "UI/Desktop/TrayHost.h"
#include "support/AsyncTest.h"
#include "support/VirtualClock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString panelName = QStringLiteral("fake-panel");

QDBusMessage hostQuestion()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    return get;
}

// The panel's watcher, as much of it as tells whether a host is there. Like a panel busy at login, it may
// take its time over each answer, or fail.
class FakeStatusNotifierWatcher final : public QDBusVirtualObject
{
public:
    explicit FakeStatusNotifierWatcher(const Clock &clock) : m_clock(clock) {}

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("Get")) {
            return false;
        }
        questions.append(m_clock.monotonicNow());
        const QDBusMessage reply = failuresLeft > 0
                                       ? message.createErrorReply(QDBusError::Failed, QStringLiteral("busy"))
                                       : message.createReply(QVariant::fromValue(QDBusVariant(hasHost)));
        failuresLeft = std::max(failuresLeft - 1, 0);
        // By name: a held copy would keep the panel, and the watcher's name, past the test.
        QTimer::singleShot(answerDelay, this,
                           [panel = connection.name(), reply] { QDBusConnection(panel).send(reply); });
        return true;
    }

    bool hasHost = false;
    std::chrono::milliseconds answerDelay{0};
    int failuresLeft = 0;
    // When each question came, on the test's clock.
    QList<Clock::MonotonicTime> questions;

private:
    const Clock &m_clock;
};

} // namespace

// Runs only on a private session bus (tests/bus/tray-host.cmake), where the test may play the panel. The
// watcher answers in real time; the host's pauses and grace period run on the test's clock.
class StatusNotifierTrayHostBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!onPrivateBus()) {
            GTEST_SKIP() << "needs a private session bus";
        }
        ASSERT_TRUE(panel().isConnected());
        ASSERT_TRUE(panel().registerVirtualObject(watcherPath, &watcher));
    }

    void TearDown() override
    {
        host.reset();
        if (!onPrivateBus()) {
            return;
        }
        panel().unregisterService(watcherService);
        QDBusConnection::disconnectFromBus(panelName);
    }

    static bool onPrivateBus() { return !qEnvironmentVariableIsEmpty("QV_PRIVATE_SESSION_BUS"); }
    static QDBusConnection panel()
    {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, panelName);
    }

    // Qt's own answer, counted: asking it before a host is there would tie it to the older tray.
    void makeHost(bool olderTrayPossible, bool allowDesktopAnswer = true)
    {
        host = std::make_unique<StatusNotifierTrayHost>(
            QDBusConnection::sessionBus(), [this] { return ++asked > 0; }, olderTrayPossible, clock);
        if (allowDesktopAnswer) {
            host->allowDesktopAnswer();
        }
    }

    // Returns once this side of the bus has seen the panel's watcher come.
    void showWatcher()
    {
        QDBusServiceWatcher seen(watcherService, QDBusConnection::sessionBus());
        QSignalSpy registered(&seen, &QDBusServiceWatcher::serviceRegistered);
        // A round trip on this side's connection, so that the bus holds its watch before the name is taken.
        ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(watcherService));
        ASSERT_TRUE(panel().registerService(watcherService));
        ASSERT_TRUE(registered.wait(5000));
    }

    void announceHost()
    {
        watcher.hasHost = true;
        ASSERT_TRUE(panel().send(QDBusMessage::createSignal(watcherPath, watcherService,
                                                            QStringLiteral("StatusNotifierHostRegistered"))));
    }

    // Returns once the host has read the answer to the question it asked last: one of the test's own, sent
    // after it on the same connection to the same fast watcher, comes back after it.
    void afterTheHostsAnswer()
    {
        QDBusPendingCallWatcher own(QDBusConnection::sessionBus().asyncCall(hostQuestion()));
        ASSERT_TRUE(waitUntil([&] { return own.isFinished(); }));
        QCoreApplication::processEvents();
    }

    // The clock moves only while the host waits on it, never while a question is out, so that each
    // question comes at the very moment the host chose.
    bool runUntil(const std::function<bool()> &pred)
    {
        return waitUntil(
            [&] {
                if (clock.pendingTimers() > 0) {
                    clock.advance(10ms);
                }
                return pred();
            },
            30s);
    }

    VirtualClock clock;
    FakeStatusNotifierWatcher watcher{clock};
    std::unique_ptr<StatusNotifierTrayHost> host;
    int asked = 0;
};

TEST_F(StatusNotifierTrayHostBus, TheTrayFollowsThePanelsWatcherAndHost)
{
    makeHost(false);
    QSignalSpy changed(host.get(), &TrayHost::availabilityChanged);
    EXPECT_FALSE(host->isAvailable());

    // The watcher first, its host later, as a panel starting with the session does.
    showWatcher();
    afterTheHostsAnswer();
    EXPECT_FALSE(host->isAvailable());
    EXPECT_EQ(asked, 0);

    announceHost();
    ASSERT_TRUE(waitUntil([&] { return host->isAvailable(); }));
    EXPECT_EQ(changed.count(), 1);

    // The panel ends, and starts again: Qt's first answer stands, as asking again would block on the
    // watcher anew.
    ASSERT_TRUE(panel().unregisterService(watcherService));
    ASSERT_TRUE(waitUntil([&] { return !host->isAvailable(); }));
    showWatcher();
    ASSERT_TRUE(waitUntil([&] { return host->isAvailable(); }));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(asked, 1);
}

TEST_F(StatusNotifierTrayHostBus, QtIsNotAskedBeforeItIsAllowed)
{
    watcher.hasHost = true;
    showWatcher();
    makeHost(false, false);
    afterTheHostsAnswer();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(host->isAvailable());

    host->allowDesktopAnswer();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(host->isAvailable());
}

// A time-out or a failure tells nothing: the watcher is asked again, after ever longer pauses, until it
// answers, even one that always takes longer than the first wait for an answer.
TEST_F(StatusNotifierTrayHostBus, ASlowOrFailingWatcherIsAskedAgainUntilItAnswers)
{
    struct Case
    {
        const char *name;
        std::chrono::milliseconds answerDelay;
        int failures;
    };
    const Case cases[] = {
        {"answers each question after 1.5 s", 1500ms, 0},
        {"fails its first three answers", 0ms, 3},
    };
    static_assert(1500ms > StatusNotifierTrayHost::answerTimeout);
    watcher.hasHost = true;
    showWatcher();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        watcher.answerDelay = c.answerDelay;
        watcher.failuresLeft = c.failures;
        watcher.questions.clear();
        asked = 0;
        makeHost(false);

        ASSERT_TRUE(runUntil([&] { return host->isAvailable(); }));
        EXPECT_EQ(asked, 1);
        ASSERT_GE(watcher.questions.size(), std::max(c.failures + 1, 2));
        auto pause = Clock::Duration(StatusNotifierTrayHost::firstRetryPause);
        for (qsizetype i = 1; i < watcher.questions.size(); ++i) {
            EXPECT_EQ(watcher.questions[i] - watcher.questions[i - 1], pause) << "before question " << i + 1;
            pause *= StatusNotifierTrayHost::growth;
        }
        host.reset();
    }
}

// On X11, Qt asked while no watcher is there keeps to the older tray for the whole run, where a
// status-notifier panel shows nothing.
TEST_F(StatusNotifierTrayHostBus, OnX11AWatcherComingSecondsAfterTheClientStillBringsTheItem)
{
    makeHost(true);
    afterTheHostsAnswer();
    clock.advance(3s);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(host->isAvailable());

    watcher.hasHost = true;
    showWatcher();
    ASSERT_TRUE(waitUntil([&] { return host->isAvailable(); }));
    EXPECT_EQ(asked, 1);

    clock.advance(StatusNotifierTrayHost::olderTrayGrace);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(host->isAvailable());
}

TEST_F(StatusNotifierTrayHostBus, OnX11WithNoWatcherTheOlderTrayIsAskedForAfterTheGracePeriod)
{
    makeHost(true);
    afterTheHostsAnswer();
    clock.advance(StatusNotifierTrayHost::olderTrayGrace - 10ms);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(host->isAvailable());

    clock.advance(10ms);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(host->isAvailable());
}
