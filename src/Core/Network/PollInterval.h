#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"

#include <QCoro/QCoroTask>

#include <cmath>
#include <functional>
#include <optional>
#include <stop_token>

// A pause given in seconds as whole nanoseconds. Negative and NaN count as 0; anything past about
// 30 years (infinity included) is cut there, so that the conversion cannot overflow.
inline Clock::Duration pollInterval(double seconds)
{
    constexpr double longest = 1e9;
    if (!(seconds > 0)) {
        return Clock::Duration::zero();
    }
    return Clock::Duration(static_cast<Clock::Duration::rep>(std::min(seconds, longest) * 1e9));
}

// One round of a poller; nothing when there is nothing to do this round.
using PollTick = std::function<std::optional<QCoro::Task<void>>(std::stop_token)>;
// A wall time whose whole intervals the ticks should fall on, asked after each tick; nothing: none.
using PollPhase = std::function<std::optional<Clock::WallTime>()>;

// The pause after a tick that ended at `now` when ticks fall on whole intervals counted from `phase`:
// until the latest such instant no later than a full interval after now. Never more than the interval
// (a tick is never put off) and more than zero; a tick shorter than the interval leaves the next one a
// whole interval after its own start.
Clock::Duration phasedPause(Clock::WallTime phase, Clock::Duration interval, Clock::WallTime now);

// The loop of every poller, started on the next turn: a tick at once, then another interval seconds
// (see pollInterval) after each tick has ended, or less to fall on the phase when one is given, until
// the job is cancelled.
Job<void> startPolling(double interval, Clock &clock, PollTick tick, PollPhase phase = {});
