/*
 * Carries out user commands on AppState: connecting, toggling and disconnecting the tunnel,
 * keeping the login item in line with the launch-at-login setting, and fetching a billing portal
 * link. Each coroutine holds a QPointer to this object and checks it after every co_await, so no
 * state is touched once AppState is gone. Connect and toggle stamp the last-connected time only if
 * the tunnel ends up connected. The billing fetch checks the session generation before and after
 * the network call, and after a failure it may refresh the session once and retry with
 * retriedAfterRefresh set.
 */
#include "App/AppState.h"

#include "App/AppConfig.h"
#include "App/AppStateErrors.h"

// Only server errors carry their own text; any other kind reads as a fixed prompt that, unlike
// signInFirstText, is not passed through t().
QString AppState::BillingError::description() const
{
    return m_kind == Kind::server ? m_text : QStringLiteral("sign in first");
}

// Busy counts as in use too, so auto-connect never starts over a state that is neither idle nor
// connected.
bool AppState::isTunnelInUse(const ConnectionState &state)
{
    return state.kind() == ConnectionState::Kind::connected || state.isBusy();
}

namespace {

// The desktop has no settings page for approving the tunnel provider: nothing to open, and no fallback.
const QStringList systemExtensionSettingsAddresses;

} // namespace

QCoro::Task<void> AppState::connect()
{
    const QPointer<AppState> self(this);
    // Awaited to its end before the stamp, so the stamp reflects where the connect actually left
    // the tunnel.
    auto run = m_connection->connect(false);
    co_await run;
    if (self) {
        stampIfConnected();
    }
}

QCoro::Task<void> AppState::toggleConnection()
{
    const QPointer<AppState> self(this);
    auto run = m_connection->toggle();
    co_await run;
    if (self) {
        stampIfConnected();
    }
}

// Reads the live connection state rather than a value passed in, so a failed or cancelled command
// leaves the last-connected time unchanged.
void AppState::stampIfConnected()
{
    if (m_connection->state().kind() == ConnectionState::Kind::connected) {
        setLastConnectedAt(m_clock.wallNow());
    }
}

QCoro::Task<void> AppState::autoConnectIfDesired()
{
    // Any one of the three conditions failing returns quietly, with no log line.
    if (!autoConnectOnLaunch() || !m_isLoggedIn || isTunnelInUse(m_connection->state())) {
        co_return;
    }
    logLine(LogLine::Source::app, LogLine::Level::info, QStringLiteral("auto-connect on launch"));
    auto run = connect();
    co_await run;
}

// Acts only where the system status and the setting disagree: status enabled with wanted false
// unregisters, while status enabled with wanted true does nothing.
void AppState::syncLaunchAtLogin()
{
    const bool wanted = launchAtLogin();
    try {
        switch (m_loginItems->status()) {
        case LoginItemService::Status::notRegistered:
        case LoginItemService::Status::requiresApproval:
        case LoginItemService::Status::notFound:
            if (wanted) {
                m_loginItems->registerItem();
            }
            break;
        case LoginItemService::Status::stale:
            // Rewritten for this program, or taken away: it must not start something else at login.
            if (wanted) {
                m_loginItems->registerItem();
            } else {
                m_loginItems->unregisterItem();
            }
            break;
        case LoginItemService::Status::enabled:
            if (!wanted) {
                m_loginItems->unregisterItem();
            }
            break;
        }
    } catch (const LoginItemError &error) {
        // Every failure is logged; only an unlaunchable path also turns the setting off.
        logLaunchAtLoginFailure(error.description());
        if (error.kind() == LoginItemError::Kind::unlaunchablePath) {
            // No later try can help until the program moves: the switch says so instead of staying on.
            setLaunchAtLogin(false);
            m_launchAtLoginPathRefused = true;
            emit launchAtLoginPathRefusedChanged();
        }
    } catch (...) {
        // The switch keeps the user's choice; the next sync tries again.
        logLaunchAtLoginFailure(describeException(std::current_exception()));
    }
}

void AppState::logLaunchAtLoginFailure(const QString &reason)
{
    logLine(LogLine::Source::system, LogLine::Level::warn,
            QStringLiteral("launch-at-login update failed: ") + reason);
}

void AppState::openSystemExtensionSettings()
{
    // Tries each address in order and stops at the first that parses in strict mode and that
    // m_openURL reports as opened.
    for (const QString &address : systemExtensionSettingsAddresses) {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && m_openURL(url)) {
            return;
        }
    }
}

QCoro::Task<void> AppState::confirmDisconnectAndQuit()
{
    const QPointer<AppState> self(this);
    // Cleared before the await so the prompt is gone while the disconnect runs; the quit waits for
    // the disconnect and is skipped if AppState was destroyed meanwhile.
    setPendingTerminationConfirmation(false);
    auto disconnect = m_connection->disconnect();
    co_await disconnect;
    if (self) {
        m_quit();
    }
}

QString AppState::signInFirstText() const
{
    return t(QStringLiteral("sign in first"), QStringLiteral("请先登录"));
}

// A session change, a missing token and the destruction of AppState all surface as the sign-in
// error. The retry passes true, so there are at most two calls.
QCoro::Task<QUrl> AppState::fetchBillingPortalURL(bool retriedAfterRefresh, int generation)
{
    const QPointer<AppState> self(this);
    const BillingError signInFirst = BillingError::server(signInFirstText());
    if (!sessionIsCurrent(generation)) {
        throw signInFirst;
    }
    const std::optional<QString> accessToken = storedAccessToken();
    if (!accessToken) {
        throw signInFirst;
    }

    const std::shared_ptr<APIClientProtocol> api = m_env->api();
    const QUrl returnURL = AppConfig::websitePage(QStringLiteral("account"));
    BillingPortalResponse response;
    std::exception_ptr failure;
    // The exception is kept rather than handled in place because co_await cannot appear inside a
    // catch handler, and the refresh below needs to await.
    try {
        const QString deviceID = m_env->identity()->getOrCreateID();
        auto create = api->createBillingPortalSession(*accessToken, deviceID, returnURL);
        response = co_await create;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        throw signInFirst;
    }
    if (!failure) {
        // Checked again because the user may have signed out or in while the request was out.
        if (!sessionIsCurrent(generation)) {
            throw signInFirst;
        }
        // The link is handed to the desktop to open: anything but a web page (a file, another program's
        // scheme) is refused.
        if (!AppConfig::isWebPage(response.url)) {
            throw BillingError::server(
                t(QStringLiteral("invalid billing link"), QStringLiteral("账单链接无效")));
        }
        co_return response.url;
    }
    // Only the first failure may lead to a refresh; if one happened, the whole fetch runs again
    // from the token read.
    if (!retriedAfterRefresh) {
        auto refresh = refreshSessionIfUnauthorized(failure, generation);
        const bool refreshed = co_await refresh;
        if (!self) {
            throw signInFirst;
        }
        if (refreshed) {
            auto retry = fetchBillingPortalURL(true, generation);
            co_return co_await retry;
        }
    }
    // Any failure that was not retried, or a failure of the retry, becomes a server error with
    // text in the resolved language.
    throw BillingError::server(AppStateErrors::userText(failure, resolvedLanguage()));
}
