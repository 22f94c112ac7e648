#pragma once

#include "Platform/TunnelSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <chrono>

// How long each call to the tunnel provider may take.
struct LinuxTunnelProviderTimeouts
{
    // Status, last disconnect error and stop: the provider answers these from what it knows.
    std::chrono::milliseconds query{5000};
    // A start is accepted or refused once the provider has checked what it is given.
    std::chrono::milliseconds start{30000};
    // A person may be answering an authorisation prompt; a caller that gives up stops waiting sooner.
    std::chrono::milliseconds activation{std::chrono::minutes(5)};
};

// The tunnel system on Linux: profiles in an owner-only JSON file in the user's configuration
// directory (outside the client's own folder, so that removing the client's data keeps them), written
// atomically; sessions and activation through the provider's bus service (LinuxTunnelProviderBus.h).
class LinuxTunnelSystem final : public TunnelSystem
{
    Q_OBJECT

public:
    using Timeouts = LinuxTunnelProviderTimeouts;
    // Longer texts from the provider (errors, answers) are cut to this many characters.
    static constexpr qsizetype maxProviderTextLength = 1024;

    explicit LinuxTunnelSystem(QString profilesFilePath = defaultProfilesFilePath(),
                               QDBusConnection bus = busFromEnvironment(), Timeouts timeouts = {},
                               QObject *parent = nullptr);

    // <user configuration directory>/quorvane-tunnel/profiles.json
    static QString defaultProfilesFilePath();
    // The system bus, unless QV_TUNNEL_BUS names "session" or a bus address.
    static QDBusConnection busFromEnvironment();

    const QString &profilesFilePath() const { return m_path; }

    void submitActivationRequest(const QString &providerIdentifier, ActivationHandler onAnswer) override;

protected:
    QCoro::Task<std::vector<StoredProfile>> loadStoredProfiles() override;
    QCoro::Task<QString> storeProfile(StoredProfile profile) override;
    QCoro::Task<void> removeStoredProfile(QString identifier) override;
    QCoro::Task<void> startTunnel(QString profileIdentifier) override;
    void stopTunnel(const QString &profileIdentifier) override;
    QCoro::Task<std::optional<TunnelError>> fetchLastDisconnectError(QString profileIdentifier) override;

private slots:
    void onStatusChanged(const QString &profileIdentifier, int status);
    void onProviderGone();

private:
    // A file that is not a profile list fails this read and is set aside, so that the next read starts
    // without profiles.
    std::vector<StoredProfile> readProfiles() const;
    TunnelError setAsideUnreadable(const QString &reason) const;
    void writeProfiles(const std::vector<StoredProfile> &profiles) const;
    QDBusMessage providerCall(const QString &method) const;
    // onReply gets the reply or the error on a later turn of the event loop.
    void call(QDBusMessage message, std::chrono::milliseconds timeout,
              std::function<void(const QDBusMessage &)> onReply);
    QCoro::Task<QDBusMessage> send(QDBusMessage message, std::chrono::milliseconds timeout);
    QCoro::Task<void> refreshStatus(QString profileIdentifier);

    QString m_path;
    QDBusConnection m_bus;
    Timeouts m_timeouts;
    QSet<QString> m_statusQueried;
};

// Turns a bus error reply into a tunnel error: the provider's own errors keep their text (cut to
// LinuxTunnelSystem::maxProviderTextLength), a provider that is not there says so.
TunnelError tunnelErrorFromBusReply(const QDBusMessage &reply);
