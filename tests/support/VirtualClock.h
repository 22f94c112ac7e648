#pragma once

#include "Core/Concurrency/Clock.h"

#include <cstdint>
#include <map>
#include <utility>

// Virtual time for tests: nothing moves until the test calls advance(), which fires due timers in
// deadline order (ties in the order they were set) and lets the woken code run between them.
class VirtualClock final : public Clock
{
public:
    WallTime wallNow() const override { return m_wallOrigin + m_elapsed; }
    MonotonicTime monotonicNow() const override { return MonotonicTime(m_elapsed); }
    ContinuousTime continuousNow() const override { return ContinuousTime(m_elapsed + m_sleptThrough); }

    TimerHandle singleShot(Duration delay, std::function<void()> fn) override;

    // Moves time forward by d, firing every timer that falls due on the way.
    void advance(Duration d);
    // Runs posted events without moving time.
    static void drain();
    // The machine slept for d: continuous time moves, monotonic time and timers do not.
    void sleepMachine(Duration d) { m_sleptThrough += d; }
    void setWallOrigin(WallTime origin) { m_wallOrigin = origin; }
    std::size_t pendingTimers() const { return m_timers.size(); }

private:
    using Key = std::pair<Duration, std::uint64_t>;
    std::map<Key, std::function<void()>> m_timers;
    std::uint64_t m_sequence = 0;
    Duration m_elapsed{0};
    Duration m_sleptThrough{0};
    WallTime m_wallOrigin = WallTime(std::chrono::seconds(1'800'000'000));
};
