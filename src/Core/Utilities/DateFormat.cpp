#include "Core/Utilities/DateFormat.h"

#include <QRegularExpression>

namespace {

bool isLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool isLastDayOfMonth(std::chrono::sys_days day)
{
    using namespace std::chrono;
    return year_month_day(day + days(1)).day() == std::chrono::day(1);
}

// RFC 3339 allows a second of 60 only as a leap second, which falls at 23:59:60 UTC on the last day of a
// month. utcBeforeLeap is 23:59:59 of that minute in UTC when the text is a leap second.
bool isLeapSecondMoment(ServiceTime utcBeforeLeap)
{
    using namespace std::chrono;
    const auto day = floor<days>(utcBeforeLeap);
    return utcBeforeLeap - day == hours(23) + minutes(59) + seconds(59) && isLastDayOfMonth(day);
}

std::chrono::microseconds fractionOf(const QString &digits)
{
    // Digits beyond microseconds are dropped, never rounded up into the next second.
    return std::chrono::microseconds(digits.left(6).leftJustified(6, QLatin1Char('0')).toLongLong());
}

} // namespace

std::optional<ServiceTime> parseRfc3339(const QString &text)
{
    // \z: "$" would also match before a final line break.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d+))?(?:([Zz])|([+-])(\d{2}):(\d{2}))\z)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 60) {
        return std::nullopt;
    }
    int offsetMinutes = 0;
    if (m.capturedLength(8) == 0) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).toInt();
        if (oh > 23 || om > 59) {
            return std::nullopt;
        }
        offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                         std::chrono::day(unsigned(day))};
    const ServiceTime wholeSeconds = ServiceTime(date) + hours(hour) + minutes(minute) +
                                     seconds(std::min(second, 59)) - minutes(offsetMinutes);
    if (second == 60 && !isLeapSecondMoment(wholeSeconds)) {
        return std::nullopt;
    }
    // A leap second reads as the first moment of the following minute.
    const seconds leap(second == 60 ? 1 : 0);
    return wholeSeconds + leap + fractionOf(m.captured(7));
}

namespace {

QString formatUtc(WallTime time, bool millis)
{
    using namespace std::chrono;
    const auto ms = floor<milliseconds>(time);
    const sys_days day = floor<days>(ms);
    const year_month_day ymd(day);
    const hh_mm_ss hms(ms - day);
    QString out = QString::asprintf("%04d-%02u-%02uT%02d:%02d:%02d", int(ymd.year()), unsigned(ymd.month()),
                                    unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                                    int(hms.seconds().count()));
    if (millis) {
        out += QString::asprintf(".%03d", int(hms.subseconds().count()));
    }
    return out + QLatin1Char('Z');
}

} // namespace

QString formatRfc3339Milliseconds(WallTime time)
{
    return formatUtc(time, true);
}

QString formatRfc3339(WallTime time)
{
    return formatUtc(time, false);
}
