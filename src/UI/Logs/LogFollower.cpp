/*
 * Decides at each store update whether the log view scrolls, by comparing the newest line's id
 * with the last one seen and timing the gap since the last scroll.
 */
#include "UI/Logs/LogFollower.h"

LogFollower::LogFollower(const QList<LogLine> &lines)
{
    if (!lines.isEmpty()) {
        m_newest = lines.last().id;
    }
}

LogFollower::Scroll LogFollower::linesChanged(const QList<LogLine> &lines, Clock::MonotonicTime now)
{
    if (lines.isEmpty() || lines.last().id == m_newest) {
        return Scroll::stay;
    }
    m_newest = lines.last().id;
    // Scrolls at 0 ms and 500 ms: the second jumps; one more at 1500 ms animates, since 1000 ms
    // exceeds 750.
    const bool animate = !m_lastAutoScroll || now - *m_lastAutoScroll > animationGap;
    m_lastAutoScroll = now;
    return animate ? Scroll::animate : Scroll::jump;
}
