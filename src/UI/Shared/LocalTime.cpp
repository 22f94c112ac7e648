/*
 * Writes a time point with the caller's pattern on the local clock.
 */
#include "UI/Shared/LocalTime.h"

#include <QDateTime>

QString formatLocalTime(std::chrono::system_clock::time_point time, const QString &pattern)
{
    // Flooring keeps times before the epoch from rounding up: -1.5 ms becomes -2 ms.
    const auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::LocalTime).toString(pattern);
}
