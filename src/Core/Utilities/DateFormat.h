#pragma once

#include <QString>

#include <chrono>
#include <optional>

using WallTime = std::chrono::system_clock::time_point;
// A date the service sends. The system clock's nanoseconds span only the years 1678 to 2262; microseconds
// hold every year from 0001 to 9999 ("9999-12-31T23:59:59Z" is a common "never expires").
using ServiceTime = std::chrono::sys_time<std::chrono::microseconds>;

// Internet date-time (RFC 3339) as the service sends it: "2025-01-31T08:15:02Z",
// "2025-01-31T08:15:02.347Z" or with a numeric offset such as "+08:00". A fraction may have any length;
// digits beyond microseconds are dropped. Anything else, including dates without a time or an offset
// and anything after the offset, gives nullopt.
std::optional<ServiceTime> parseRfc3339(const QString &text);

// "2025-01-31T08:15:02.347Z": UTC with milliseconds.
QString formatRfc3339Milliseconds(WallTime time);
// "2025-01-31T08:15:02Z": UTC, whole seconds.
QString formatRfc3339(WallTime time);
