#pragma once

#include <QtGlobal>

// The byte counters a busy tunnel would show: rates that rise and fall over a quarter of a minute or so
// around a steady browsing load, never below zero, so the totals only grow.
namespace DemoTraffic {

struct Totals
{
    qint64 upload = 0;
    qint64 download = 0;
    bool operator==(const Totals &) const = default;
};

// The totals after that many seconds of connection (0 at the start).
Totals after(double seconds);

} // namespace DemoTraffic
