#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIModels.h"

#include <QLocale>
#include <QTimeZone>

#include <QString>

// The loaded subscription as the settings and diagnostics screens show it, its date and byte count
// already written out by the formatting module, so that the screens' texts are pure functions of it.
struct SubscriptionFacts
{
    QString planName;
    bool active = false;
    // expiresAt in the medium date style, no time.
    QString expires;
    // trafficUsedBytes as a binary byte count.
    QString dataUsed;
    qint64 registeredDevices = 0;
    qint64 deviceLimit = 0;

    // The service's record written out: the date in the medium style for the locale's calendar day in
    // zone, the bytes in binary units.
    static SubscriptionFacts of(const SubscriptionStatus &status, const QLocale &locale = QLocale::system(),
                                const QTimeZone &zone = QTimeZone::systemTimeZone());

    // "active" or "expired" in the language.
    QString statusWord(AppLanguage language) const { return statusWord(active, language); }
    static QString statusWord(bool active, AppLanguage language);

    bool operator==(const SubscriptionFacts &) const = default;
};
