#pragma once

#include "Core/Concurrency/Completion.h"
#include "Core/Tunnel/VPNManagerError.h"
#include "Platform/SettingsStore.h"
#include "Platform/TunnelSystem.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

// What the service knows about the VPN profile's standing.
enum class VPNAuthorizationStatus { unknown, authorized, denied, missing };

// The client's only owner of the VPN profile of the tunnel provider: activates the provider, installs
// and prunes the profile, keeps it in line with the kill switch, writes the engine configuration into
// it, starts and stops the tunnel and follows its status. Main thread only; the service must outlive
// every operation it runs.
class VPNManagerService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int status READ statusRawValue NOTIFY statusChanged)
    Q_PROPERTY(int authorization READ authorizationRawValue NOTIFY authorizationChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)
    Q_PROPERTY(bool killSwitchEnabled READ killSwitchEnabled WRITE setKillSwitchEnabled NOTIFY
                   killSwitchEnabledChanged)

public:
    static inline const QString killSwitchKey = QStringLiteral("qv.killSwitch");

    explicit VPNManagerService(TunnelSystem &tunnelSystem = TunnelSystem::standard(),
                               SettingsStore &settings = SettingsStore::standard(),
                               QObject *parent = nullptr);
    ~VPNManagerService() override;

    const QString providerBundleID = QStringLiteral("com.quorvane.client.tunnel");
    const QString displayName = QStringLiteral("quorvane VPN");

    // Last known status of the loaded profile's tunnel. Observers see every assignment.
    TunnelStatus status() const { return m_status; }
    VPNAuthorizationStatus authorization() const { return m_authorization; }
    // Last activation or kill-switch failure.
    const std::optional<QString> &lastError() const { return m_lastError; }
    bool killSwitchEnabled() const { return m_killSwitchEnabled; }
    // Stores the setting and applies it to the loaded profile in a task of its own (not awaited).
    void setKillSwitchEnabled(bool enabled);

    // The loaded profile, if any.
    std::shared_ptr<TunnelProfile> manager() const { return m_manager; }

    // Activates the provider, then loads the current profile (removing stale ones), enabling it and
    // applying the kill switch, or creates a new one. A stop request ends the wait for the activation
    // with CancellationError.
    QCoro::Task<void> installIfNeeded(std::stop_token token = {});

    // Writes the engine configuration and its settings into the profile when any of them changed, after a
    // full install whose activation wait a stop request ends with CancellationError.
    QCoro::Task<void> updateConfiguration(QByteArray config, std::optional<QString> preferredServerID,
                                          bool detailedLogs, QString clashAPISecret,
                                          std::stop_token token = {});
    // Asks the provider to start the tunnel; does not wait for it to come up.
    QCoro::Task<void> startTunnel();
    // Asks the provider to stop the tunnel, when a profile is loaded.
    void stop();
    // Removes every profile of the provider and installs a new one. A stop request before the removal
    // leaves the profiles alone; one after it still installs the new profile, then throws
    // CancellationError without waiting for the activation.
    QCoro::Task<void> reinstallProfile(std::stop_token token = {});
    // The error of the tunnel's last disconnection; none without a loaded profile. Never throws.
    QCoro::Task<std::optional<TunnelError>> fetchLastDisconnectError();

    // Identifies the build that wrote a profile; a profile of another build is replaced.
    static QString currentProfileBuildID();
    static bool providerConfigurationIsCurrent(const std::optional<ProviderConfiguration> &configuration);

signals:
    void statusChanged();
    void authorizationChanged();
    void lastErrorChanged();
    void killSwitchEnabledChanged();

private:
    int statusRawValue() const { return static_cast<int>(m_status); }
    int authorizationRawValue() const { return static_cast<int>(m_authorization); }
    QString lastErrorText() const { return m_lastError.value_or(QString()); }

    void setStatus(TunnelStatus status);
    void setAuthorization(VPNAuthorizationStatus authorization);
    void setLastError(std::optional<QString> error);

    void followStatus(TunnelSession *session);
    // A loaded or freshly written profile becomes the loaded one: its tunnel's status is published and
    // the profile counts as authorised.
    void adopt(std::shared_ptr<TunnelProfile> profile);
    QCoro::Task<void> activateSystemExtensionIfNeeded(std::stop_token token);
    // The profile part of the install: loads the current profile (removing stale ones), enables it and
    // applies the kill switch, or creates a new one.
    QCoro::Task<void> installProfile();
    void finishSystemExtensionRequest(const TunnelSystem::ActivationAnswer &answer);
    QCoro::Task<TunnelProfileList> loadSavedManagers();
    QCoro::Task<std::shared_ptr<TunnelProfile>> loadCurrentSavedManager();
    QCoro::Task<void> applyKillSwitch();
    // Writes the profile to the preferences and reads it back; the platform's failure is returned, not
    // thrown. It needs nothing of the service, which a kill-switch task may outlive.
    static QCoro::Task<std::optional<TunnelError>> saveAndReload(TunnelSystem &system,
                                                                 std::shared_ptr<TunnelProfile> profile);
    static ProviderConfiguration baseProviderConfiguration(const QString &providerBundleID,
                                                           const QByteArray &singBoxConfig,
                                                           std::optional<bool> detailedLogs,
                                                           std::optional<QString> clashAPISecret);
    // Gives the profile the provider's protocol, with serverAddress, configuration and the kill switch's
    // current setting, and enables it. Every field of the protocol is written.
    void configureProfile(TunnelProfile &profile, const QString &serverAddress,
                          ProviderConfiguration configuration) const;

    struct PendingActivation
    {
        std::uint64_t request = 0;
        Completion<void> handle;
    };

    TunnelSystem &m_tunnelSystem;
    SettingsStore &m_settings;
    TunnelStatus m_status = TunnelStatus::invalid;
    VPNAuthorizationStatus m_authorization = VPNAuthorizationStatus::unknown;
    std::optional<QString> m_lastError;
    std::shared_ptr<TunnelProfile> m_manager;
    std::optional<PendingActivation> m_systemExtensionContinuation;
    std::uint64_t m_requestCounter = 0;
    bool m_killSwitchEnabled = true;
};
