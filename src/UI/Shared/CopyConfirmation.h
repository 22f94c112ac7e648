#pragma once

#include "Core/Concurrency/Clock.h"

#include <QObject>

#include <chrono>

// The "copied" state of a copy button. Each copy turns it on and schedules its own reset; no reset is
// cancelled, so the first one due ends the confirmation, even one that a later copy renewed.
class CopyConfirmation : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds resetDelay{1500};

    explicit CopyConfirmation(Clock &clock, QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void confirm();

signals:
    void changed();

private:
    void set(bool on);

    Clock &m_clock;
    bool m_on = false;
};
