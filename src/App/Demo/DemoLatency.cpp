/*
 * Simulates what a latency probe would measure, without touching the network. profile() gives a
 * host its base latency, either the one it was given or one derived from a stable hash of its
 * name. sampleAt() shapes that base with two sine waves, phased by the same hash, and marks a
 * flaky host failed in some half-minute slots. prober() wraps sampleAt() in a lambda that sleeps
 * on the caller's clock for the reported time through simulatedProbe().
 */
#include "App/Demo/DemoLatency.h"

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Sleep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// FNV-1a: the same figure for the same name in every run, unlike qHash.
std::uint32_t stableHash(const QString &text)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
    }
    return hash;
}

double secondsOf(Clock::WallTime at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

QCoro::Task<PingService::Sample> simulatedProbe(PingService::Sample sample, Clock::Duration timeout,
                                                Clock &clock, std::stop_token token)
{
    // A failure shows as the time-out a silent server gives.
    const Clock::Duration wait = sample.ok ? std::min(sample.latency, timeout) : timeout;
    try {
        auto pause = sleepFor(clock, wait, token);
        co_await pause;
    } catch (const CancellationError &) {
        co_return PingService::Sample{Clock::Duration::zero(), clock.wallNow(), false};
    }
    // The reported latency is the time actually waited, so a sample over the limit reports the
    // timeout itself.
    sample.latency = wait;
    sample.measuredAt = clock.wallNow();
    co_return sample;
}

} // namespace

DemoLatency::DemoLatency(std::map<QString, Profile> profiles) : m_profiles(std::move(profiles)) {}

DemoLatency::Profile DemoLatency::profile(const QString &host) const
{
    if (const auto found = m_profiles.find(host); found != m_profiles.end()) {
        return found->second;
    }
    // hash % 201 ranges over 0 to 200; a hash of 1000 gives 1000 - 4 * 201 = 196, so 216 ms, and
    // the host is never flaky.
    return Profile{20.0 + double(stableHash(host) % 201), false};
}

PingService::Sample DemoLatency::sampleAt(const QString &host, Clock::WallTime at) const
{
    const Profile shape = profile(host);
    const std::uint32_t hash = stableHash(host);
    // The phase ranges over 0 to 6.27 radians, just under a full turn, so different hosts do not
    // swing in step.
    const double phase = double(hash % 628) / 100.0;
    // The result depends only on the host and the moment, so two calls for the same instant agree.
    const double t = secondsOf(at);
    constexpr double twoPi = 2 * std::numbers::pi;
    // A swing of about a seventh over five minutes, and a little jitter over a quarter of a minute.
    const double ms = shape.latencyMs * (1.0 + 0.15 * std::sin(twoPi * t / 300.0 + phase) +
                                         0.04 * std::sin(twoPi * t / 13.0 + 2 * phase));
    // slot counts 30-second windows of the wall clock; adding the hash staggers which windows fail
    // per host. With a hash of 5, slot 3 gives 8 % 4 == 0 and fails, while slot 4 gives 9 and
    // succeeds.
    const auto slot = static_cast<std::int64_t>(std::floor(t / 30.0));
    const bool fails = shape.flaky && (slot + hash) % 4 == 0;
    PingService::Sample sample;
    sample.latency =
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double, std::milli>(ms));
    sample.measuredAt = at;
    sample.ok = !fails;
    return sample;
}

PingService::Prober DemoLatency::prober() const
{
    // The capture copies the whole object, so the prober stays usable after this DemoLatency is
    // gone.
    return [latency = *this](QString host, int port, Clock::Duration timeout, Clock &clock,
                             std::stop_token token) {
        PingService::Sample sample = latency.sampleAt(host, clock.wallNow());
        // As a real connection to such a port would.
        sample.ok = sample.ok && port >= 1 && port <= 65535;
        return simulatedProbe(sample, timeout, clock, std::move(token));
    };
}
