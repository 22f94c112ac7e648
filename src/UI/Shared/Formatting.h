#pragma once

#include "Core/Utilities/DateFormat.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <chrono>

// The number, duration and date texts every screen shows.
namespace Formatting {

// A byte count in binary units (powers of 1024), as the platform's byte-count formatter writes it:
//   0 is "Zero KB", 1 is "1 byte", 2 to 1023 are "N bytes";
//   from 1024 on the largest unit the amount reaches: KB with no decimals, MB with at most one, GB, TB,
//   PB and EB with at most two; rounded half up, trailing zeros dropped ("1.5 MB", "2 GB");
//   an amount that rounds to 1024 of a unit is written in the next one ("1 MB", never "1,024 KB");
//   thousands grouped with ",", decimal point ".", whatever the locale; a negative count is the text of
//   its magnitude after "-".
// Exact over the whole 64-bit range. Screens that show it in lower case lower-case the whole text.
QString byteCount(qint64 bytes);
QString unsignedByteCount(quint64 bytes);
// For amounts and counts that cannot be negative: a negative value from a service reads as 0.
constexpr qint64 nonNegative(qint64 value)
{
    return value < 0 ? 0 : value;
}

// Whole seconds from `from` to `to`, truncated, a negative span counting as 0: "%d:%02d" under an hour
// ("0:07", "59:59"), "%d:%02d:%02d" from an hour on ("1:00:00", "25:03:07"), hours unbounded.
QString elapsed(WallTime from, WallTime to);

// Milliseconds rounded to the nearest whole number, halves away from zero (23.5 ms is 24).
qint64 roundedMilliseconds(std::chrono::nanoseconds latency);
// "24 ms", the same in every language.
QString latency(std::chrono::nanoseconds latency);

// The medium date without a time. Qt has no medium format of its own: "MMM d, yyyy" ("Dec 12, 2026")
// for an English locale, "yyyy年M月d日" for a Chinese one, and for any other locale its long form
// without the weekday and with abbreviated month names (German "12. Dez. 2026").
QString mediumDate(const QDate &date, const QLocale &locale = QLocale::system());
// The same for the calendar day of `time` in `zone` (local time unless a test gives another). Takes the
// service's time type, which reaches year 9999 where a nanosecond wall time overflows.
QString mediumDate(ServiceTime time, const QLocale &locale = QLocale::system(),
                   const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace Formatting
