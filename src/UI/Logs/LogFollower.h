#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Logs/LogLine.h"

#include <QList>
#include <QUuid>

#include <chrono>
#include <optional>

// When the log view moves to its newest line, and whether it animates there. It follows the newest line's
// identifier, not the number of lines: once the store is full a flush keeps the number the same.
class LogFollower
{
public:
    // A scroll after a longer quiet spell animates; within it the view jumps, so that a burst of lines
    // does not queue animations.
    static constexpr std::chrono::milliseconds animationGap{750};

    enum class Scroll { stay, animate, jump };

    // lines: what the view shows when it opens; it does not scroll to them by itself.
    explicit LogFollower(const QList<LogLine> &lines = {});

    // The store published lines at now (monotonic time).
    Scroll linesChanged(const QList<LogLine> &lines, Clock::MonotonicTime now);

private:
    QUuid m_newest;
    // When the view last scrolled to the newest line; none since it opened.
    std::optional<Clock::MonotonicTime> m_lastAutoScroll;
};
