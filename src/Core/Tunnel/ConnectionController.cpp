#include "Core/Tunnel/ConnectionController.h"

#include "App/AppEnvironment.h"
#include "Core/Diagnostics/LeakProbeService.h"
#include "Core/Logs/LogStore.h"
#include "Core/Network/NetworkMonitor.h"
#include "Core/Power/PowerObserver.h"
#include "Core/Security/SecretRedactor.h"
#include "Core/Tunnel/VPNManagerService.h"
#include "Platform/SettingsStore.h"

namespace {

// What the VPN manager reports along a real run: no profile until the first run installs one, then the
// tunnel goes up while the state is connecting and stays up through a reconnect's wait, until it is stopped.
TunnelStatus simulatedTunnelStatus(const ConnectionState &state, bool profileInstalled)
{
    if (!profileInstalled) {
        return TunnelStatus::invalid;
    }
    switch (state.kind()) {
    case ConnectionState::Kind::connecting:
        return TunnelStatus::connecting;
    case ConnectionState::Kind::connected:
    case ConnectionState::Kind::reconnecting:
        return TunnelStatus::connected;
    case ConnectionState::Kind::disconnecting:
        return TunnelStatus::disconnecting;
    case ConnectionState::Kind::idle:
    case ConnectionState::Kind::loggedOut:
    case ConnectionState::Kind::helperRequired:
    case ConnectionState::Kind::preparing:
    case ConnectionState::Kind::downloadingConfig:
    case ConnectionState::Kind::validatingConfig:
    case ConnectionState::Kind::failed:
    case ConnectionState::Kind::disconnected:
        break;
    }
    return TunnelStatus::disconnected;
}

} // namespace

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

TunnelStatus ConnectionController::tunnelStatus() const
{
    if (!m_forceSimulated) {
        return m_vpnManager->status();
    }
    return simulatedTunnelStatus(m_state, m_simulatedProfileInstalled);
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
