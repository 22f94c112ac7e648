#include "Core/Network/PollInterval.h"

#include "Core/Concurrency/Sleep.h"

namespace {

QCoro::Task<void> pollLoop(PollTick tick, Clock::Duration interval, Clock *clock, PollPhase phase,
                           std::stop_token token)
{
    while (!token.stop_requested()) {
        if (auto task = tick(token)) {
            co_await std::move(*task);
        }
        // A stopped loop's owner may be gone: its phase is not asked.
        const std::optional<Clock::WallTime> anchor =
            phase && !token.stop_requested() ? phase() : std::nullopt;
        const Clock::Duration pause = anchor && interval > Clock::Duration::zero()
                                          ? phasedPause(*anchor, interval, clock->wallNow())
                                          : interval;
        try {
            co_await sleepFor(*clock, pause, token);
        } catch (const CancellationError &) {
            // The loop test ends the loop.
        }
    }
}

} // namespace

Clock::Duration phasedPause(Clock::WallTime phase, Clock::Duration interval, Clock::WallTime now)
{
    const Clock::Duration fromPhase = now + interval - phase;
    // Floor division, so that a phase still ahead counts back the same way.
    auto whole = fromPhase / interval;
    if (fromPhase % interval < Clock::Duration::zero()) {
        --whole;
    }
    return phase + whole * interval - now;
}

Job<void> startPolling(double interval, Clock &clock, PollTick tick, PollPhase phase)
{
    return Job<void>::start([tick = std::move(tick), pause = pollInterval(interval), clock = &clock,
                             phase = std::move(phase)](std::stop_token token) {
        return pollLoop(tick, pause, clock, phase, std::move(token));
    });
}
