/*
 * Evaluates the spring's closed-form step response and finds its settling time by sampling
 * position() every 0.5 ms from 0 to 10 s.
 */
#include "UI/Style/DampedSpring.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double tolerance = 0.001;
// A step fine enough to catch the last overshoot of any spring the design uses.
constexpr double sampleStep = 0.0005;
constexpr double longestSettling = 10.0;

} // namespace

double DampedSpring::position(double seconds) const
{
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    const double decay = std::exp(-zeta * omega * seconds);
    // Damping of one or more takes the critically damped form, which never oscillates; the formula
    // below would need the square root of a negative number.
    if (zeta >= 1) {
        return 1 - decay * (1 + omega * seconds);
    }
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

std::chrono::milliseconds DampedSpring::settlingTime() const
{
    double lastOutside = 0;
    for (double t = 0; t <= longestSettling; t += sampleStep) {
        if (std::abs(1 - position(t)) > tolerance) {
            lastOutside = t;
        }
    }
    // One step past the last sample outside the band, rounded up: a last miss at 0.4 s gives
    // ceil(400.5) = 401 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil((lastOutside + sampleStep) * 1000)));
}
