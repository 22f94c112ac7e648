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

} // namespace

std::optional<WallTime> parseRfc3339(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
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
    std::chrono::nanoseconds fraction{0};
    if (m.capturedLength(7) > 0) {
        QString f = m.captured(7);
        f = f.leftJustified(9, QLatin1Char('0'));
        fraction = std::chrono::nanoseconds(f.toLongLong());
    }
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                         std::chrono::day(unsigned(day))};
    // A leap second reads as the last moment of its minute's following second.
    const auto local = date + hours(hour) + minutes(minute) + seconds(second) + fraction;
    return time_point_cast<system_clock::duration>(local - minutes(offsetMinutes));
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
