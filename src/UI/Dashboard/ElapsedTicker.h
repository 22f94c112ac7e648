#pragma once

#include "Core/Concurrency/Clock.h"

#include <QObject>
#include <QString>

#include <optional>

// The elapsed time since a start, revalued on each whole second counted from that start. It holds a
// timer only while it follows a start and is not paused, so a hidden "since" row costs no wake-ups.
class ElapsedTicker : public QObject
{
    Q_OBJECT

public:
    explicit ElapsedTicker(Clock &clock, QObject *parent = nullptr);
    ~ElapsedTicker() override;

    // Follows `start` from now on; none stops the timer and empties the value.
    void follow(std::optional<Clock::WallTime> start);
    bool isTicking() const { return m_start.has_value(); }
    // While paused (nobody sees the value) it holds no timer; resuming revalues at once.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    const QString &value() const { return m_value; }

signals:
    void valueChanged();

private:
    void tick();
    void scheduleNext();
    void setValue(QString value);

    Clock &m_clock;
    std::optional<Clock::WallTime> m_start;
    bool m_paused = false;
    QString m_value;
    TimerHandle m_timer;
};
