/*
 * Checks how subscriptionCard turns an optional SubscriptionStatus, the interface language,
 * whether a load was attempted and whether a retry exists into a SubscriptionCard's form, texts
 * and progress. The plan helper builds one fixed plan, and tests then change it field by field.
 * Each test runs a table of cases through the same call, with a US English locale and UTC unless
 * the case is about the date. Sizes show in binary units with lowercase suffixes, negative amounts
 * count as none, and the date follows the QLocale and QTimeZone passed in, not the AppLanguage.
 */
#include "UI/Dashboard/SubscriptionCard.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

using Form = SubscriptionCard::Form;
// One binary gigabyte, 2^30 bytes. 100 * GiB shows as "100 gb", so sizes are divided by powers of
// 1024.
constexpr qint64 GiB = qint64(1) << 30;
// 2^63 - 1 bytes, which shows as "8 eb" because 2^63 bytes is 8 binary exabytes.
constexpr qint64 max64 = std::numeric_limits<qint64>::max();
constexpr qint64 min64 = std::numeric_limits<qint64>::min();
const QLocale english(QLocale::English, QLocale::UnitedStates);

SubscriptionStatus plan(qint64 used, qint64 limit)
{
    SubscriptionStatus s;
    s.active = true;
    // Noon UTC on the last day of January, so a zone twelve or more hours ahead moves the shown
    // date into February.
    s.expiresAt = sys_days{2027y / 1 / 31} + 12h;
    s.trafficUsedBytes = used;
    s.trafficLimitBytes = limit;
    s.planName = QStringLiteral("pro monthly");
    s.deviceLimit = 5;
    // Two of five devices gives the "2 of 5" and "2 / 5" texts that the row tests expect.
    s.registeredDevices = 2;
    return s;
}

TEST(SubscriptionCardTest, FormFollowsThePlanAndTheLoadAttempt)
{
    // A plan gives the content card whatever the load flags are. With no plan the card stays empty
    // until a load has been attempted, then turns to the failed card, and only a failed card with
    // a retry available shows the retry button.
    const struct
    {
        std::optional<SubscriptionStatus> subscription;
        bool didAttemptLoad;
        bool hasRetry;
        Form form;
        bool showsRetry;
    } cases[] = {
        {plan(0, GiB), false, false, Form::contentCard, false},
        {plan(0, GiB), true, true, Form::contentCard, false},
        {std::nullopt, false, true, Form::emptyCard, false},
        {std::nullopt, false, false, Form::emptyCard, false},
        {std::nullopt, true, true, Form::failedLoadCard, true},
        {std::nullopt, true, false, Form::failedLoadCard, false},
    };
    for (const auto &c : cases) {
        const SubscriptionCard card = subscriptionCard(c.subscription, AppLanguage::english, c.didAttemptLoad,
                                                       c.hasRetry, english, QTimeZone::utc());
        EXPECT_EQ(card.form, c.form);
        EXPECT_EQ(card.showsRetry, c.showsRetry);
    }
}

TEST(SubscriptionCardTest, FailureAndLoadingTextsInBothLanguages)
{
    // With no plan, didAttemptLoad set to true picks the failed texts and false picks the loading
    // title. The caption is the same in both states.
    const auto failed = [](AppLanguage language) {
        return subscriptionCard(std::nullopt, language, true, true, english, QTimeZone::utc());
    };
    EXPECT_EQ(failed(AppLanguage::english).caption, QStringLiteral("subscription"));
    EXPECT_EQ(failed(AppLanguage::english).title, QStringLiteral("couldn't load your plan yet."));
    EXPECT_EQ(failed(AppLanguage::english).message,
              QStringLiteral("Check your connection, then refresh the dashboard."));
    EXPECT_EQ(failed(AppLanguage::english).retryLabel, QStringLiteral("refresh dashboard"));
    EXPECT_EQ(failed(AppLanguage::chinese).caption, QStringLiteral("订阅"));
    EXPECT_EQ(failed(AppLanguage::chinese).title, QStringLiteral("暂时无法加载你的套餐。"));
    EXPECT_EQ(failed(AppLanguage::chinese).message, QStringLiteral("请检查网络，然后刷新主页。"));
    EXPECT_EQ(failed(AppLanguage::chinese).retryLabel, QStringLiteral("刷新主页"));

    const auto loading = [](AppLanguage language) {
        return subscriptionCard(std::nullopt, language, false, true, english, QTimeZone::utc());
    };
    EXPECT_EQ(loading(AppLanguage::english).title, QStringLiteral("loading…"));
    EXPECT_EQ(loading(AppLanguage::chinese).title, QStringLiteral("加载中…"));
    EXPECT_EQ(loading(AppLanguage::chinese).caption, QStringLiteral("订阅"));
}

