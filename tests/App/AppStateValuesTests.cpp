#include "App/AppStateValues.h"

#include <gtest/gtest.h>

namespace {

// Dates the service sends reach the views as they were sent, whatever the year: the clock's nanoseconds
// read year 9999 as 1816 (and abort a sanitized build).
TEST(AppStateValuesTest, SubscriptionExpiryKeepsEveryYear)
{
    const QDateTime cases[] = {
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2262, 4, 12), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2025, 1, 31), QTime(8, 15, 2, 347), Qt::UTC),
    };
    for (const QDateTime &expected : cases) {
        const auto parsed = parseRfc3339(expected.toString(Qt::ISODateWithMs));
        ASSERT_TRUE(parsed) << expected.toString(Qt::ISODateWithMs).toStdString();
        SubscriptionStatus subscription;
        subscription.expiresAt = *parsed;
        EXPECT_EQ(AppStateValues::subscriptionMap(subscription).value("expiresAt").toDateTime(), expected);
    }
    // A clock reading before 1970 rounds down, not towards zero.
    EXPECT_EQ(AppStateValues::dateTime(WallTime(std::chrono::microseconds(-1500))).toMSecsSinceEpoch(), -2);
}

} // namespace
