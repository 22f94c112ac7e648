#include "Core/Utilities/DateFormat.h"

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

TEST(DateFormatTest, AcceptsInternetDateTimesWithAndWithoutFractions)
{
    // 2025-01-31T08:15:02Z is 1738311302 seconds after the epoch.
    const sys_seconds base{seconds(1738311302)};
    struct Case
    {
        const char *text;
        nanoseconds sinceBase;
    };
    const Case cases[] = {
        {"2025-01-31T08:15:02Z", 0ns},
        {"2025-01-31T08:15:02.347Z", 347ms},
        {"2025-01-31T08:15:02.5Z", 500ms},
        // Any length of fraction; digits beyond microseconds are dropped, never rounded up.
        {"2025-01-31T08:15:02.123456789Z", 123456ns * 1000},
        {"2025-01-31T08:15:02.9999999999999999999999Z", 999999us},
        {"2025-01-31T08:15:02.000000000000000000001Z", 0ns},
        {"2025-01-31t08:15:02z", 0ns},
        {"2025-01-31T16:15:02+08:00", 0ns},
        {"2025-01-31T03:45:02.000-04:30", 0ns},
        {"2025-01-31T08:15:02+00:00", 0ns},
        {"2024-02-29T00:00:00Z", sys_days(2024y / 2 / 29) - base},
    };
    for (const Case &c : cases) {
        const auto parsed = parseRfc3339(QLatin1String(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed - base, c.sinceBase) << c.text;
    }
}

TEST(DateFormatTest, RejectsEverythingElse)
{
    for (const char *text : {
             "",
             "2025-01-31",
             "2025-01-31T08:15:02",    // no offset
             "2025-01-31 08:15:02Z",   // no T
             "2025-01-31T08:15Z",      // no seconds
             "2025-01-31T08:15:02.Z",  // empty fraction
             "2025-01-31T08:15:02Z\n", // nothing may follow the offset
             "2025-01-31T08:15:02Z\r\n",
             "2025-01-31T08:15:02+08:00\n",
             "2025-01-31T08:15:60Z",      // a leap second only at 23:59:60 UTC ...
             "2016-12-30T23:59:60Z",      // ... on the last day of a month
             "2016-12-31T23:59:60+01:00", // 22:59:60 UTC
             "2025-01-31T08:15:02+0800",  // offset without colon
             "2025-01-31T08:15:02+8:00",
             "2025-13-01T00:00:00Z",
             "2025-02-29T00:00:00Z",
             "2025-04-31T00:00:00Z",
             "2025-01-31T24:00:00Z",
             "2025-01-31T08:60:00Z",
             "2025-01-31T08:15:02+24:00",
             "25-01-31T08:15:02Z",
             " 2025-01-31T08:15:02Z",
             "2025-01-31T08:15:02Z ",
             "２０２５-01-31T08:15:02Z", // non-ASCII digits
         }) {
        EXPECT_EQ(parseRfc3339(QString::fromUtf8(text)), std::nullopt) << text;
    }
}

TEST(DateFormatTest, CoversEveryYearFromOneToNineThousandNineHundredNinetyNine)
{
    // Outside the system clock's nanosecond range (1678 to 2262), which wrapped round before.
    struct Case
    {
        const char *text;
        ServiceTime expected;
    };
    const Case cases[] = {
        {"0001-01-01T00:00:00Z", sys_days(year(1) / 1 / 1)},
        {"9999-12-31T23:59:59Z", sys_days(year(9999) / 12 / 31) + 23h + 59min + 59s},
        {"9999-12-31T23:59:59.999999999Z", sys_days(year(9999) / 12 / 31) + 23h + 59min + 59s + 999999us},
        {"1600-02-29T12:00:00Z", sys_days(year(1600) / 2 / 29) + 12h},
        // An offset may carry the moment into the year before or after.
        {"0001-01-01T00:00:00+01:00", sys_days(year(0) / 12 / 31) + 23h},
        {"9999-12-31T23:00:00-02:00", sys_days(year(10000) / 1 / 1) + 1h},
        // A leap second reads as the start of the next minute, in UTC.
        {"2016-12-31T23:59:60Z", sys_days(2017y / 1 / 1)},
        {"2017-01-01T00:59:60.5+01:00", sys_days(2017y / 1 / 1) + 500ms},
        {"2015-06-30T23:59:60Z", sys_days(2015y / 7 / 1)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseRfc3339(QLatin1String(c.text)), c.expected) << c.text;
    }
    EXPECT_EQ(parseRfc3339(QStringLiteral("1900-02-29T00:00:00Z")), std::nullopt);
}

TEST(DateFormatTest, FormatsUtcTruncatingToMilliseconds)
{
    const auto time = sys_seconds{seconds(1738311302)} + 347999999ns;
    EXPECT_EQ(formatRfc3339Milliseconds(time), "2025-01-31T08:15:02.347Z");
    EXPECT_EQ(formatRfc3339(time), "2025-01-31T08:15:02Z");
    EXPECT_EQ(parseRfc3339(formatRfc3339Milliseconds(time)), sys_seconds{seconds(1738311302)} + 347ms);
    // Before the epoch the fields still count forward from the start of the day.
    EXPECT_EQ(formatRfc3339Milliseconds(sys_days(1969y / 12 / 31) + 23h + 59min + 59s + 1ms),
              "1969-12-31T23:59:59.001Z");
}

} // namespace
