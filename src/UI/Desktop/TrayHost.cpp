#include "UI/Desktop/TrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr int watcherTimeoutMs = 1000;

} // namespace

StatusNotifierTrayHost::StatusNotifierTrayHost(QObject *parent)
    : StatusNotifierTrayHost(QDBusConnection::sessionBus(), &QSystemTrayIcon::isSystemTrayAvailable,
                             QGuiApplication::platformName() == QLatin1String("xcb"), parent)
{}

StatusNotifierTrayHost::StatusNotifierTrayHost(QDBusConnection bus, std::function<bool()> desktopAnswer,
                                               bool olderTrayPossible, QObject *parent)
    : TrayHost(parent), m_bus(std::move(bus)), m_desktopAnswer(std::move(desktopAnswer)),
      m_olderTrayPossible(olderTrayPossible)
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
    recheck();
}

void StatusNotifierTrayHost::recheck()
{
    const int check = ++m_checks;
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService)) {
        settle(WatcherState::absent);
        return;
    }
    // Asked without waiting: the watcher may be slow, or live in this very process.
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    auto *reply = new QDBusPendingCallWatcher(m_bus.asyncCall(get, watcherTimeoutMs), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this, check, reply] {
        reply->deleteLater();
        // A later check has the newer answer.
        if (check != m_checks) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> answer = *reply;
        settle(answer.isValid() && answer.value().variant().toBool() ? WatcherState::withHost
                                                                     : WatcherState::withoutHost);
    });
}

void StatusNotifierTrayHost::settle(WatcherState state)
{
    // Qt settles once per process whether its item speaks to a status-notifier host. Asked while none is
    // there, it keeps to the older X11 tray for the whole run, where a status-notifier panel shows nothing;
    // so it is asked only once a host is there, or on a desktop with no watcher that may have that tray.
    const bool available =
        state == WatcherState::withHost || (state == WatcherState::absent && m_olderTrayPossible)
            ? m_desktopAnswer()
            : false;
    if (available != m_available) {
        m_available = available;
        emit availabilityChanged();
    }
}
