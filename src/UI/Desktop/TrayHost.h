#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>

// Whether the desktop has a tray to show the client's item in. Trays come and go: a panel started with
// the session may register after a client started by its login entry, and a panel may restart.
class TrayHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;

signals:
    void availabilityChanged();
};

// The desktop's tray, followed through the status-notifier watcher on the session bus: checked again
// whenever the watcher comes or goes or a host registers with it or leaves.
class StatusNotifierTrayHost final : public TrayHost
{
    Q_OBJECT

public:
    // Qt's own answer (QSystemTrayIcon's), and whether the older X11 tray can exist (the xcb platform).
    explicit StatusNotifierTrayHost(QObject *parent = nullptr);
    StatusNotifierTrayHost(QDBusConnection bus, std::function<bool()> desktopAnswer, bool olderTrayPossible,
                           QObject *parent = nullptr);

    bool isAvailable() const override { return m_available; }

private slots:
    void recheck();

private:
    enum class WatcherState { absent, withoutHost, withHost };

    void settle(WatcherState state);

    QDBusConnection m_bus;
    std::function<bool()> m_desktopAnswer;
    bool m_olderTrayPossible;
    bool m_available = false;
    int m_checks = 0;
};
