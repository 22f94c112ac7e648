/*
 * Handles how a connect run ends badly and how it waits on the system tunnel. handleFailure turns
 * the caught exception into a failed state. stopTunnelThenShowDisconnected stops the tunnel,
 * waits, and then shows disconnected; both release m_ownsStateMachine. waitForVPNStatus and
 * waitForVPNStop poll the manager every statusPollInterval against a continuous clock, logging
 * each status change once. repairProfileAndConnect is the single retry accepted by
 * shouldRetryAfterProfileRepair. The static helpers turn errors and statuses into text and
 * ConnectionError values.
 */
#include "Core/Tunnel/ConnectionController.h"

#include "App/AppEnvironment.h"
#include "Core/API/APIError.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Config/ConfigServiceError.h"
#include "Core/Config/DebugText.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/PlatformNames.h"

// The first matching handler wins. Config service errors become invalidConfig, VPN manager errors
// are mapped by connectionError, and anything else becomes unknown. For unknown errors the state
// gets the localized text and the log gets the debug form.
void ConnectionController::handleFailure(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ConfigServiceError &e) {
        const QString form = e.description();
        setState(ConnectionState::failed(ConnectionError::invalidConfig(form)));
        log(LogLine::Source::app, LogLine::Level::error, QStringLiteral("config error: ") + form);
    } catch (const VPNManagerError &e) {
        setState(ConnectionState::failed(connectionError(e)));
        log(LogLine::Source::app, LogLine::Level::error,
            QStringLiteral("vpn error: ") + e.debugDescription());
    } catch (...) {
        setState(ConnectionState::failed(ConnectionError::unknown(localizedDescription(error))));
        log(LogLine::Source::app, LogLine::Level::error,
            QStringLiteral("unknown error: ") + defaultTextualForm(error));
    }
    // The tunnel is left as it is; the status mirror takes over from here.
    m_ownsStateMachine = false;
}

QCoro::Task<void> ConnectionController::runCancellationRoad()
{
    auto stopping = stopTunnelThenShowDisconnected(QStringLiteral("connect cancelled by user"));
    co_await stopping;
}

QCoro::Task<void> ConnectionController::stopTunnelThenShowDisconnected(QString message)
{
    QPointer<ConnectionController> self(this);
    // The stop is requested before polling starts; the wait's result is ignored, so disconnected
    // is shown even after a stop timeout.
    m_vpnManager->stop();
    // A cancel that led here does not cut this wait short; only the controller's end does.
    auto wait = waitForVPNStop(stopTimeout, m_lifetime.get_token());
    co_await wait;
    if (!self) {
        co_return;
    }
    setState(ConnectionState::disconnected());
    log(LogLine::Source::app, LogLine::Level::info, message);
    m_ownsStateMachine = false;
}

// Callers start lastLogged at invalid, so an initial invalid reading is not logged while the first
// other status is.
TunnelStatus ConnectionController::readStatusLoggingChange(TunnelStatus &lastLogged)
{
    const TunnelStatus status = m_vpnManager->status();
    if (status != lastLogged) {
        log(LogLine::Source::system, LogLine::Level::info, QStringLiteral("NEVPN status: ") + label(status));
        lastLogged = status;
    }
    return status;
}

// Stops, reinstalls the profile, rewrites the same configuration, and starts again. Every failure
// propagates to runConnect's outer handler, which does not attempt a second repair.
QCoro::Task<void> ConnectionController::repairProfileAndConnect(ProfileConfiguration profile,
                                                                std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    const auto ensureAlive = [&self] {
        if (!self) {
            throw CancellationError();
        }
    };
    log(LogLine::Source::system, LogLine::Level::warn,
        PlatformNames::osName() +
            QStringLiteral(" rejected the saved VPN profile; reinstalling it and retrying once"));
    m_vpnManager->stop();
    // The stop result is ignored; reinstallProfile is reached even after a timeout.
    auto stopped = waitForVPNStop(repairStopTimeout, stop);
    co_await stopped;
    ensureAlive();
    // A stop wait cut short by a cancel must not go on to remove the profile: the reinstall checks first.
    auto reinstall = m_vpnManager->reinstallProfile(stop);
    co_await reinstall;
    ensureAlive();
    auto update = m_vpnManager->updateConfiguration(profile.data, profile.preferredServerID,
                                                    profile.detailedLogs, profile.clashAPISecret, stop);
    co_await update;
    ensureAlive();
    auto start = m_vpnManager->startTunnel();
    co_await start;
    ensureAlive();
    auto wait = waitForVPNStatus(TunnelStatus::connected, connectTimeout, stop);
    co_await wait;
    ensureAlive();
    finishConnected();
}

