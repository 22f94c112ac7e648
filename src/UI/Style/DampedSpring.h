#pragma once

#include <chrono>

// A spring given as a response (its undamped period, seconds) and a damping fraction below one, run
// from 0 towards 1 as a mass on a spring: the motion the design's springs describe.
struct DampedSpring
{
    double response = 0;
    double dampingFraction = 0;

    // Position at time t seconds after release; 0 at t = 0, tending to 1.
    double position(double seconds) const;
    // The first time after which the position stays within 0.1 % of its end.
    std::chrono::milliseconds settlingTime() const;

    bool operator==(const DampedSpring &) const = default;
};
