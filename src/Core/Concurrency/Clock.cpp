/*
 * Supplies the real clock: wall, steady and boot-time readings, plus single-shot timers that live
 * on the main thread's event loop. A timer's slot and its cancel handle share an atomic flag, so a
 * cancel from any thread suppresses the callback even when the timeout is already queued.
 */
#include "Core/Concurrency/Clock.h"

#include "Core/Concurrency/PostToMain.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <ctime>

ContinuousClock::time_point ContinuousClock::now() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

namespace {

class SystemClock final : public Clock
{
public:
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
    ContinuousTime continuousNow() const override { return ContinuousClock::now(); }

    TimerHandle singleShot(Duration delay, std::function<void()> fn) override
    {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto *timer = new QTimer();
        timer->moveToThread(QCoreApplication::instance()->thread());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, cancelled, fn = std::move(fn)] {
            timer->deleteLater();
            if (!cancelled->load()) {
                runGuarded("timer", fn);
            }
        });
        // Negative delays become zero, and rounding up means a timer never fires early: 1.2 ms
        // waits 2 ms.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, Duration::zero()));
        // start must run on the timer's own thread, so it is called directly there and otherwise
        // queued to it.
        QMetaObject::invokeMethod(
            timer, [timer, ms] { timer->start(ms); },
            timer->thread() == QThread::currentThread() ? Qt::DirectConnection : Qt::QueuedConnection);
        QPointer<QTimer> guard(timer);
        // Because it holds a QPointer, a cancel after the timer fired and deleted itself finds
        // nothing to stop.
        return TimerHandle([guard, cancelled] {
            cancelled->store(true);
            postToMain([guard] {
                if (guard) {
                    guard->stop();
                    guard->deleteLater();
                }
            });
        });
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
