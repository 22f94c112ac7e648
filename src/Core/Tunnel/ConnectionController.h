#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Job.h"
#include "Core/Config/ConfigService.h"
#include "Core/Logs/LogLine.h"
#include "Core/Tunnel/ConnectionMetadata.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Platform/TunnelSystem.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

class AppEnvironment;
class LeakProbeService;
class LogStore;
class NetworkMonitor;
class PowerObserver;
class SettingsStore;
class VPNManagerError;
class VPNManagerService;
struct NetworkPath;

// Brings the device-wide tunnel up and down and owns the published connection state. One connect run
// at a time; while a run or a user disconnect drives the state, the system's VPN status is not mirrored
// into it. Main thread only.
class ConnectionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ConnectionState state READ state NOTIFY stateChanged)

public:
    using AutoReconnectEnabled = std::function<bool()>;
    using PreferredServerHostProvider = std::function<std::optional<QString>()>;

    static constexpr std::chrono::seconds cachedConfigMaxAge{600};
    static constexpr std::chrono::milliseconds statusPollInterval{150};
    static constexpr std::chrono::seconds connectTimeout{30};
    static constexpr std::chrono::seconds stopTimeout{10};
    static constexpr std::chrono::seconds repairStopTimeout{5};
    static constexpr std::chrono::milliseconds networkChangeDebounce{900};
    static constexpr std::chrono::milliseconds wakeDebounce{250};

    // Services left null are made here and owned by the controller; given ones must outlive it. settings
    // is the user-defaults store ("showDetailedLogs", and the VPN manager made here).
    explicit ConnectionController(AppEnvironment &env, VPNManagerService *vpnManager = nullptr,
                                  NetworkMonitor *networkMonitor = nullptr, PowerObserver *power = nullptr,
                                  LogStore *logStore = nullptr, bool simulated = false,
                                  AutoReconnectEnabled autoReconnectEnabled = {},
                                  Clock &clock = Clock::system(), SettingsStore *settings = nullptr,
                                  QObject *parent = nullptr);
    ~ConnectionController() override;

    const ConnectionState &state() const { return m_state; }
    LogStore &logStore() const { return *m_logStore; }
    VPNManagerService &vpnManager() const { return *m_vpnManager; }
    LeakProbeService &leakProbe() const { return *m_leakProbe; }
    // The tunnel's status as a real connection reports it: the VPN manager's, or for the simulated
    // connection the status its tunnel would have. Every change of the latter comes with a state change.
    TunnelStatus tunnelStatus() const;

    // Host of the server the user picked; the application state sets it after construction.
    PreferredServerHostProvider preferredServerHostProvider = [] { return std::optional<QString>(); };

    // Starts a run unless one is in flight or the state forbids it, and waits for the run it started.
    QCoro::Task<void> connect(bool allowFromReconnect);
    // The main button: cancels a connect under way, disconnects a live tunnel, or connects.
    QCoro::Task<void> toggle();
    // User disconnect; a connect under way is cancelled instead.
    QCoro::Task<void> disconnect();
    // Drops a pending reconnect and asks the run in flight to stop.
    void cancelConnect();

signals:
    // Sent after every assignment of the state.
    void stateChanged();

