#include "App/Demo/DemoTraffic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The integral of mean + swing * sin(2 pi t / period) from 0 to t; with swing below mean, the rate never
// turns negative, so the total never falls.
double bytes(double mean, double swing, double period, double t)
{
    const double omega = 2 * std::numbers::pi / period;
    return mean * t + swing / omega * (1.0 - std::cos(omega * t));
}

} // namespace

namespace DemoTraffic {

Totals after(double seconds)
{
    const double t = std::max(0.0, seconds);
    return Totals{static_cast<qint64>(bytes(48'000, 30'000, 23, t)),
                  static_cast<qint64>(bytes(1'150'000, 800'000, 17, t))};
}

} // namespace DemoTraffic
