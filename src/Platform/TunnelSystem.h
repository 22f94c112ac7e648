#pragma once

#include "Core/Concurrency/ErrorBase.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// The operating system's side of the tunnel: VPN profiles, one session per profile, and activation of
// the privileged tunnel provider. The client talks to the provider only through this facade.

// Status of a profile's tunnel. The provider may report values outside the named ones; they are kept
// as they are (an enumeration with a fixed underlying type holds any int).
enum class TunnelStatus : int {
    invalid = 0,
    disconnected = 1,
    connecting = 2,
    connected = 3,
    reasserting = 4,
    disconnecting = 5,
};

// The status a provider's number stands for; nullopt for a number outside the enumeration.
std::optional<TunnelStatus> tunnelStatusFromRaw(int raw);

// A failure reported by the tunnel system or the provider.
class TunnelError final : public ErrorBase
{
public:
    // Errors about profiles and their preferences; the codes below belong to this domain.
    static inline const QString vpnErrorDomain = QStringLiteral("TunnelSystemErrorDomain");
    enum VPNCode {
        configurationInvalid = 1,
        configurationDisabled = 2,
        connectionFailed = 3,
        configurationStale = 4,
        // The preferences could not be read or written.
        configurationReadWriteFailed = 5,
        configurationUnknown = 6,
    };
    // Errors the provider reports about its own work (start refusals, disconnects).
    static inline const QString providerErrorDomain = QStringLiteral("com.quorvane.client.tunnel");
    // Errors of the message bus itself; the code is the QDBusError type.
    static inline const QString busErrorDomain = QStringLiteral("org.freedesktop.DBus");

    struct Underlying
    {
        QString domain;
        int code = 0;
        QString localizedDescription;
        bool operator==(const Underlying &) const = default;
    };

    TunnelError(QString domain, int code, QString localizedDescription);

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QString &localizedDescription() const { return m_localizedDescription; }
    const std::optional<QString> &failureReason() const { return m_failureReason; }
    const std::optional<QString> &recoverySuggestion() const { return m_recoverySuggestion; }
    const std::optional<Underlying> &underlying() const { return m_underlying; }
    // Further details in the order they were added.
    const QList<QPair<QString, QString>> &details() const { return m_details; }

    TunnelError &withFailureReason(QString reason);
    TunnelError &withRecoverySuggestion(QString suggestion);
    TunnelError &withUnderlying(Underlying underlying);
    TunnelError &withDetail(QString key, QString value);

    // The name of a code of vpnErrorDomain, "configurationReadWriteFailed" for 5; "code(n)" when unnamed.
    static QString vpnCodeName(int code);

    // The system's own description: domain, code, description and details.
    QString description() const override;

    bool operator==(const TunnelError &other) const;

private:
    QString m_domain;
    int m_code;
    QString m_localizedDescription;
    std::optional<QString> m_failureReason;
    std::optional<QString> m_recoverySuggestion;
    std::optional<Underlying> m_underlying;
    QList<QPair<QString, QString>> m_details;
};

// A typed value of a provider configuration. Each type survives saving and reloading as it is.
using ProviderValue = std::variant<QByteArray, QString, bool>;
using ProviderConfiguration = QMap<QString, ProviderValue>;

// What a profile hands to the tunnel provider.
struct TunnelProviderProtocol
{
    std::optional<QString> providerBundleIdentifier;
    std::optional<QString> serverAddress;
    std::optional<ProviderConfiguration> providerConfiguration;
    bool includeAllNetworks = false;
    bool excludeLocalNetworks = false;
    bool operator==(const TunnelProviderProtocol &) const = default;
};

class TunnelSystem;

// The connection of one profile object. Its status is a cache that the tunnel system updates before
// it announces a change.
class TunnelSession final : public QObject
{
    Q_OBJECT

public:
    ~TunnelSession() override;

    TunnelStatus status() const { return m_status; }
    // Asks the provider to bring the tunnel up. Returns once the request is accepted; throws TunnelError
    // when it is refused. The tunnel's progress shows only in later statuses.
    QCoro::Task<void> startTunnel();
    // Asks the provider to take the tunnel down; no result.
    void stopTunnel();
    // The error of the tunnel's last disconnection, or none. Never throws.
    QCoro::Task<std::optional<TunnelError>> fetchLastDisconnectError();

private:
    friend class TunnelSystem;
    TunnelSession(TunnelSystem *system, QString profileIdentifier, TunnelStatus status);

    TunnelSystem *m_system;
    QString m_profileIdentifier;
    TunnelStatus m_status;
};

// One VPN profile as loaded from (or about to be saved to) the preferences. Each load makes new
// objects; changes stay in the object until it is saved.
class TunnelProfile
{
public:
    ~TunnelProfile();
    TunnelProfile(const TunnelProfile &) = delete;
    TunnelProfile &operator=(const TunnelProfile &) = delete;

