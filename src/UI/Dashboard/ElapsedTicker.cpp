/*
 * Keeps an elapsed-time text current, with one single-shot timer per whole second counted from the
 * start. follow sets or clears the start, setPaused stops or resumes the timer, and tick formats
 * the value and schedules the next tick while not paused.
 */
#include "UI/Dashboard/ElapsedTicker.h"

#include "UI/Shared/Formatting.h"

using namespace std::chrono_literals;

ElapsedTicker::ElapsedTicker(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) {}

ElapsedTicker::~ElapsedTicker()
{
    // The pending callback captures this, so it is cancelled before the object goes away.
    m_timer.cancel();
}

void ElapsedTicker::follow(std::optional<Clock::WallTime> start)
{
    if (start == m_start) {
        return;
    }
    m_timer.cancel();
    m_start = start;
    if (!m_start) {
        setValue({});
        return;
    }
    tick();
}

void ElapsedTicker::setPaused(bool paused)
{
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    m_timer.cancel();
    if (!m_paused && m_start) {
        tick();
    }
}

void ElapsedTicker::tick()
{
    setValue(Formatting::elapsed(*m_start, m_clock.wallNow()));
    if (!m_paused) {
        scheduleNext();
    }
}

void ElapsedTicker::scheduleNext()
{
    // The next whole second after the start; a start still ahead shows 0:00 until a second past it.
    const Clock::Duration since = m_clock.wallNow() - *m_start;
    // For a start at 10:00:00.4 and now 10:00:03.9, since is 3.5 s and floors to 3, so next is the
    // start plus 4 s, 10:00:04.4, half a second away.
    const auto wholeSeconds = since < 0s ? 0 : std::chrono::floor<std::chrono::seconds>(since).count();
    const Clock::WallTime next = *m_start + std::chrono::seconds(wholeSeconds + 1);
    m_timer = m_clock.singleShot(next - m_clock.wallNow(), [this] { tick(); });
}

void ElapsedTicker::setValue(QString value)
{
    if (value != m_value) {
        m_value = std::move(value);
        emit valueChanged();
    }
}
