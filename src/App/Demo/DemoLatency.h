#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Network/PingService.h"

#include <QString>

#include <map>

// The latency prober's simulation for the demo (and the tests' and screenshots' fakes): no packet is sent
// and no name is looked up. Each host gets a believable latency that drifts slowly over minutes with a
// little jitter; a flaky host fails one batch in four, half a minute at a time. A probe takes as long as
// the latency it reports, so batches finish in the order a real network would give.
class DemoLatency
{
public:
    struct Profile
    {
        double latencyMs = 0;
        bool flaky = false;
    };

    // Hosts not in profiles get a steady one of 20 to 220 ms derived from their name.
    explicit DemoLatency(std::map<QString, Profile> profiles = {});

    // The sample a probe of host would give at that moment of the wall clock.
    PingService::Sample sampleAt(const QString &host, Clock::WallTime at) const;
    // A prober over sampleAt(); it holds its own copy of the profiles.
    PingService::Prober prober() const;

private:
    Profile profile(const QString &host) const;

    std::map<QString, Profile> m_profiles;
};
