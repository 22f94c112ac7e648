#pragma once

#include <QString>

#include <chrono>
#include <optional>

using WallTime = std::chrono::system_clock::time_point;

// Internet date-time (RFC 3339) as the service sends it: "2025-01-31T08:15:02Z",
// "2025-01-31T08:15:02.347Z" or with a numeric offset such as "+08:00". Anything else,
// including dates without a time or an offset, gives nullopt.
std::optional<WallTime> parseRfc3339(const QString &text);

// "2025-01-31T08:15:02.347Z": UTC with milliseconds.
QString formatRfc3339Milliseconds(WallTime time);
// "2025-01-31T08:15:02Z": UTC, whole seconds.
QString formatRfc3339(WallTime time);
