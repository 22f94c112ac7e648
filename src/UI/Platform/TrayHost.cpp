/*
 * Decides whether a tray icon can be shown by watching the status-notifier watcher on the session
 * bus. The constructor subscribes to the watcher's owner changes and to its host registered and
 * unregistered signals, all of which call recheck. recheck recomputes the answer and emits
 * availabilityChanged only when it flips. The answer combines the watcher's state, read with a
 * blocking property call, with the desktop's own answer, which by default is
 * QSystemTrayIcon::isSystemTrayAvailable.
 */
#include "UI/Platform/TrayHost.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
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
    // Without a bus connection no bus event ever triggers a recheck.
    if (m_bus.isConnected()) {
        auto *watcher =
            new QDBusServiceWatcher(watcherService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &StatusNotifierTrayHost::recheck);
        for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            // QDBusConnection::connect takes a slot signature, so recheck has to stay callable as
            // a slot.
            m_bus.connect(watcherService, watcherPath, watcherInterface, QString::fromLatin1(signal), this,
                          SLOT(recheck()));
        }
    }
    // Set directly without a signal, because nothing can be connected to this object yet.
    m_available = currentAnswer();
}

void StatusNotifierTrayHost::recheck()
{
    const bool available = currentAnswer();
    if (available != m_available) {
        m_available = available;
        emit availabilityChanged();
    }
}

bool StatusNotifierTrayHost::currentAnswer() const
{
    // Qt settles once per process whether its item speaks to a status-notifier host. Asked while none is
    // there, it keeps to the older X11 tray for the whole run, where a status-notifier panel shows nothing;
    // so it is asked only once a host is there, or on a desktop with no watcher that may have that tray.
    switch (watcherState()) {
    case WatcherState::withHost:
        return m_desktopAnswer();
    case WatcherState::absent:
        // Without a watcher, only an xcb session may still have the older tray, so anywhere else
        // the answer is false and Qt is not asked.
        return m_olderTrayPossible && m_desktopAnswer();
    case WatcherState::withoutHost:
        break;
    }
    return false;
}

StatusNotifierTrayHost::WatcherState StatusNotifierTrayHost::watcherState() const
{
    // A watcher that is not registered counts as absent, the same as having no bus.
    if (!m_bus.isConnected() || !m_bus.interface()->isServiceRegistered(watcherService)) {
        return WatcherState::absent;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, watcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks for up to one second. A timeout or error reply makes hasHost false, so the state
    // becomes withoutHost.
    const QDBusMessage reply = m_bus.call(get, QDBus::Block, watcherTimeoutMs);
    // The property comes back wrapped in a QDBusVariant, and a reply with no arguments reads as no
    // host.
    const bool hasHost = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                         reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    return hasHost ? WatcherState::withHost : WatcherState::withoutHost;
}
