#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A clock that keeps counting while the machine sleeps (CLOCK_BOOTTIME).
struct ContinuousClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ContinuousClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept;
};

// Cancels a pending single-shot timer; cancelling a fired or cancelled timer does nothing.
class TimerHandle
{
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> cancel)
        : m_cancel(std::make_shared<std::function<void()>>(std::move(cancel)))
    {}
    void cancel() const
    {
        if (m_cancel && *m_cancel) {
            auto fn = std::move(*m_cancel);
            *m_cancel = nullptr;
            fn();
        }
    }

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

// Every time source and timer that a service uses, injectable so that tests run on virtual time.
class Clock
{
public:
    using Duration = std::chrono::nanoseconds;
    using WallTime = std::chrono::system_clock::time_point;
    using MonotonicTime = std::chrono::steady_clock::time_point;
    using ContinuousTime = ContinuousClock::time_point;

    virtual ~Clock() = default;

    // Time for dates shown or sent.
    virtual WallTime wallNow() const = 0;
    // Durations; stops while the machine sleeps.
    virtual MonotonicTime monotonicNow() const = 0;
    // Durations that count through sleep.
    virtual ContinuousTime continuousNow() const = 0;

    // Calls fn once on the main thread after delay, unless cancelled first.
    virtual TimerHandle singleShot(Duration delay, std::function<void()> fn) = 0;

    // The process's real clock.
    static Clock &system();
};
