#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The referral card's fixed texts, in one interface language.
struct ReferralTexts
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString inviteTitle MEMBER inviteTitle CONSTANT)
    Q_PROPERTY(QString inviteSubtitle MEMBER inviteSubtitle CONSTANT)
    Q_PROPERTY(QString codeLabel MEMBER codeLabel CONSTANT)
    Q_PROPERTY(QString progressLabel MEMBER progressLabel CONSTANT)
    Q_PROPERTY(QString loadingText MEMBER loadingText CONSTANT)
    Q_PROPERTY(QString redeemTitle MEMBER redeemTitle CONSTANT)
    Q_PROPERTY(QString redeemSubtitle MEMBER redeemSubtitle CONSTANT)
    Q_PROPERTY(QString codePlaceholder MEMBER codePlaceholder CONSTANT)
    // The copy button's two labels, before a copy and for a moment after it.
    Q_PROPERTY(QString copyLink MEMBER copyLink CONSTANT)
    Q_PROPERTY(QString copied MEMBER copied CONSTANT)
    // The redeem button's two labels, at rest and while a code is redeemed.
    Q_PROPERTY(QString redeem MEMBER redeem CONSTANT)
    Q_PROPERTY(QString redeeming MEMBER redeeming CONSTANT)

public:
    QString inviteTitle;
    QString inviteSubtitle;
    QString codeLabel;
    QString progressLabel;
    QString loadingText;
    QString redeemTitle;
    QString redeemSubtitle;
    QString codePlaceholder;
    QString copyLink;
    QString copied;
    QString redeem;
    QString redeeming;

    static ReferralTexts in(AppLanguage language);
};
