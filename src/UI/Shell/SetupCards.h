#pragma once

#include "App/AppLanguage.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

// The two cards that explain the system's approval of the tunnel: what they say depends on the platform,
// which asks for it in its own way.

// One numbered step of the first-run card.
class SetupStep
{
    Q_GADGET
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString detail MEMBER detail)

public:
    int number = 0;
    // The symbol name of the icon table.
    QString icon{};
    QString title{};
    QString detail{};

    bool operator==(const SetupStep &) const = default;
};

class FirstRunOnboardingContent
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QVariantList steps READ stepList)

public:
    QString title{};
    QString message{};
    QList<SetupStep> steps{};

    bool operator==(const FirstRunOnboardingContent &) const = default;
    QVariantList stepList() const;
};

// One numbered instruction of the approval card.
class ApprovalInstruction
{
    Q_GADGET
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString text MEMBER text)

public:
    int number = 0;
    QString text{};

    bool operator==(const ApprovalInstruction &) const = default;
};

class SystemExtensionApprovalContent
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QVariantList instructions READ instructionList)
    Q_PROPERTY(bool showsOpenSettings MEMBER showsOpenSettings)
    Q_PROPERTY(QString retryLabel MEMBER retryLabel)

public:
    QString title{};
    QString message{};
    QList<ApprovalInstruction> instructions{};
    // Only where a settings page holds the approval: a button that opened nothing would mislead.
    bool showsOpenSettings = false;
    QString retryLabel{};

    bool operator==(const SystemExtensionApprovalContent &) const = default;
    QVariantList instructionList() const;
};

FirstRunOnboardingContent firstRunOnboardingContent(AppLanguage language);
SystemExtensionApprovalContent systemExtensionApprovalContent(AppLanguage language);
