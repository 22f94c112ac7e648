#pragma once

#include "Core/Concurrency/Clock.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

class QDBusPendingCall;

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
// whenever the watcher comes or goes or a host registers with it or leaves, and asked again, ever more
// patiently, while the watcher leaves the question unanswered (a panel busy at login).
class StatusNotifierTrayHost final : public TrayHost
{
    Q_OBJECT

public:
    // How long the watcher has for the first answer. An unanswered question is asked again after a pause;
    // each pause, and each wait for an answer after one timed out, is `growth` times the one before, up
    // to `longestWait`.
    static constexpr std::chrono::milliseconds answerTimeout{1000};
    static constexpr std::chrono::milliseconds firstRetryPause{500};
    static constexpr int growth = 2;
    static constexpr std::chrono::seconds longestWait{30};
    // How long a desktop that may have the older X11 tray is given for a watcher to appear before Qt is
    // asked, as Qt then keeps to that tray for the whole run.
    static constexpr std::chrono::seconds olderTrayGrace{10};

    // Qt's own answer (QSystemTrayIcon's), and whether the older X11 tray can exist (the xcb platform).
    explicit StatusNotifierTrayHost(QObject *parent = nullptr);
    StatusNotifierTrayHost(QDBusConnection bus, std::function<bool()> desktopAnswer, bool olderTrayPossible,
                           Clock &clock, QObject *parent = nullptr);
    ~StatusNotifierTrayHost() override;

    bool isAvailable() const override { return m_available; }

    // Qt's answer calls the watcher synchronously on this thread, which a slow watcher blocks for seconds:
    // it is asked only after this, and at most once.
    void allowDesktopAnswer();

private slots:
    void recheck();

private:
    enum class WatcherState { unanswered, absent, withoutHost, withHost };

    void read(const QDBusPendingCall &call);
    void askAgainLater();
    void settle(WatcherState state);
    void update();
    bool trayPossible() const;

    QDBusConnection m_bus;
    std::function<bool()> m_desktopAnswer;
    bool m_olderTrayPossible;
    Clock &m_clock;
    WatcherState m_watcher = WatcherState::unanswered;
    bool m_graceOver = false;
    bool m_desktopAnswerAllowed = false;
    std::optional<bool> m_desktopSaid;
    bool m_available = false;
    int m_checks = 0;
    // Questions in a row the watcher left unanswered.
    int m_unanswered = 0;
    TimerHandle m_retry;
    TimerHandle m_grace;
};
