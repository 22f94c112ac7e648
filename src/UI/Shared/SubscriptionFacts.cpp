/*
 * Converts the service's subscription record into display-ready facts, and picks the status word
 * in the interface language.
 */
#include "UI/Shared/SubscriptionFacts.h"

#include "Core/Utilities/OutsideText.h"
#include "UI/Shared/Formatting.h"

SubscriptionFacts SubscriptionFacts::of(const SubscriptionStatus &status, const QLocale &locale,
                                        const QTimeZone &zone)
{
    // The plan name loses its bidirectional control characters, and negative traffic or device
    // counts read as 0, so -5 devices shows as 0.
    return {OutsideText::withoutBidiControls(status.planName),
            status.active,
            Formatting::mediumDate(status.expiresAt, locale, zone),
            Formatting::byteCount(Formatting::nonNegative(status.trafficUsedBytes)),
            Formatting::nonNegative(status.registeredDevices),
            Formatting::nonNegative(status.deviceLimit)};
}

QString SubscriptionFacts::statusWord(bool active, AppLanguage language)
{
    return active ? AppLanguages::text(language, QStringLiteral("active"), QStringLiteral("有效"))
                  : AppLanguages::text(language, QStringLiteral("expired"), QStringLiteral("已过期"));
}