private:
    friend class ConnectionControllerTestAccess;

    // What the VPN profile is given; kept so that the profile repair hands over exactly the same.
    struct ProfileConfiguration
    {
        QByteArray data;
        std::optional<QString> preferredServerID;
        bool detailedLogs = false;
        QString clashAPISecret;
    };
    struct Normalized
    {
        QByteArray data;
        bool changed = false;
    };
    struct Pinned
    {
        QByteArray data;
        std::optional<QString> pinnedTag;
    };

    // Core.
    void cancelReconnect();
    void setState(const ConnectionState &state);
    void log(LogLine::Source source, LogLine::Level level, const QString &message);
    ConnectionMetadata currentMetadata() const;

    // The connect sequence.
    static QCoro::Task<void> runConnectTask(QPointer<ConnectionController> self, std::stop_token stop);
    QCoro::Task<void> runConnect(std::stop_token stop);
    QCoro::Task<void> runSimulatedConnect(std::stop_token stop);
    QCoro::Task<void> recordPreConnectIp(std::stop_token stop);
    void finishConnected();
    // Runs the leak probe on the next turn, on its own.
    void startLeakProbe();

    // The configuration stage.
    QCoro::Task<ProfileConfiguration> prepareConfiguration(std::stop_token stop);
    std::optional<QString> freshCachedConfigURL(Clock::Duration maxAge) const;
    QCoro::Task<ConfigService::Outcome> fetchAndPersistConfigWithAuthRefresh(std::stop_token stop);
    static QCoro::Task<QByteArray> readConfigBlob(QString url);
    static QCoro::Task<Normalized> normalizeConfigBlob(QByteArray data);
    // Replaces the file only while it still holds replaced, under the configuration writer's lock, so a
    // configuration written meanwhile by the pipeline is never overwritten with an older one.
    static QCoro::Task<void> persistRepairedConfig(QByteArray data, QString url, QByteArray replaced,
                                                   std::mutex &writerLock);
    static Pinned rewriteConfigForPinnedHost(const QByteArray &data, const QString &host);

    // Failures, status waits and the profile repair.
    void handleFailure(const std::exception_ptr &error);
    QCoro::Task<void> runCancellationRoad();
    // Asks the tunnel to stop and waits up to 10 s for it, then shows disconnected, logs message and gives
    // the state machine back.
    QCoro::Task<void> stopTunnelThenShowDisconnected(QString message);
    // The published status, logged when it differs from lastLogged (which then follows it).
    TunnelStatus readStatusLoggingChange(TunnelStatus &lastLogged);
    QCoro::Task<void> repairProfileAndConnect(ProfileConfiguration profile, std::stop_token stop);
    QCoro::Task<void> waitForVPNStatus(TunnelStatus target, Clock::Duration timeout, std::stop_token stop);
    QCoro::Task<bool> waitForVPNStop(Clock::Duration timeout, std::stop_token stop);
    QCoro::Task<std::optional<QString>> extensionFailureDetail();
    static bool shouldRetryAfterProfileRepair(const VPNManagerError &error);
    static ConnectionError connectionError(const VPNManagerError &error);
    static QString label(TunnelStatus status);
    // The error's default textual form, and the text a person is shown for it.
    static QString defaultTextualForm(const std::exception_ptr &error);
    static QString localizedDescription(const std::exception_ptr &error);

    // Toggle, disconnect, system status and auto-reconnect.
    // cancelConnect(), then waits until the run that was in flight, if any, has ended.
    QCoro::Task<void> cancelConnectAndWait();
    void handleNetworkChange(const NetworkPath &path);
    void handleNEStatus(TunnelStatus status);
    void scheduleReconnect(const QString &reason, Clock::Duration debounce);
    static QCoro::Task<void> runReconnect(QPointer<ConnectionController> self, Clock::Duration debounce,
                                          std::int64_t generation, std::stop_token stop);

    ConnectionState m_state;
    LogStore *m_logStore = nullptr;
    VPNManagerService *m_vpnManager = nullptr;
    LeakProbeService *m_leakProbe = nullptr;
    AppEnvironment &m_env;
    NetworkMonitor *m_networkMonitor = nullptr;
    PowerObserver *m_power = nullptr;
    std::vector<QMetaObject::Connection> m_cancellables;
    std::optional<QString> m_lastConfigURL;
    AutoReconnectEnabled m_autoReconnectEnabled;
    Job<void> m_connectTask;
    Job<void> m_reconnectTask;
    std::int64_t m_reconnectGeneration = 0;
    std::optional<ConnectionMetadata> m_reconnectPreviousMetadata;
    const bool m_forceSimulated;
    // Whether a simulated run has got as far as a real run gets once it has installed the tunnel's profile.
    bool m_simulatedProfileInstalled = false;
    bool m_ownsStateMachine = false;

    Clock &m_clock;
    SettingsStore &m_settings;
    // Stopped when the controller goes, so that waits which no cancel may cut short still end with it.
    std::stop_source m_lifetime;
};

// A failure to read or write the cached configuration file, in the platform's error form.
class ConfigFileError final : public ErrorBase
{
public:
    ConfigFileError(int code, QString localizedDescription)
        : m_code(code), m_localizedDescription(std::move(localizedDescription))
    {}
    static inline const QString domain = QStringLiteral("QFileDevice");

    int code() const { return m_code; }
    const QString &localizedDescription() const { return m_localizedDescription; }
    // Domain, code and description, as the system describes its own errors.
    QString description() const override;

private:
    int m_code;
    QString m_localizedDescription;
};
