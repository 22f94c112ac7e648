/*
 * Builds the plan card from an optional subscription. With a plan, contentCard formats usage,
 * remaining data, expiry and devices; without one, the form depends on whether a load was tried.
 * contentCard uses the two free functions for the bar's fill and the remaining bytes.
 */
#include "UI/Dashboard/SubscriptionCard.h"

#include "Core/Utilities/OutsideText.h"
#include "UI/Shared/Formatting.h"
#include "UI/Shared/SubscriptionFacts.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// A limit below one returns 0, so no division by zero happens. For example, 3 GB used of 2 GB
// gives 1.5, which is clamped to 1.
double usageFraction(qint64 usedBytes, qint64 limitBytes)
{
    if (limitBytes < 1) {
        return 0;
    }
    // A negative count from the service would otherwise give a negative bar.
    return std::clamp(double(usedBytes) / double(limitBytes), 0.0, 1.0);
}

// Both counts are cast to unsigned before subtracting. When limit exceeds used, the unsigned
// difference is exact even where the signed one would overflow; for example, limit 10 and used −5
// give 15.
quint64 remainingBytes(qint64 usedBytes, qint64 limitBytes)
{
    // The difference of two 64-bit counts always fits in 64 unsigned bits.
    return limitBytes > usedBytes ? quint64(limitBytes) - quint64(usedBytes) : 0;
}

namespace {

SubscriptionCard contentCard(const SubscriptionStatus &plan, AppLanguage language, const QLocale &dateLocale,
                             const QTimeZone &zone)
{
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    // A negative amount or count from the service means nothing: it reads as none.
    const qint64 used = Formatting::nonNegative(plan.trafficUsedBytes);
    const qint64 allowance = Formatting::nonNegative(plan.trafficLimitBytes);
    // Remaining uses the clamped counts, so a negative used count yields the full allowance.
    const QString remaining = Formatting::unsignedByteCount(remainingBytes(used, allowance)).toLower();
    const QString registered = QString::number(Formatting::nonNegative(plan.registeredDevices));
    const QString limit = QString::number(Formatting::nonNegative(plan.deviceLimit));
    // The Chinese device text reads "2 / 5" where the English reads "2 of 5".
    return {
        .form = SubscriptionCard::Form::contentCard,
        .planName = OutsideText::withoutBidiControls(plan.planName),
        .isActive = plan.active,
        .statusText = SubscriptionFacts::statusWord(plan.active, language),
        .usageLabel = t(u"data used"_s, u"已用流量"_s),
        .usageText =
            Formatting::byteCount(used).toLower() + u" / "_s + Formatting::byteCount(allowance).toLower(),
        .progress = usageFraction(used, allowance),
        .remainingText = t(remaining + u" remaining"_s, u"剩余 "_s + remaining),
        .expiresLabel = t(u"expires"_s, u"到期"_s),
        .expiresText = Formatting::mediumDate(plan.expiresAt, dateLocale, zone),
        .devicesLabel = t(u"devices"_s, u"设备"_s),
        .devicesText = t(registered + u" of "_s + limit, registered + u" / "_s + limit),
    };
}

} // namespace

SubscriptionCard subscriptionCard(const std::optional<SubscriptionStatus> &subscription, AppLanguage language,
                                  bool didAttemptLoad, bool hasRetry, const QLocale &dateLocale,
                                  const QTimeZone &zone)
{
    if (subscription) {
        return contentCard(*subscription, language, dateLocale, zone);
    }
    const auto t = [language](const QString &english, const QString &chinese) {
        return AppLanguages::text(language, english, chinese);
    };
    const QString caption = t(u"subscription"_s, u"订阅"_s);
    // Before any load attempt the card shows loading. After an attempt with no plan, the failure
    // form shows, with its retry button only when the owner handles retry.
    if (!didAttemptLoad) {
        return {.form = SubscriptionCard::Form::emptyCard,
                .caption = caption,
                .title = t(u"loading…"_s, u"加载中…"_s)};
    }
    return {
        .form = SubscriptionCard::Form::failedLoadCard,
        .caption = caption,
        .title = t(u"couldn't load your plan yet."_s, u"暂时无法加载你的套餐。"_s),
        .message =
            t(u"Check your connection, then refresh the dashboard."_s, u"请检查网络，然后刷新主页。"_s),
        .showsRetry = hasRetry,
        .retryLabel = t(u"refresh dashboard"_s, u"刷新主页"_s),
    };
}
