/*
 * A sleep waits on a Completion that a clock timer resolves, while a stop callback cancels that
 * timer and rejects the completion with CancellationError, so cancellation is seen at once.
 */
#include "Core/Concurrency/Sleep.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"

void checkCancellation(const std::stop_token &token)
{
    if (token.stop_requested()) {
        throw CancellationError();
    }
}

QCoro::Task<void> sleepFor(Clock &clock, Clock::Duration duration, std::stop_token token)
{
    checkCancellation(token);
    Completion<void> done;
    const TimerHandle timer = clock.singleShot(duration, [done] { done.resolve(); });
    const std::stop_callback onStop(token, [done, timer] {
        timer.cancel();
        done.fail(CancellationError());
    });
    co_await done;
}
