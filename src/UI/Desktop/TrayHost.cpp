#include "UI/Desktop/TrayHost.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

// base, grown `times` times over, no longer than the longest wait.
std::chrono::milliseconds grown(std::chrono::milliseconds base, int times)
{
    const std::chrono::milliseconds longest = StatusNotifierTrayHost::longestWait;
    for (int i = 0; i < times && base < longest; ++i) {
        base *= StatusNotifierTrayHost::growth;
    }
    return std::min(base, longest);
}

} // namespace

StatusNotifierTrayHost::StatusNotifierTrayHost(QObject *parent)
    : StatusNotifierTrayHost(QDBusConnection::sessionBus(), &QSystemTrayIcon::isSystemTrayAvailable,
                             QGuiApplication::platformName() == QLatin1String("xcb"), Clock::system(), parent)
{}

StatusNotifierTrayHost::StatusNotifierTrayHost(QDBusConnection bus, std::function<bool()> desktopAnswer,
                                               bool olderTrayPossible, Clock &clock, QObject *parent)
    : TrayHost(parent), m_bus(std::move(bus)), m_desktopAnswer(std::move(desktopAnswer)),
      m_olderTrayPossible(olderTrayPossible), m_clock(clock)
{
    if (m_bus.isConnected()) {
        auto *watcher =
            new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierTrayHost::recheck);
        for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            m_bus.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal), this,
                          SLOT(recheck()));
        }
    }
    if (m_olderTrayPossible) {
        m_grace = m_clock.singleShot(olderTrayGrace, [this] {
            m_graceOver = true;
            update();
        });
    }
    recheck();
}

StatusNotifierTrayHost::~StatusNotifierTrayHost()
{
    m_retry.cancel();
    m_grace.cancel();
}

void StatusNotifierTrayHost::allowDesktopAnswer()
{
    m_desktopAnswerAllowed = true;
    update();
}

void StatusNotifierTrayHost::recheck()
{
    m_retry.cancel();
    const int check = ++m_checks;
    if (!m_bus.isConnected()) {
        settle(WatcherState::absent);
        return;
    }
    // Asked without waiting: the watcher may be slow, or live in this very process. A watcher that is not
    // there answers through the bus at once, and is not started for the question.
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    get.setAutoStartService(false);
    const auto timeout = grown(answerTimeout, m_unanswered);
    auto *reply = new QDBusPendingCallWatcher(m_bus.asyncCall(get, int(timeout.count())), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this, check, reply] {
        reply->deleteLater();
        // A later check has the newer answer.
        if (check == m_checks) {
            read(*reply);
        }
    });
}

void StatusNotifierTrayHost::read(const QDBusPendingCall &call)
{
    const QDBusPendingReply<QDBusVariant> answer = call;
    if (answer.isValid()) {
        settle(answer.value().variant().toBool() ? WatcherState::withHost : WatcherState::withoutHost);
        return;
    }
    // The bus's own answer for a name with no owner (ServiceUnknown where it would have started one).
    const QDBusError error = answer.error();
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
        settle(WatcherState::absent);
        return;
    }
    askAgainLater();
}

void StatusNotifierTrayHost::askAgainLater()
{
    // A time-out or a failure tells nothing of the tray: what was known stands until an answer comes.
    m_retry = m_clock.singleShot(grown(firstRetryPause, m_unanswered), [this] { recheck(); });
    ++m_unanswered;
}

void StatusNotifierTrayHost::settle(WatcherState state)
{
    m_unanswered = 0;
    m_watcher = state;
    update();
}

bool StatusNotifierTrayHost::trayPossible() const
{
    return m_watcher == WatcherState::withHost ||
           (m_watcher == WatcherState::absent && m_olderTrayPossible && m_graceOver);
}

void StatusNotifierTrayHost::update()
{
    // Qt settles once per process whether its item speaks to a status-notifier host. Asked while none is
    // there, it keeps to the older X11 tray for the whole run, where a status-notifier panel shows nothing;
    // so it is asked only once a host is there, or on a desktop that may have that tray and went the grace
    // period without a watcher. Its answer then stands: asking again would block on the watcher anew.
    bool available = false;
    if (trayPossible() && m_desktopAnswerAllowed) {
        if (!m_desktopSaid) {
            m_desktopSaid = m_desktopAnswer();
        }
        available = *m_desktopSaid;
    }
    if (available != m_available) {
        m_available = available;
        emit availabilityChanged();
    }
}
