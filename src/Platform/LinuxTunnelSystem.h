#pragma once

#include "Platform/TunnelSystem.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The tunnel system on Linux: profiles in an owner-only JSON file in the user's configuration
// directory (outside the client's own folder, so that removing the client's data keeps them), written
// atomically; sessions and activation through the provider's bus service (LinuxTunnelProviderBus.h).
class LinuxTunnelSystem final : public TunnelSystem
{
    Q_OBJECT

public:
    explicit LinuxTunnelSystem(QString profilesFilePath = defaultProfilesFilePath(),
                               QDBusConnection bus = busFromEnvironment(), QObject *parent = nullptr);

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
    void call(QDBusMessage message, int timeout, std::function<void(const QDBusMessage &)> onReply);
    QCoro::Task<QDBusMessage> send(QDBusMessage message, int timeout = -1);
    QCoro::Task<void> refreshStatus(QString profileIdentifier);

    QString m_path;
    QDBusConnection m_bus;
    QSet<QString> m_statusQueried;
};

// Turns a bus error reply into a tunnel error: the provider's own errors keep their text, a provider
// that is not there says so.
TunnelError tunnelErrorFromBusReply(const QDBusMessage &reply);
