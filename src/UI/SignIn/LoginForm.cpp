/*
 * Holds the sign-in fields and notifies QML on each real change. On submit it hands the trimmed
 * address and the raw password to the application state. The texts are rebuilt from the state's
 * language on every read.
 */
#include "UI/SignIn/LoginForm.h"

#include "App/AppState.h"
#include "Platform/PlatformNames.h"
#include "UI/Shared/ViewServices.h"

using namespace Qt::StringLiterals;

LoginForm::LoginForm(QObject *parent) : LoginForm(ViewServices::appState(), parent) {}

LoginForm::LoginForm(AppState *state, QObject *parent) : QObject(parent), m_state(state)
{
    if (state) {
        connect(state, &AppState::languageChanged, this, &LoginForm::textsChanged);
    }
}

bool LoginForm::canSubmit(const QString &email, const QString &password)
{
    // Trimming before the check means an address of spaces alone cannot be submitted.
    return !submittedEmail(email).isEmpty() && !password.isEmpty();
}

QString LoginForm::submittedEmail(const QString &email)
{
    return email.trimmed();
}

QString LoginForm::trustedDeviceNote(const QString &language)
{
    return AppLanguages::text(
        AppLanguages::fromSetting(language),
        u"%1 will be saved as one trusted device for your subscription."_s.arg(
            PlatformNames::thisComputerLower()),
        u"%1会保存为你订阅中的一台受信任设备。"_s.arg(PlatformNames::thisComputerChinese()));
}

SignInTexts LoginForm::texts() const
{
    return SignInTexts::in(ViewServices::languageOf(m_state));
}

void LoginForm::setEmail(const QString &email)
{
    // An equal value emits nothing, so canSubmit is read again only after an actual edit.
    if (m_email != email) {
        m_email = email;
        emit fieldsChanged();
    }
}

void LoginForm::setPassword(const QString &password)
{
    if (m_password != password) {
        m_password = password;
        emit fieldsChanged();
    }
}

void LoginForm::submit()
{
    if (m_state) {
        m_state->startLogin(submittedEmail(m_email), m_password);
    }
}
