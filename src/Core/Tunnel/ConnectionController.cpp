#include "Core/Tunnel/ConnectionController.h"

#include "App/AppEnvironment.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Logs/LogStore.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Power/PowerObserver.h"
#include "Core/Security/SecretRedactor.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/SettingsStore.h"

ConnectionController::ConnectionController(AppEnvironment &env, VPNManagerService *vpnManager,
                                           NetworkMonitor *networkMonitor, PowerObserver *power,
                                           LogStore *logStore, bool simulated,
                                           AutoReconnectEnabled autoReconnectEnabled, Clock &clock,
                                           SettingsStore *settings, QObject *parent)
    : QObject(parent), m_env(env), m_autoReconnectEnabled(std::move(autoReconnectEnabled)),
      m_forceSimulated(simulated), m_clock(clock),
      m_settings(settings ? *settings : SettingsStore::standard())
{
    // Services the caller did not give are made here and die with the controller.
    m_vpnManager =
        vpnManager ? vpnManager : new VPNManagerService(TunnelSystem::standard(), m_settings, this);
    m_networkMonitor = networkMonitor ? networkMonitor : new NetworkMonitor(PathSource::makeDefault(), this);
    m_power = power ? power : new PowerObserver(PowerSource::shared(), this);
    m_logStore = logStore ? logStore : new LogStore(LogStore::defaultCapacity, m_clock, this);
    // Asks nothing until it is given endpoints.
    m_leakProbe = new LeakProbeService(m_env.network(), m_clock, {}, this);
    if (!m_autoReconnectEnabled) {
        m_autoReconnectEnabled = [] { return true; };
    }

    m_networkMonitor->start();
    m_power->start();

    // Each subscription ends with the controller (it is the connection's context object).
    m_cancellables.push_back(
        QObject::connect(m_networkMonitor, &NetworkMonitor::pathChanged, this,
                         [this](const NetworkPath &path) { handleNetworkChange(path); }));
    m_cancellables.push_back(QObject::connect(m_power, &PowerObserver::didWake, this, [this] {
        if (m_state.kind() == ConnectionState::Kind::connected) {
            scheduleReconnect(QStringLiteral("system wake"), wakeDebounce);
        }
    }));
    m_cancellables.push_back(QObject::connect(m_vpnManager, &VPNManagerService::statusChanged, this,
                                              [this] { handleNEStatus(m_vpnManager->status()); }));
    // As a subscriber to a published value, the current status is seen once at once.
    handleNEStatus(m_vpnManager->status());
}

ConnectionController::~ConnectionController()
{
    for (const auto &connection : m_cancellables) {
        QObject::disconnect(connection);
    }
    // Suspended runs and waits wake up, find the controller gone and end without touching it.
    m_lifetime.request_stop();
    m_connectTask.cancel();
    m_reconnectTask.cancel();
}

void ConnectionController::setState(const ConnectionState &state)
{
    m_state = state;
    emit stateChanged();
}

void ConnectionController::log(LogLine::Source source, LogLine::Level level, const QString &message)
{
    m_logStore->append(LogLine::make(source, level, SecretRedactor::redactString(message), m_clock));
}

ConnectionMetadata ConnectionController::currentMetadata() const
{
    return ConnectionMetadata::make(m_clock.wallNow());
}

void ConnectionController::cancelConnect()
{
    cancelReconnect();
    if (m_connectTask.isValid()) {
        log(LogLine::Source::app, LogLine::Level::info, QStringLiteral("cancel requested"));
        // The connect call that started the run clears the handle when the run has ended.
        m_connectTask.cancel();
    }
}

void ConnectionController::cancelReconnect()
{
    const bool wasReconnecting = m_state.kind() == ConnectionState::Kind::reconnecting;
    m_reconnectGeneration += 1;
    if (m_reconnectTask.isValid()) {
        m_reconnectTask.cancel();
        m_reconnectTask = {};
    }
    if (wasReconnecting) {
        if (m_vpnManager->status() == TunnelStatus::connected && m_reconnectPreviousMetadata) {
            setState(ConnectionState::connected(*m_reconnectPreviousMetadata));
        } else {
            setState(ConnectionState::disconnected());
        }
    }
    m_reconnectPreviousMetadata.reset();
}

QString ConfigFileError::description() const
{
    return QStringLiteral("Error Domain=") + domain + QStringLiteral(" Code=") + QString::number(m_code) +
           QStringLiteral(" \"") + m_localizedDescription + QLatin1Char('"');
}
