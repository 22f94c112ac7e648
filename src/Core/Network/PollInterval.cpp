#include "Core/Network/PollInterval.h"

#include "Core/Concurrency/Sleep.h"

namespace {

QCoro::Task<void> pollLoop(PollTick tick, Clock::Duration interval, Clock *clock, std::stop_token token)
{
    while (!token.stop_requested()) {
        if (auto task = tick(token)) {
            co_await std::move(*task);
        }
        try {
            co_await sleepFor(*clock, interval, token);
        } catch (const CancellationError &) {
            // The loop test ends the loop.
        }
    }
}

} // namespace

Job<void> startPolling(double interval, Clock &clock, PollTick tick)
{
    return Job<void>::start(
        [tick = std::move(tick), pause = pollInterval(interval), clock = &clock](std::stop_token token) {
            return pollLoop(tick, pause, clock, std::move(token));
        });
}