// Throws startFailed on timeout, on invalid, or on disconnected after connecting or reasserting
// was seen. Throws CancellationError if the controller goes away; stop interrupts through the
// sleep. Example: disconnected, connecting, disconnected throws the extension's detail or "tunnel
// started then disconnected". A disconnected reading before any start keeps polling.
QCoro::Task<void> ConnectionController::waitForVPNStatus(TunnelStatus target, Clock::Duration timeout,
                                                         std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    const Clock::ContinuousTime start = m_clock.continuousNow();
    TunnelStatus lastLogged = TunnelStatus::invalid;
    bool started = false;
    for (;;) {
        // The limit is tested before the status is read, so a late arrival still counts as a timeout.
        if (m_clock.continuousNow() - start >= timeout) {
            auto fetch = extensionFailureDetail();
            const std::optional<QString> detail = co_await fetch;
            if (!self) {
                throw CancellationError();
            }
            // The "status stuck at" wording is matched by shouldRetryAfterProfileRepair when the
            // label is disconnected.
            QString text = QStringLiteral("timeout waiting for the tunnel to come up. status stuck at ") +
                           label(m_vpnManager->status());
            if (detail) {
                text += QStringLiteral(": ") + *detail;
            }
            throw VPNManagerError::startFailed(text);
        }
        const TunnelStatus status = readStatusLoggingChange(lastLogged);
        if (status == target) {
            co_return;
        }
        if (status == TunnelStatus::invalid) {
            throw VPNManagerError::startFailed(PlatformNames::invalidTunnelConfiguration());
        }
        if (status == TunnelStatus::disconnected && started) {
            auto fetch = extensionFailureDetail();
            const std::optional<QString> detail = co_await fetch;
            if (!self) {
                throw CancellationError();
            }
            throw VPNManagerError::startFailed(
                detail.value_or(QStringLiteral("tunnel started then disconnected")));
        }
        if (status == TunnelStatus::connecting || status == TunnelStatus::reasserting) {
            started = true;
        }
        auto pause = sleepFor(m_clock, statusPollInterval, stop);
        co_await pause;
        if (!self) {
            throw CancellationError();
        }
    }
}

// Returns true once the status is invalid or disconnected. It returns false on timeout, which is
// logged, on stop, or when the controller is gone. A cancelled sleep is caught here, so this never
// throws CancellationError.
QCoro::Task<bool> ConnectionController::waitForVPNStop(Clock::Duration timeout, std::stop_token stop)
{
    QPointer<ConnectionController> self(this);
    const Clock::ContinuousTime start = m_clock.continuousNow();
    TunnelStatus lastLogged = TunnelStatus::invalid;
    for (;;) {
        if (m_clock.continuousNow() - start >= timeout) {
            log(LogLine::Source::system, LogLine::Level::warn,
                QStringLiteral("timeout waiting for the tunnel to stop. status stuck at ") +
                    label(m_vpnManager->status()) + QLatin1Char('.'));
            co_return false;
        }
        const TunnelStatus status = readStatusLoggingChange(lastLogged);
        if (status == TunnelStatus::invalid || status == TunnelStatus::disconnected) {
            co_return true;
        }
        bool interrupted = false;
        try {
            auto pause = sleepFor(m_clock, statusPollInterval, stop);
            co_await pause;
        } catch (const CancellationError &) {
            interrupted = true;
        }
        if (interrupted || !self) {
            co_return false;
        }
    }
}

