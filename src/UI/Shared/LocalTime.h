#pragma once

#include <QString>

#include <chrono>

// A point in time written with a fixed QDateTime pattern on the local clock (the system's time zone),
// to the millisecond.
QString formatLocalTime(std::chrono::system_clock::time_point time, const QString &pattern);