TEST(SubscriptionCardTest, PlanRowsInBothLanguages)
{
    const struct
    {
        bool active;
        AppLanguage language;
        std::vector<const char *> texts;
    } cases[] = {
        {true,
         AppLanguage::english,
         {"active", "data used", "1.25 gb / 100 gb", "98.75 gb remaining", "expires", "devices", "2 of 5"}},
        {false,
         AppLanguage::english,
         {"expired", "data used", "1.25 gb / 100 gb", "98.75 gb remaining", "expires", "devices", "2 of 5"}},
        {true,
         AppLanguage::chinese,
         {"有效", "已用流量", "1.25 gb / 100 gb", "剩余 98.75 gb", "到期", "设备", "2 / 5"}},
        {false,
         AppLanguage::chinese,
         {"已过期", "已用流量", "1.25 gb / 100 gb", "剩余 98.75 gb", "到期", "设备", "2 / 5"}},
    };
    for (const auto &c : cases) {
        // 1.25 GiB used of 100 GiB shows "1.25 gb" used and 100 - 1.25 = 98.75 gb remaining, both
        // to two decimals.
        SubscriptionStatus s = plan(GiB + GiB / 4, 100 * GiB);
        s.active = c.active;
        const SubscriptionCard card = subscriptionCard(s, c.language, true, true, english, QTimeZone::utc());
        EXPECT_EQ(card.planName, QStringLiteral("pro monthly"));
        EXPECT_EQ(card.isActive, c.active);
        // The seven texts are compared as one list, so a swapped or missing row shows up in a
        // single failure. English joins the devices with "of", Chinese with a slash.
        const std::vector<std::string> texts{
            card.statusText.toStdString(),   card.usageLabel.toStdString(),
            card.usageText.toStdString(),    card.remainingText.toStdString(),
            card.expiresLabel.toStdString(), card.devicesLabel.toStdString(),
            card.devicesText.toStdString()};
        EXPECT_EQ(texts, std::vector<std::string>(c.texts.begin(), c.texts.end()));
        // The date follows the system's locale, not the interface language.
        EXPECT_EQ(card.expiresText, QStringLiteral("Jan 31, 2027"));
    }
    const SubscriptionStatus s = plan(0, GiB);
    const QLocale chineseLocale(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(
        subscriptionCard(s, AppLanguage::english, true, true, chineseLocale, QTimeZone::utc()).expiresText,
        QStringLiteral("2027年1月31日"));
    // Kiritimati is UTC+14, so noon UTC on 31 January is 02:00 on 1 February there and the shown
    // day moves on.
    EXPECT_EQ(subscriptionCard(s, AppLanguage::english, true, true, english, QTimeZone("Pacific/Kiritimati"))
                  .expiresText,
              QStringLiteral("Feb 1, 2027"));
}

TEST(SubscriptionCardTest, UsageAndRemainingAtTheLimits)
{
    // Progress is used over limit, held to 0..1, and is 0 when the limit is zero or negative.
    // Usage past the limit gives 1.0 and zero remaining, and a negative used or limit reads as
    // zero first.
    const struct
    {
        qint64 used;
        qint64 limit;
        double progress;
        const char *usage;
        const char *remaining;
    } cases[] = {
        {0, 100 * GiB, 0.0, "zero kb / 100 gb", "100 gb"},
        {50 * GiB, 100 * GiB, 0.5, "50 gb / 100 gb", "50 gb"},
        {100 * GiB, 100 * GiB, 1.0, "100 gb / 100 gb", "zero kb"},
        {150 * GiB, 100 * GiB, 1.0, "150 gb / 100 gb", "zero kb"},
        {5 * GiB, 0, 0.0, "5 gb / zero kb", "zero kb"},
        {0, 0, 0.0, "zero kb / zero kb", "zero kb"},
        // A negative amount from the service reads as none.
        {1, -1, 0.0, "1 byte / zero kb", "zero kb"},
        {-GiB, 4 * GiB, 0.0, "zero kb / 4 gb", "4 gb"},
        {max64, max64, 1.0, "8 eb / 8 eb", "zero kb"},
        {0, max64, 0.0, "zero kb / 8 eb", "8 eb"},
        {max64 - 1, max64, 1.0, "8 eb / 8 eb", "1 byte"},
        {min64, max64, 0.0, "zero kb / 8 eb", "8 eb"},
        {max64, min64, 0.0, "8 eb / zero kb", "zero kb"},
        {min64, min64, 0.0, "zero kb / zero kb", "zero kb"},
    };
    // With max64 - 1 used of max64, both sizes round to 8 eb and the progress is 1.0, yet the
    // remaining text is exactly 1 byte.
    for (const auto &c : cases) {
        const SubscriptionCard card = subscriptionCard(plan(c.used, c.limit), AppLanguage::english, true,
                                                       false, english, QTimeZone::utc());
        // Streams both amounts into the failure message, since the progress check carries no row
        // name of its own.
        EXPECT_DOUBLE_EQ(card.progress, c.progress) << c.used << " of " << c.limit;
        EXPECT_EQ(card.usageText.toStdString(), c.usage);
        EXPECT_EQ(card.remainingText.toStdString(), std::string(c.remaining) + " remaining");
    }
    // remainingBytes does not clamp on its own: max64 minus min64 is 2^64 - 1, which fits only in
    // quint64. The card reads the negative used as zero and shows 8 eb.
    EXPECT_EQ(remainingBytes(min64, max64), std::numeric_limits<quint64>::max());
}

TEST(SubscriptionCardTest, NegativeDeviceCountsReadAsNone)
{
    const struct
    {
        // Negative counts show as 0, and a maximal count prints in full digits with no units.
        qint64 registered, limit;
        const char *english, *chinese;
    } cases[] = {
        {2, 5, "2 of 5", "2 / 5"},
        {max64, min64, "9223372036854775807 of 0", "9223372036854775807 / 0"},
        {-1, -7, "0 of 0", "0 / 0"},
        {min64, 3, "0 of 3", "0 / 3"},
    };
    for (const auto &c : cases) {
        SubscriptionStatus s = plan(0, GiB);
        s.registeredDevices = c.registered;
        s.deviceLimit = c.limit;
        EXPECT_EQ(subscriptionCard(s, AppLanguage::english, true, false, english).devicesText.toStdString(),
                  c.english);
        EXPECT_EQ(subscriptionCard(s, AppLanguage::chinese, true, false, english).devicesText.toStdString(),
                  c.chinese);
    }
    // Here too the difference is taken unclamped as unsigned: max64 - (-1) = 2^63, one past the
    // largest qint64.
    EXPECT_EQ(remainingBytes(-1, max64), quint64(max64) + 1);
    EXPECT_EQ(remainingBytes(3, 10), 7u);
}

} // namespace