// Gives nothing when the extension reported no error or the controller is gone; otherwise it logs
// domain and code and returns only the localized text.
QCoro::Task<std::optional<QString>> ConnectionController::extensionFailureDetail()
{
    QPointer<ConnectionController> self(this);
    auto fetch = m_vpnManager->fetchLastDisconnectError();
    const std::optional<TunnelError> error = co_await fetch;
    if (!error || !self) {
        co_return std::nullopt;
    }
    log(LogLine::Source::system, LogLine::Level::error,
        QStringLiteral("tunnel extension error: ") + error->localizedDescription() +
            QStringLiteral(" (domain=") + error->domain() + QStringLiteral(" code=") +
            QString::number(error->code()) + QLatin1Char(')'));
    co_return error->localizedDescription();
}

// Only startFailed qualifies, matched case-insensitively on lowered detail text. Example:
// "...status stuck at disconnected" retries, while "...status stuck at connecting" does not.
bool ConnectionController::shouldRetryAfterProfileRepair(const VPNManagerError &error)
{
    if (error.kind() != VPNManagerError::Kind::startFailed) {
        return false;
    }
    const QString text = error.detail().toLower();
    for (const char *phrase : {"internal error", "configuration is invalid", "status stuck at disconnected",
                               "tunnel started then disconnected"}) {
        if (text.contains(QLatin1String(phrase))) {
            return true;
        }
    }
    return false;
}

ConnectionError ConnectionController::connectionError(const VPNManagerError &error)
{
    using Kind = VPNManagerError::Kind;
    switch (error.kind()) {
    case Kind::saveFailed:
    case Kind::startFailed:
        return ConnectionError::processStartFailed(error.detail());
    case Kind::stopFailed:
        return ConnectionError::processExitedUnexpectedly(error.detail());
    case Kind::systemExtensionInstallFailed:
        return ConnectionError::systemExtensionInstallFailed(error.detail());
    case Kind::notLoaded:
        return ConnectionError::helperNotInstalled();
    case Kind::systemExtensionApprovalRequired:
        return ConnectionError::systemExtensionApprovalRequired();
    }
    // Reached only for a kind value outside the listed cases.
    return ConnectionError::unknown(error.detail());
}

QString ConnectionController::label(TunnelStatus status)
{
    switch (status) {
    case TunnelStatus::invalid:
        return QStringLiteral("invalid");
    case TunnelStatus::disconnected:
        return QStringLiteral("disconnected");
    case TunnelStatus::connecting:
        return QStringLiteral("connecting");
    case TunnelStatus::connected:
        return QStringLiteral("connected");
    case TunnelStatus::reasserting:
        return QStringLiteral("reasserting");
    case TunnelStatus::disconnecting:
        return QStringLiteral("disconnecting");
    }
    // Values outside the named cases print their number, as other(n).
    return QStringLiteral("other(%1)").arg(static_cast<int>(status));
}

// Builds the log text for handleFailure's unknown case; handlers are tried in order, so the first
// matching type decides the form.
QString ConnectionController::defaultTextualForm(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const VPNManagerError &e) {
        return e.debugDescription();
    } catch (const AppEnvironment::EnvironmentError &e) {
        return QStringLiteral("clashAPISecretUnavailable(") + quotedDebugText(e.detail()) + QLatin1Char(')');
    } catch (const ErrorBase &e) {
        // Platform errors (tunnel, file) describe themselves with domain and code; our own enumerations
        // give their case and payload.
        return e.description();
    } catch (...) {
        return describeException(error);
    }
}

// Builds the text shown in the failed state for errors with no dedicated handling in
// handleFailure.
QString ConnectionController::localizedDescription(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TunnelError &e) {
        return e.localizedDescription();
    } catch (const ConfigFileError &e) {
        return e.localizedDescription();
    } catch (const VPNManagerError &e) {
        return e.errorDescription();
    } catch (const APIError &e) {
        return e.englishMessage();
    } catch (...) {
        return describeException(error);
    }
}
