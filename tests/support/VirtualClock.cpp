/*
 * Keeps the virtual clock's timers in a map ordered by deadline and then by a sequence number.
 * advance fires due timers one at a time, draining posted Qt events before, between and after
 * them.
 */
#include "support/VirtualClock.h"

#include "Core/Concurrency/PostToMain.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

TimerHandle VirtualClock::singleShot(Duration delay, std::function<void()> fn)
{
    // A negative delay counts as zero; the growing sequence number keeps keys unique, so two
    // timers due at the same time fire in the order they were set.
    const Key key{m_elapsed + std::max(delay, Duration::zero()), m_sequence++};
    m_timers.emplace(key, std::move(fn));
    return TimerHandle([this, key] { m_timers.erase(key); });
}

void VirtualClock::drain()
{
    // Posted events may post more; run until a pass finds nothing left.
    for (int i = 0; i < 10000; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
            QCoreApplication::sendPostedEvents();
            if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents)) {
                return;
            }
        }
    }
}

void VirtualClock::advance(Duration d)
{
    const Duration target = m_elapsed + d;
    drain();
    while (!m_timers.empty() && m_timers.begin()->first.first <= target) {
        // The node is extracted before its callback runs, so the callback can set or cancel timers
        // without touching an entry the loop still holds.
        auto node = m_timers.extract(m_timers.begin());
        m_elapsed = node.key().first;
        runGuarded("virtual timer", node.mapped());
        drain();
    }
    m_elapsed = target;
    drain();
}
