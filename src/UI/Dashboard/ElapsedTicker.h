#pragma once

#include "Core/Concurrency/Clock.h"

#include <QObject>
#include <QString>

#include <optional>

// The elapsed time since a start, revalued on each whole second counted from that start. It holds a
// timer only while it follows a start, so a hidden "since" row costs no wake-ups.
class ElapsedTicker : public QObject
{
    Q_OBJECT

public:
    explicit ElapsedTicker(Clock &clock, QObject *parent = nullptr);
    ~ElapsedTicker() override;

    // Follows `start` from now on; none stops the timer and empties the value.
    void follow(std::optional<Clock::WallTime> start);
    bool isTicking() const { return m_start.has_value(); }
    const QString &value() const { return m_value; }

signals:
    void valueChanged();

private:
    void tick();
    void scheduleNext();
    void setValue(QString value);

    Clock &m_clock;
    std::optional<Clock::WallTime> m_start;
    QString m_value;
    TimerHandle m_timer;
};
