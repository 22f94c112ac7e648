#pragma once

#include "UI/SignIn/SignInTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppState;

// The sign-in screen's fields and their rules. Made inside the screen over the current application state;
// the fields live only as long as the screen.
class LoginForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY fieldsChanged)
    // The screen's texts in the interface language in force.
    Q_PROPERTY(SignInTexts texts READ texts NOTIFY textsChanged)

public:
    explicit LoginForm(QObject *parent = nullptr);
    explicit LoginForm(AppState *state, QObject *parent = nullptr);

    // An address with something besides white space and a password of any characters. A sign-in under
    // way is the button's concern, not this rule's.
    static bool canSubmit(const QString &email, const QString &password);
    // The address as sent: without white space or line breaks at either end.
    static QString submittedEmail(const QString &email);
    // The note under the fields, naming this machine. language: a raw value.
    Q_INVOKABLE static QString trustedDeviceNote(const QString &language);

    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    bool canSubmit() const { return canSubmit(m_email, m_password); }
    SignInTexts texts() const;

    // Starts the sign-in with the trimmed address and the password exactly as typed. No check of its own:
    // the button is disabled while the fields are incomplete or a sign-in runs.
    Q_INVOKABLE void submit();

signals:
    void fieldsChanged();
    void textsChanged();

private:
    QPointer<AppState> m_state;
    QString m_email;
    QString m_password;
};
