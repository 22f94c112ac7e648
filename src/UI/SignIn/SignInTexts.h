#pragma once

#include "App/AppLanguage.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The sign-in screen's fixed texts, in one interface language.
struct SignInTexts
{
    Q_GADGET
    QML_ANONYMOUS
    // The tagline under the name, in two parts: the second is set in green.
    Q_PROPERTY(QString tagline MEMBER tagline CONSTANT)
    Q_PROPERTY(QString taglineEnd MEMBER taglineEnd CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)
    Q_PROPERTY(QString signIn MEMBER signIn CONSTANT)
    Q_PROPERTY(QString signingIn MEMBER signingIn CONSTANT)
    Q_PROPERTY(QString createAccount MEMBER createAccount CONSTANT)
    Q_PROPERTY(QString forgotPassword MEMBER forgotPassword CONSTANT)
    Q_PROPERTY(QString terms MEMBER terms CONSTANT)

public:
    QString tagline;
    QString taglineEnd;
    QString email;
    QString password;
    QString signIn;
    QString signingIn;
    QString createAccount;
    QString forgotPassword;
    QString terms;

    static SignInTexts in(AppLanguage language);
};
