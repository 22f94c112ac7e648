#pragma once

#include "Core/Network/PingService.h"

#include <chrono>

// A prober's sample of the given latency, which may have fractions of a millisecond.
inline PingService::Sample measuredSample(double milliseconds, bool ok = true)
{
    PingService::Sample sample;
    sample.latency =
        std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double, std::milli>(milliseconds));
    sample.ok = ok;
    return sample;
}