    // Empty until the profile has been saved for the first time.
    const QString &identifier() const { return m_identifier; }
    TunnelSession *connection() const { return m_session; }

    QString localizedDescription;
    bool isEnabled = false;
    // None when the profile is not a tunnel-provider profile.
    std::optional<TunnelProviderProtocol> protocolConfiguration;

private:
    friend class TunnelSystem;
    TunnelProfile() = default;

    QString m_identifier;
    TunnelSession *m_session = nullptr;
};

using TunnelProfileList = std::vector<std::shared_ptr<TunnelProfile>>;

class TunnelSystem : public QObject
{
    Q_OBJECT

public:
    // An answer to an activation request. A request may first report that it needs the user's
    // approval and finish later.
    struct ActivationAnswer
    {
        enum class Kind { needsUserApproval, completed, completesAfterRestart, failed };
        Kind kind = Kind::completed;
        // failed: why.
        std::optional<TunnelError> error;

        static ActivationAnswer needsUserApproval() { return {Kind::needsUserApproval, std::nullopt}; }
        static ActivationAnswer completed() { return {Kind::completed, std::nullopt}; }
        static ActivationAnswer completesAfterRestart()
        {
            return {Kind::completesAfterRestart, std::nullopt};
        }
        static ActivationAnswer failed(TunnelError error) { return {Kind::failed, std::move(error)}; }
    };
    using ActivationHandler = std::function<void(const ActivationAnswer &)>;

    // What the preferences hold for one profile.
    struct StoredProfile
    {
        QString identifier;
        QString localizedDescription;
        bool isEnabled = false;
        std::optional<TunnelProviderProtocol> protocolConfiguration;
    };

    explicit TunnelSystem(QObject *parent = nullptr);
    ~TunnelSystem() override;

    // Every saved profile, in a stable order, as new objects. Throws TunnelError.
    QCoro::Task<TunnelProfileList> loadAllProfiles();
    // A new, unsaved profile.
    std::shared_ptr<TunnelProfile> makeProfile();
    // Writes the profile to the preferences (a new one gets its identifier). Throws TunnelError.
    QCoro::Task<void> saveProfile(std::shared_ptr<TunnelProfile> profile);
    // Reads the profile's saved values back into the object. Throws TunnelError.
    QCoro::Task<void> reloadProfile(std::shared_ptr<TunnelProfile> profile);
    // Removes the profile from the preferences and stops its tunnel unless it is already down. Throws
    // TunnelError (and then leaves the tunnel alone).
    QCoro::Task<void> removeProfile(std::shared_ptr<TunnelProfile> profile);

    // Asks for the provider to be activated. onAnswer is called later on the main thread, never inside
    // this call, once or more (an approval notice may come before the final answer).
    virtual void submitActivationRequest(const QString &providerIdentifier, ActivationHandler onAnswer) = 0;

    // The process's tunnel system (the Linux implementation).
    static TunnelSystem &standard();

signals:
    // A profile's status changed. Sent once for every live session object of that profile, after all
    // of their cached statuses were updated.
    void statusDidChange(TunnelSession *session);

protected:
    virtual QCoro::Task<std::vector<StoredProfile>> loadStoredProfiles() = 0;
    // One saved profile, or none when it no longer exists.
    virtual QCoro::Task<std::optional<StoredProfile>> loadStoredProfile(QString identifier);
    // Stores the profile and returns its identifier (a new one when it had none).
    virtual QCoro::Task<QString> storeProfile(StoredProfile profile) = 0;
    virtual QCoro::Task<void> removeStoredProfile(QString identifier) = 0;

    virtual QCoro::Task<void> startTunnel(QString profileIdentifier) = 0;
    virtual void stopTunnel(const QString &profileIdentifier) = 0;
    virtual QCoro::Task<std::optional<TunnelError>> fetchLastDisconnectError(QString profileIdentifier) = 0;

    // The last known status of a saved profile's tunnel (disconnected when nothing was heard of it).
    TunnelStatus knownStatus(const QString &profileIdentifier) const;
    const QHash<QString, TunnelStatus> &knownStatuses() const { return m_statuses; }
    // Records a status and announces it to every live session of the profile.
    void announceStatus(const QString &profileIdentifier, TunnelStatus status);

    static TunnelError notSavedError();
    // The profile is no longer in the preferences.
    static TunnelError staleError();
    // What the system refuses to start, before the provider is asked: a saved profile that is missing
    // (null), is not a tunnel-provider profile, or is disabled. Throws TunnelError.
    static void checkStartable(const StoredProfile *profile);

private:
    friend class TunnelSession;

    std::shared_ptr<TunnelProfile> makeProfile(const StoredProfile &stored);
    void assign(TunnelProfile &profile, const StoredProfile &stored);
    void attach(TunnelSession *session, const QString &profileIdentifier);
    void detach(TunnelSession *session);

    QHash<QString, TunnelStatus> m_statuses;
    QMultiHash<QString, TunnelSession *> m_sessions;
};
