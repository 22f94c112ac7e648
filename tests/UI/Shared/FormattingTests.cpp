/*
 * Table-driven tests pin how Formatting writes byte counts, elapsed spans, latencies and medium
 * dates. Byte counts use 1024-based units, round an exact half to the even neighbour and move up a
 * unit when rounding reaches 1,024. Elapsed spans truncate and clamp at zero, and latencies round
 * halves away from zero. Dates follow the locale and, for a time point, the given zone's calendar
 * day. Each loop streams its input on failure so the failing row is named.
 */
#include "UI/Shared/Formatting.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;
constexpr qint64 TiB = GiB * 1024;
// 2^60 bytes; qint64's extremes lie just inside ±8 of these, so they print as ±8 EB.
constexpr qint64 EiB = TiB * 1024 * 1024;

// Digits after the point grow with the unit, none for KB, one for MB and two for GB; GiB + GiB/8
// is exactly 1.125 GB and goes to the even 1.12, and MiB + MiB/20 is exactly 1.05 MB and reads 1
// MB until one more byte tips it to 1.1.
TEST(FormattingTest, ByteCountsFollowTheBinaryRule)
{
    const struct
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1,000 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1 KB"},
        {1535, "1 KB"},
        // An exact half goes to the even neighbour.
        {1536, "2 KB"},
        {2560, "2 KB"},
        {3584, "4 KB"},
        {MiB + MiB / 4, "1.2 MB"},
        {MiB + 3 * MiB / 4, "1.8 MB"},
        {GiB + GiB / 8, "1.12 GB"},
        {999 * KiB + 511, "999 KB"},
        {1000 * KiB, "1,000 KB"},
        {1023 * KiB, "1,023 KB"},
        // Rounds to 1,024 KB, so it is written as the next unit.
        {MiB - 1, "1 MB"},
        {MiB, "1 MB"},
        {MiB + MiB / 2, "1.5 MB"},
        {MiB + MiB / 20, "1 MB"},
        {MiB + MiB / 20 + 1, "1.1 MB"},
        {1023 * MiB + MiB * 96 / 100, "1 GB"},
        {GiB, "1 GB"},
        {GiB + GiB / 4, "1.25 GB"},
        {GiB + GiB / 5, "1.2 GB"},
        {GiB * 21 / 20, "1.05 GB"},
        {100 * GiB, "100 GB"},
        {1000 * GiB, "1,000 GB"},
        {TiB, "1 TB"},
        {3 * TiB + TiB / 2, "3.5 TB"},
        {TiB * 1024, "1 PB"},
        {EiB, "1 EB"},
        {std::numeric_limits<qint64>::max(), "8 EB"},
        {-1, "-1 byte"},
        {-1536, "-2 KB"},
        {std::numeric_limits<qint64>::min(), "-8 EB"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Formatting::byteCount(c.bytes).toStdString(), c.text) << c.bytes;
    }
    // The unsigned form reaches past qint64: its maximum is just under 16 EiB, and 9.5 EB exists
    // only on this side.
    EXPECT_EQ(Formatting::unsignedByteCount(std::numeric_limits<quint64>::max()), QStringLiteral("16 EB"));
    EXPECT_EQ(Formatting::unsignedByteCount(quint64(EiB) * 9 + quint64(EiB) / 2), QStringLiteral("9.5 EB"));
}

