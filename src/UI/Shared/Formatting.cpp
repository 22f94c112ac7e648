/*
 * Formats byte counts, elapsed times, latencies and medium dates for display. Byte counts step by
 * 1024 with a fixed number of decimals per unit and round an exact half to even. They are computed
 * in 128-bit integers so scaling cannot overflow, and the unit moves up once if rounding reaches
 * the next one.
 */
#include "UI/Shared/Formatting.h"

#include <QDateTime>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace Formatting {

namespace {

// Wide enough for any 64-bit count scaled by 100.
__extension__ using Wide = unsigned __int128;

struct Unit
{
    const char *name;
    int decimals;
};

// Unit i divides by 1024^(i+1); KB shows no decimals, MB one, and larger units two.
constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

QString grouped(quint64 value)
{
    QString digits = QString::number(value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return digits;
}

// `scaled` is the amount in units of 10^-decimals; trailing zeros of the fraction are dropped.
QString decimalText(quint64 scaled, int decimals)
{
    quint64 power = 1;
    for (int i = 0; i < decimals; ++i) {
        power *= 10;
    }
    QString text = grouped(scaled / power);
    // Example: scaled 150 with 2 decimals gives 1 and fraction "50", trimmed to "5", so "1.5"; a
    // scaled 100 gives just "1".
    QString fraction = QString::number(scaled % power).rightJustified(decimals, u'0');
    while (fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    return fraction.isEmpty() ? text : text + u'.' + fraction;
}

// Rounded to the unit's decimals, an exact half to the even neighbour, as the platform's formatter does.
quint64 scaledAmount(quint64 bytes, std::size_t unitIndex)
{
    const Wide divisor = Wide(1) << (10 * (unitIndex + 1));
    Wide power = 1;
    for (int i = 0; i < units[unitIndex].decimals; ++i) {
        power *= 10;
    }
    const Wide amount = Wide(bytes) * power;
    const Wide quotient = amount / divisor;
    const Wide twiceRest = 2 * (amount % divisor);
    // Example: 1536 bytes in KB gives quotient 1, and twiceRest 1024 equals the divisor; the
    // quotient is odd, so the result rounds up to 2 KB.
    const bool up = twiceRest > divisor || (twiceRest == divisor && quotient % 2 == 1);
    return quint64(quotient + (up ? 1 : 0));
}

quint64 unitLimit(std::size_t unitIndex)
{
    quint64 limit = 1024;
    for (int i = 0; i < units[unitIndex].decimals; ++i) {
        limit *= 10;
    }
    return limit;
}

} // namespace

QString unsignedByteCount(quint64 bytes)
{
    if (bytes == 0) {
        return u"Zero KB"_s;
    }
    if (bytes == 1) {
        return u"1 byte"_s;
    }
    if (bytes < 1024) {
        return grouped(bytes) + u" bytes"_s;
    }
    std::size_t unit = 0;
    // Picks the largest unit whose next step still fits; 5,000,000 bytes has bits at 2^20 but none
    // at 2^30, so MB.
    while (unit + 1 < units.size() && (bytes >> (10 * (unit + 2))) != 0) {
        ++unit;
    }
    quint64 scaled = scaledAmount(bytes, unit);
    // Example: 1,048,575 bytes rounds to 1024 KB, which reaches the limit, so it is shown as 1 MB
    // instead.
    if (scaled >= unitLimit(unit) && unit + 1 < units.size()) {
        ++unit;
        scaled = scaledAmount(bytes, unit);
    }
    return decimalText(scaled, units[unit].decimals) + u' ' + QLatin1String(units[unit].name);
}

QString byteCount(qint64 bytes)
{
    if (bytes >= 0) {
        return unsignedByteCount(quint64(bytes));
    }
    // Negating in unsigned arithmetic keeps the smallest value exact.
    return u'-' + unsignedByteCount(0 - quint64(bytes));
}

QString elapsed(WallTime from, WallTime to)
{
    // Subtracting in unsigned arithmetic cannot overflow, whatever the two times are.
    const quint64 span =
        to > from ? quint64(to.time_since_epoch().count()) - quint64(from.time_since_epoch().count()) : 0;
    const quint64 perSecond =
        quint64(std::chrono::duration_cast<WallTime::duration>(std::chrono::seconds(1)).count());
    const quint64 seconds = span / perSecond;
    const quint64 hours = seconds / 3600;
    // Example: 3725 seconds gives 1:02:05; under an hour, 125 seconds gives 2:05.
    const quint64 minutes = seconds / 60 % 60;
    const quint64 rest = seconds % 60;
    if (hours == 0) {
        return QString::asprintf("%llu:%02llu", minutes, rest);
    }
    return QString::asprintf("%llu:%02llu:%02llu", hours, minutes, rest);
}

qint64 roundedMilliseconds(std::chrono::nanoseconds latency)
{
    constexpr qint64 perMillisecond = 1'000'000;
    const qint64 ns = latency.count();
    const qint64 whole = ns / perMillisecond;
    const qint64 remainder = ns % perMillisecond;
    // Halves round away from zero on both signs: 1.5 ms gives 2, and -1.5 ms gives -2.
    if (remainder >= perMillisecond / 2) {
        return whole + 1;
    }
    if (remainder <= -perMillisecond / 2) {
        return whole - 1;
    }
    return whole;
}

QString latency(std::chrono::nanoseconds latency)
{
    return QString::number(roundedMilliseconds(latency)) + u" ms"_s;
}

namespace {

QString mediumFormat(const QLocale &locale)
{
    if (locale.language() == QLocale::English) {
        return u"MMM d, yyyy"_s;
    }
    if (locale.language() == QLocale::Chinese) {
        return u"yyyy年M月d日"_s;
    }
    // The weekday goes together with the separator that joins it to the rest.
    static const QRegularExpression weekday(uR"(^d{3,4}[\s,]*|[\s,]*d{3,4})"_s);
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(u"MMMM"_s, u"MMM"_s);
    return format;
}

} // namespace

QString mediumDate(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, mediumFormat(locale));
}

QString mediumDate(ServiceTime time, const QLocale &locale, const QTimeZone &zone)
{
    // Floors to whole milliseconds, so a time before the epoch still falls on the earlier day.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(time).time_since_epoch().count();
    return mediumDate(QDateTime::fromMSecsSinceEpoch(ms, zone).date(), locale);
}

} // namespace Formatting
