/*
 * Tests for Job, Completion, sleepFor and the clocks, run on VirtualClock. advance fires due
 * timers in deadline order, and drain runs queued turns, so timing in the tests is exact. Jobs
 * start their body on a later turn and can be awaited by coroutines that track or runTask turns
 * into Outcomes. cancel reaches the body through the stop_token it is given.
 */
#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Job.h"
#include "Core/Concurrency/Sleep.h"
#include "support/AsyncTest.h"
#include "support/VirtualClock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A distinct ErrorBase type, so that threw<TestFailure> tells a body's own failure apart from a
// CancellationError.
struct TestFailure : ErrorBase
{
    QString description() const override { return QStringLiteral("test failure"); }
};

// Turns a Job into a Task that track and runTask accept; each call is a separate awaiter of the
// same job.
QCoro::Task<int> awaitJob(Job<int> job)
{
    co_return co_await job;
}

} // namespace

TEST(Job, StartsOnTheNextTurnNotInsideTheCaller)
{
    bool ran = false;
    auto job = Job<void>::start([&](std::stop_token) -> QCoro::Task<void> {
        ran = true;
        co_return;
    });
    // start only schedules the body, so nothing has run until the queued turn is drained.
    EXPECT_FALSE(ran);
    VirtualClock::drain();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(job.isFinished());
}

TEST(Job, CancellingASleepingJobThrowsCancellationAtOnce)
{
    VirtualClock clock;
    bool afterSleep = false;
    auto job = Job<void>::start([&](std::stop_token token) -> QCoro::Task<void> {
        co_await sleepFor(clock, 30s, token);
        afterSleep = true;
    });
    auto outcome = track([](Job<void> j) -> QCoro::Task<void> { co_await j; }(job));
    clock.advance(1s);
    EXPECT_FALSE(outcome->done());
    // The sleeping body holds exactly one timer.
    EXPECT_EQ(clock.pendingTimers(), 1u);

    // cancel wakes the sleep at once with CancellationError, without waiting out the remaining 29
    // virtual seconds.
    job.cancel();
    VirtualClock::drain();
    EXPECT_TRUE(job.isCancelled());
    EXPECT_TRUE(outcome->threw<CancellationError>());
    EXPECT_FALSE(afterSleep);
    EXPECT_EQ(clock.pendingTimers(), 0u) << "the cancelled sleep must release its timer";
}

TEST(Job, ThirtySecondSleepCompletesWhenVirtualTimeAdvances)
{
    VirtualClock clock;
    auto job = Job<int>::start([&](std::stop_token token) -> QCoro::Task<int> {
        co_await sleepFor(clock, 30s, token);
        co_return 7;
    });
    auto outcome = track(awaitJob(job));
    // 29 of the 30 seconds have passed, so the sleep is still pending; the next second completes
    // it.
    clock.advance(29s);
    EXPECT_FALSE(outcome->done());
    clock.advance(1s);
    ASSERT_TRUE(outcome->done());
    EXPECT_EQ(outcome->get(), 7);
}

TEST(Job, EveryAwaiterGetsTheValueOrTheException)
{
    VirtualClock clock;
    auto ok = Job<int>::start([&](std::stop_token t) -> QCoro::Task<int> {
        co_await sleepFor(clock, 1s, t);
        co_return 42;
    });
    auto bad = Job<int>::start([&](std::stop_token t) -> QCoro::Task<int> {
        co_await sleepFor(clock, 1s, t);
        throw TestFailure();
    });
    // Two awaiters of each job show that the result is shared, not handed to only one of them.
    std::vector<std::shared_ptr<Outcome<int>>> okAwaiters{track(awaitJob(ok)), track(awaitJob(ok))};
    std::vector<std::shared_ptr<Outcome<int>>> badAwaiters{track(awaitJob(bad)), track(awaitJob(bad))};
    clock.advance(1s);
    for (const auto &o : okAwaiters) {
        EXPECT_EQ(o->get(), 42);
    }
    for (const auto &o : badAwaiters) {
        EXPECT_TRUE(o->threw<TestFailure>());
    }
    // A late awaiter of a finished job gets the same answer.
    EXPECT_TRUE(runTask(awaitJob(bad)).threw<TestFailure>());
    EXPECT_EQ(runTask(awaitJob(ok)).get(), 42);
}

TEST(Job, CancelledBeforeStartStillRunsBodyWhichSeesTheStop)
{
    auto job = Job<void>::start([](std::stop_token token) -> QCoro::Task<void> {
        // cancel runs before the body's first turn, so the token is already stopped here and
        // checkCancellation throws.
        checkCancellation(token);
        co_return;
    });
    job.cancel();
    auto outcome = runTask([](Job<void> j) -> QCoro::Task<void> { co_await j; }(job));
    EXPECT_TRUE(outcome.threw<CancellationError>());
}

TEST(VirtualClockTimers, FireInDeadlineOrderThenInOrderSet)
{
    VirtualClock clock;
    std::vector<int> order;
    clock.singleShot(3s, [&] { order.push_back(3); });
    clock.singleShot(1s, [&] { order.push_back(1); });
    clock.singleShot(2s, [&] { order.push_back(21); });
    clock.singleShot(2s, [&] { order.push_back(22); });
    auto cancelled = clock.singleShot(2s, [&] { order.push_back(99); });
    // A cancelled timer never fires, although it shares the 2s deadline with 21 and 22.
    cancelled.cancel();
    // A timer set by a firing timer that falls inside the same advance fires too.
    clock.singleShot(1500ms, [&] { clock.singleShot(1ms, [&] { order.push_back(15); }); });
    // Within these 2s: 1 fires at 1s; the 1.5s timer sets one due at 1.501s, which fires too; then
    // 21 and 22 fire at 2s in the order they were set. 3 waits for the next advance.
    clock.advance(2s);
    EXPECT_EQ(order, (std::vector<int>{1, 15, 21, 22}));
    clock.advance(1s);
    EXPECT_EQ(order.back(), 3);
}

TEST(VirtualClockTimers, MachineSleepMovesOnlyContinuousTime)
{
    VirtualClock clock;
    const auto mono = clock.monotonicNow();
    const auto cont = clock.continuousNow();
    // The machine sleeps for 60s: continuous time moves by that amount while monotonic time stays
    // where it was.
    clock.sleepMachine(60s);
    EXPECT_EQ(clock.monotonicNow(), mono);
    EXPECT_EQ(clock.continuousNow() - cont, 60s);
}

TEST(Completion, ResumesAwaitersOnALaterTurnAndKeepsTheFirstAnswer)
{
    Completion<int> c;
    auto outcome = track([](Completion<int> c) -> QCoro::Task<int> { co_return co_await c; }(c));
    // The first resolve returns true; the later fail returns false and leaves the value 5 in
    // place.
    EXPECT_TRUE(c.resolve(5));
    EXPECT_FALSE(outcome->done()) << "resolve must not re-enter the awaiter";
    EXPECT_FALSE(c.fail(TestFailure()));
    VirtualClock::drain();
    EXPECT_EQ(outcome->get(), 5);
}

TEST(SystemClock, SleepsForRealAndTellsContinuousTime)
{
    auto &clock = Clock::system();
    const auto start = clock.monotonicNow();
    // Uses the real system clock, so this sleep takes at least 5 ms of wall time.
    auto outcome = runTask(sleepFor(clock, 5ms, {}));
    EXPECT_TRUE(outcome.done());
    EXPECT_GE(clock.monotonicNow() - start, 5ms);
    EXPECT_GT(clock.continuousNow().time_since_epoch().count(), 0);
}
