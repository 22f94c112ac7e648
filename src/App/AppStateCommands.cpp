#include "App/AppState.h"

#include "App/AppStateErrors.h"

QString AppState::BillingError::description() const
{
    return m_kind == Kind::server ? m_text : QStringLiteral("sign in first");
}

bool AppState::isTunnelInUse(const ConnectionState &state)
{
    switch (state.kind()) {
    case ConnectionState::Kind::connected:
    case ConnectionState::Kind::reconnecting:
    case ConnectionState::Kind::preparing:
    case ConnectionState::Kind::downloadingConfig:
    case ConnectionState::Kind::validatingConfig:
    case ConnectionState::Kind::connecting:
    case ConnectionState::Kind::disconnecting:
        return true;
    case ConnectionState::Kind::failed:
    case ConnectionState::Kind::loggedOut:
    case ConnectionState::Kind::idle:
    case ConnectionState::Kind::helperRequired:
    case ConnectionState::Kind::disconnected:
        return false;
    }
    return false;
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
