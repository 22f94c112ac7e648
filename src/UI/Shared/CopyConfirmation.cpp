/*
 * Turns a copy button's confirmation on and schedules its reset through the injected clock,
 * emitting changed only when the flag actually flips.
 */
#include "UI/Shared/CopyConfirmation.h"

#include <QPointer>

CopyConfirmation::CopyConfirmation(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

void CopyConfirmation::confirm()
{
    set(true);
    QPointer<CopyConfirmation> self(this);
    m_clock.singleShot(resetDelay, [self] {
        if (self) {
            self->set(false);
        }
    });
}

void CopyConfirmation::set(bool on)
{
    if (m_on != on) {
        m_on = on;
        emit changed();
    }
}
