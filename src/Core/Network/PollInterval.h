#pragma once

#include "Core/Concurrency/Clock.h"

#include <cmath>

// A pause given in seconds as whole nanoseconds. Negative and NaN count as 0; anything past about
// 30 years (infinity included) is cut there, so that the conversion cannot overflow.
inline Clock::Duration pollInterval(double seconds)
{
    constexpr double longest = 1e9;
    if (!(seconds > 0)) {
        return Clock::Duration::zero();
    }
    return Clock::Duration(static_cast<Clock::Duration::rep>(std::min(seconds, longest) * 1e9));
}
