#include "App/AppState.h"

QString AppState::BillingError::description() const
{
    return m_kind == Kind::server ? m_text : QStringLiteral("sign in first");
}

QCoro::Task<void> AppState::connect()
{
    co_return;
}

QCoro::Task<void> AppState::toggleConnection()
{
    co_return;
}

QCoro::Task<void> AppState::autoConnectIfDesired()
{
    co_return;
}

void AppState::syncLaunchAtLogin() {}

void AppState::openSystemExtensionSettings() {}

QCoro::Task<void> AppState::confirmDisconnectAndQuit()
{
    co_return;
}

QCoro::Task<QUrl> AppState::fetchBillingPortalURL(bool, int)
{
    co_return QUrl();
}