TEST(FormattingTest, ElapsedTruncatesToWholeSecondsAndNeverGoesNegative)
{
    // A fixed start keeps every case off the real clock.
    const WallTime start = sys_days{2026y / 1 / 1} + 12h;
    const struct
    {
        nanoseconds span;
        const char *text;
    } cases[] = {
        {0s, "0:00"},     {7s, "0:07"},       {59s + 999ms, "0:59"},         {60s, "1:00"},
        {3599s, "59:59"}, {3600s, "1:00:00"}, {25h + 3min + 7s, "25:03:07"}, {1000h, "1000:00:00"},
        {-1ns, "0:00"},   {-5h, "0:00"},
    };
    for (const auto &c : cases) {
        // Hours are not folded into days, so 25 h reads 25:03:07, and any negative span reads
        // 0:00.
        EXPECT_EQ(Formatting::elapsed(start, start + c.span).toStdString(), c.text) << c.span.count();
    }
    // The widest possible span neither overflows nor turns negative.
    EXPECT_EQ(Formatting::elapsed(WallTime::min(), WallTime::max()), QStringLiteral("5124095:34:33"));
    // Reversed, the same span is negative and clamps to 0:00.
    EXPECT_EQ(Formatting::elapsed(WallTime::max(), WallTime::min()), QStringLiteral("0:00"));
}

// 23,499,999 ns reads 23 ms, so rounding is done once on the whole value; rounding to microseconds
// first would give 23,500 µs and then 24.
TEST(FormattingTest, LatencyRoundsHalvesAwayFromZero)
{
    const struct
    {
        nanoseconds latency;
        const char *text;
    } cases[] = {
        {23500us, "24 ms"}, {23400us, "23 ms"}, {23499999ns, "23 ms"}, {0ns, "0 ms"},    {499us, "0 ms"},
        {500us, "1 ms"},    {2s, "2000 ms"},    {-500us, "-1 ms"},     {-499us, "0 ms"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Formatting::latency(c.latency).toStdString(), c.text) << c.latency.count();
    }
}

// The UK reads month-first like the US, and Chinese and Japanese share one form.
TEST(FormattingTest, MediumDateFollowsTheLocale)
{
    const QDate date(2026, 12, 5);
    const struct
    {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Dec 5, 2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Dec 5, 2026"},
        {QLocale(QLocale::Chinese, QLocale::China), "2026年12月5日"},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), "2026年12月5日"},
        {QLocale(QLocale::German, QLocale::Germany), "5. Dez. 2026"},
        {QLocale(QLocale::French, QLocale::France), "5 déc. 2026"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2026年12月5日"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Formatting::mediumDate(date, c.locale).toStdString(), c.text)
            << c.locale.name().toStdString();
    }
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(Formatting::mediumDate(QDate(9999, 12, 31), english), QStringLiteral("Dec 31, 9999"));
    EXPECT_EQ(Formatting::mediumDate(QDate(9999, 12, 31), QLocale(QLocale::Chinese, QLocale::China)),
              QStringLiteral("9999年12月31日"));
}

// 23:30 UTC is 07:30 the next day in Shanghai and 18:30 the same day in New York.
TEST(FormattingTest, MediumDateOfATimeIsTheDayInTheGivenZone)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const ServiceTime lateUtc = sys_days{2026y / 3 / 1} + 23h + 30min;
    EXPECT_EQ(Formatting::mediumDate(lateUtc, english, QTimeZone::utc()), QStringLiteral("Mar 1, 2026"));
    EXPECT_EQ(Formatting::mediumDate(lateUtc, english, QTimeZone("Asia/Shanghai")),
              QStringLiteral("Mar 2, 2026"));
    EXPECT_EQ(Formatting::mediumDate(lateUtc, english, QTimeZone("America/New_York")),
              QStringLiteral("Mar 1, 2026"));
    // Before 1970 the day must not be rounded toward the epoch.
    const ServiceTime beforeEpoch = sys_days{1969y / 12 / 31} + 23h + 59min + 59s + 500ms;
    // Half a second before the epoch: truncating toward zero would land on Jan 1, 1970.
    EXPECT_EQ(Formatting::mediumDate(beforeEpoch, english, QTimeZone::utc()), QStringLiteral("Dec 31, 1969"));
    // The service's "never expires" date, beyond what a nanosecond clock holds.
    const ServiceTime never = *parseRfc3339(QStringLiteral("9999-12-31T23:59:59Z"));
    EXPECT_EQ(Formatting::mediumDate(never, english, QTimeZone::utc()), QStringLiteral("Dec 31, 9999"));
}

} // namespace
