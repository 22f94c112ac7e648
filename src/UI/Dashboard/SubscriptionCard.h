#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIModels.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <optional>

// The plan card at the foot of the dashboard.
class SubscriptionCard
{
    Q_GADGET
    Q_PROPERTY(Form form MEMBER form)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString planName MEMBER planName)
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(QString usageLabel MEMBER usageLabel)
    Q_PROPERTY(QString usageText MEMBER usageText)
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(QString remainingText MEMBER remainingText)
    Q_PROPERTY(QString expiresLabel MEMBER expiresLabel)
    Q_PROPERTY(QString expiresText MEMBER expiresText)
    Q_PROPERTY(QString devicesLabel MEMBER devicesLabel)
    Q_PROPERTY(QString devicesText MEMBER devicesText)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool showsRetry MEMBER showsRetry)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)

public:
    // contentCard with a plan; failedLoadCard when a load was attempted and none came; emptyCard
    // (loading) before that.
    enum class Form { contentCard, failedLoadCard, emptyCard };
    Q_ENUM(Form)

    Form form = Form::emptyCard;
    // "subscription", over the failure and loading forms.
    QString caption{};

    // The plan.
    QString planName{};
    bool isActive = false;
    QString statusText{};
    QString usageLabel{};
    // "used / limit".
    QString usageText{};
    // The progress bar's filled fraction, 0 to 1.
    double progress = 0;
    QString remainingText{};
    QString expiresLabel{};
    QString expiresText{};
    QString devicesLabel{};
    QString devicesText{};

    // The failure and loading forms' main line; the failure's explanation and its retry button.
    QString title{};
    QString message{};
    bool showsRetry = false;
    QString retryLabel{};

    bool operator==(const SubscriptionCard &) const = default;
};

// The expiry date follows the system's locale and time zone (tests give others); the texts follow
// `language`. hasRetry: whether the owner handles the failure form's retry.
SubscriptionCard subscriptionCard(const std::optional<SubscriptionStatus> &subscription, AppLanguage language,
                                  bool didAttemptLoad, bool hasRetry,
                                  const QLocale &dateLocale = QLocale::system(),
                                  const QTimeZone &zone = QTimeZone::systemTimeZone());

// used ÷ limit, held to 0…1; 0 without a positive limit.
double usageFraction(qint64 usedBytes, qint64 limitBytes);
// limit − used, or 0 when used reaches the limit; exact for every pair of 64-bit counts.
quint64 remainingBytes(qint64 usedBytes, qint64 limitBytes);
