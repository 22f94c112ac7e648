#include "UI/Shared/SubscriptionFacts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The record written out for the settings and diagnostics screens: the date on the zone's calendar day.
TEST(SubscriptionFactsTest, WritesTheDateInTheZoneAndTheBytesInBinaryUnits)
{
    SubscriptionStatus status;
    status.active = true;
    status.planName = QStringLiteral("Pro Monthly");
    // 23:30 UTC is already the next day in Shanghai.
    status.expiresAt = sys_days{2027y / 1 / 31} + 23h + 30min;
    status.trafficUsedBytes = 3 * 1024 * 1024 / 2;
    status.registeredDevices = 3;
    status.deviceLimit = 5;
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    const SubscriptionFacts utc = SubscriptionFacts::of(status, english, QTimeZone::utc());
    EXPECT_EQ(utc, (SubscriptionFacts{QStringLiteral("Pro Monthly"), true, QStringLiteral("Jan 31, 2027"),
                                      QStringLiteral("1.5 MB"), 3, 5}));
    const SubscriptionFacts shanghai =
        SubscriptionFacts::of(status, english, QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
    EXPECT_EQ(shanghai.expires, QStringLiteral("Feb 1, 2027"));

    // Negative amounts and counts from the service mean nothing and read as none.
    status.trafficUsedBytes = std::numeric_limits<qint64>::min();
    status.registeredDevices = -3;
    status.deviceLimit = std::numeric_limits<qint64>::min();
    const SubscriptionFacts negative = SubscriptionFacts::of(status, english, QTimeZone::utc());
    EXPECT_EQ(negative.dataUsed, QStringLiteral("Zero KB"));
    EXPECT_EQ(negative.registeredDevices, 0);
    EXPECT_EQ(negative.deviceLimit, 0);
}

} // namespace
