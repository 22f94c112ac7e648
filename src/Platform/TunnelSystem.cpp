/*
 * Holds tunnel errors and the profile, session and system objects that form the client's view of
 * VPN profiles. TunnelSystem builds each TunnelProfile with one TunnelSession that the profile
 * owns. It indexes sessions by profile identifier in a multi-map and keeps a last-known status per
 * identifier; announceStatus writes that status into every matching session before signalling.
 * Storage and the tunnel itself go through the subclass's virtual calls, which profile and session
 * methods reach via the system. Sessions and the system clear their links to each other on
 * destruction.
 */
#include "Platform/TunnelSystem.h"

#include <QPointer>

TunnelError::TunnelError(QString domain, int code, QString localizedDescription)
    : m_domain(std::move(domain)), m_code(code), m_localizedDescription(std::move(localizedDescription))
{}

// The with-setters return the error itself so they can be chained. Calling one twice replaces the
// earlier value, except withDetail, which appends.
TunnelError &TunnelError::withFailureReason(QString reason)
{
    m_failureReason = std::move(reason);
    return *this;
}

TunnelError &TunnelError::withRecoverySuggestion(QString suggestion)
{
    m_recoverySuggestion = std::move(suggestion);
    return *this;
}

TunnelError &TunnelError::withUnderlying(Underlying underlying)
{
    m_underlying = std::move(underlying);
    return *this;
}

TunnelError &TunnelError::withDetail(QString key, QString value)
{
    m_details.append({std::move(key), std::move(value)});
    return *this;
}

QString TunnelError::vpnCodeName(int code)
{
    switch (code) {
    case configurationInvalid:
        return QStringLiteral("configurationInvalid");
    case configurationDisabled:
        return QStringLiteral("configurationDisabled");
    case connectionFailed:
        return QStringLiteral("connectionFailed");
    case configurationStale:
        return QStringLiteral("configurationStale");
    case configurationReadWriteFailed:
        return QStringLiteral("configurationReadWriteFailed");
    case configurationUnknown:
        return QStringLiteral("configurationUnknown");
    default:
        return QStringLiteral("code(%1)").arg(code);
    }
}

QString TunnelError::description() const
{
    // With domain D, code 4, description "gone" and only a reason "r" set, the text is: Error
    // Domain=D Code=4 "gone" UserInfo={reason=r}. Without any extra field the UserInfo part is
    // left out.
    QString text = QStringLiteral("Error Domain=") + m_domain + QStringLiteral(" Code=") +
                   QString::number(m_code) + QStringLiteral(" \"") + m_localizedDescription +
                   QLatin1Char('"');
    QStringList info;
    if (m_failureReason) {
        info << QStringLiteral("reason=") + *m_failureReason;
    }
    if (m_recoverySuggestion) {
        info << QStringLiteral("suggestion=") + *m_recoverySuggestion;
    }
    if (m_underlying) {
        // Only the underlying error's domain and code are printed, as domain#code.
        info << QStringLiteral("underlying=") + m_underlying->domain + QLatin1Char('#') +
                    QString::number(m_underlying->code);
    }
    for (const auto &[key, value] : m_details) {
        info << key + QLatin1Char('=') + value;
    }
    if (!info.isEmpty()) {
        text += QStringLiteral(" UserInfo={") + info.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return text;
}

bool TunnelError::operator==(const TunnelError &other) const
{
    return m_domain == other.m_domain && m_code == other.m_code &&
           m_localizedDescription == other.m_localizedDescription &&
           m_failureReason == other.m_failureReason && m_recoverySuggestion == other.m_recoverySuggestion &&
           m_underlying == other.m_underlying && m_details == other.m_details;
}

TunnelSession::TunnelSession(TunnelSystem *system, QString profileIdentifier, TunnelStatus status)
    : m_system(system), m_profileIdentifier(std::move(profileIdentifier)), m_status(status)
{}

TunnelSession::~TunnelSession()
{
    // The system's destructor nulls m_system, so a session outliving its system neither detaches
    // nor calls into it.
    if (m_system) {
        m_system->detach(this);
    }
}

QCoro::Task<void> TunnelSession::startTunnel()
{
    // An unsaved profile's session, or one whose system is gone, cannot start and gets the
    // not-saved error. stopTunnel and fetchLastDisconnectError below quietly do nothing instead.
    if (!m_system || m_profileIdentifier.isEmpty()) {
        throw TunnelSystem::notSavedError();
    }
    co_await m_system->startTunnel(m_profileIdentifier);
}

void TunnelSession::stopTunnel()
{
    if (m_system && !m_profileIdentifier.isEmpty()) {
        m_system->stopTunnel(m_profileIdentifier);
    }
}

QCoro::Task<std::optional<TunnelError>> TunnelSession::fetchLastDisconnectError()
{
    if (!m_system || m_profileIdentifier.isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await m_system->fetchLastDisconnectError(m_profileIdentifier);
}

TunnelProfile::~TunnelProfile()
{
    // The profile owns its session; deleting the session detaches it from the system's index.
    delete m_session;
}

TunnelSystem::TunnelSystem(QObject *parent) : QObject(parent) {}

TunnelSystem::~TunnelSystem()
{
    // Sessions can outlive the system inside profiles still held elsewhere, so each loses its back
    // pointer here.
    for (TunnelSession *session : std::as_const(m_sessions)) {
        session->m_system = nullptr;
    }
}

QCoro::Task<TunnelProfileList> TunnelSystem::loadAllProfiles()
{
    const std::vector<StoredProfile> stored = co_await loadStoredProfiles();
    TunnelProfileList profiles;
    profiles.reserve(stored.size());
    for (const StoredProfile &entry : stored) {
        profiles.push_back(makeProfile(entry));
    }
    co_return profiles;
}

std::shared_ptr<TunnelProfile> TunnelSystem::makeProfile()
{
    return makeProfile(StoredProfile{});
}

std::shared_ptr<TunnelProfile> TunnelSystem::makeProfile(const StoredProfile &stored)
{
    std::shared_ptr<TunnelProfile> profile(new TunnelProfile());
    assign(*profile, stored);
    // An unsaved profile starts invalid; a saved one takes the last status heard for its
    // identifier, or disconnected.
    const TunnelStatus status =
        stored.identifier.isEmpty() ? TunnelStatus::invalid : knownStatus(stored.identifier);
    profile->m_session = new TunnelSession(this, stored.identifier, status);
    // attach ignores an empty identifier, so an unsaved profile's session gets no announcements
    // until saveProfile attaches it.
    attach(profile->m_session, stored.identifier);
    return profile;
}

void TunnelSystem::assign(TunnelProfile &profile, const StoredProfile &stored)
{
    profile.m_identifier = stored.identifier;
    profile.localizedDescription = stored.localizedDescription;
    profile.isEnabled = stored.isEnabled;
    profile.protocolConfiguration = stored.protocolConfiguration;
}

QCoro::Task<void> TunnelSystem::saveProfile(std::shared_ptr<TunnelProfile> profile)
{
    // The profile's current fields are written. Its identifier is empty on a first save, and
    // storeProfile answers with a new one.
    StoredProfile stored{profile->m_identifier, profile->localizedDescription, profile->isEnabled,
                         profile->protocolConfiguration};
    const QString identifier = co_await storeProfile(std::move(stored));
    if (profile->m_identifier.isEmpty()) {
        // A first save gives the profile its identity; its session now follows that profile's tunnel.
        profile->m_identifier = identifier;
        TunnelSession *session = profile->m_session;
        if (session->m_system) {
            // detach looks the session up by its current identifier, so it must run before that
            // identifier is replaced.
            detach(session);
            session->m_profileIdentifier = identifier;
            session->m_status = knownStatus(identifier);
            attach(session, identifier);
        }
    }
}

QCoro::Task<void> TunnelSystem::reloadProfile(std::shared_ptr<TunnelProfile> profile)
{
    if (profile->m_identifier.isEmpty()) {
        throw notSavedError();
    }
    const std::optional<StoredProfile> stored = co_await loadStoredProfile(profile->m_identifier);
    if (!stored) {
        // A saved profile missing from the preferences gets the stale error, and the object keeps
        // its values.
        throw staleError();
    }
    assign(*profile, *stored);
}

QCoro::Task<std::optional<TunnelSystem::StoredProfile>> TunnelSystem::loadStoredProfile(QString identifier)
{
    // This default loads every stored profile and scans for the identifier; a subclass may
    // override it.
    const std::vector<StoredProfile> stored = co_await loadStoredProfiles();
    for (const StoredProfile &entry : stored) {
        if (entry.identifier == identifier) {
            co_return entry;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<void> TunnelSystem::removeProfile(std::shared_ptr<TunnelProfile> profile)
{
    if (profile->m_identifier.isEmpty()) {
        throw notSavedError();
    }
    const QString identifier = profile->m_identifier;
    co_await removeStoredProfile(identifier);
    // As on the platform, a removed profile takes its tunnel down with it: a tunnel left running would
    // refuse the start of a reinstalled profile. A failed removal leaves the tunnel alone.
    const TunnelStatus status = knownStatus(identifier);
    if (status != TunnelStatus::disconnected && status != TunnelStatus::invalid) {
        stopTunnel(identifier);
    }
    // Every live session of the profile is told invalid. The record is then dropped, so
    // knownStatus later answers disconnected for that identifier.
    announceStatus(identifier, TunnelStatus::invalid);
    m_statuses.remove(identifier);
}

std::optional<TunnelStatus> tunnelStatusFromRaw(int raw)
{
    // Only 0 through 5 map to a status: 3 gives connected, while 6 or -1 give nullopt.
    if (raw < static_cast<int>(TunnelStatus::invalid) ||
        raw > static_cast<int>(TunnelStatus::disconnecting)) {
        return std::nullopt;
    }
    return static_cast<TunnelStatus>(raw);
}

TunnelStatus TunnelSystem::knownStatus(const QString &profileIdentifier) const
{
    return m_statuses.value(profileIdentifier, TunnelStatus::disconnected);
}

void TunnelSystem::announceStatus(const QString &profileIdentifier, TunnelStatus status)
{
    m_statuses.insert(profileIdentifier, status);
    QList<QPointer<TunnelSession>> sessions;
    // Entries of one key in a QMultiHash sit together, so iterating from constFind until the key
    // changes visits every session of the profile.
    for (auto it = m_sessions.constFind(profileIdentifier);
         it != m_sessions.constEnd() && it.key() == profileIdentifier; ++it) {
        it.value()->m_status = status;
        // All caches are updated before any signal goes out. Sessions are held as QPointer, so one
        // deleted by an earlier receiver is skipped.
        sessions.append(it.value());
    }
    // A receiver may drop profiles (and their sessions) while the announcements go out.
    for (const QPointer<TunnelSession> &session : std::as_const(sessions)) {
        if (session) {
            emit statusDidChange(session);
        }
    }
}

TunnelError TunnelSystem::notSavedError()
{
    return TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationInvalid,
                       QStringLiteral("The VPN configuration has not been saved."));
}

TunnelError TunnelSystem::staleError()
{
    return TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationStale,
                       QStringLiteral("The VPN configuration no longer exists."));
}

void TunnelSystem::checkStartable(const StoredProfile *profile)
{
    // A missing profile, or one without a provider protocol, is invalid before the enabled flag is
    // looked at, so a disabled non-provider profile reports invalid.
    if (!profile || !profile->protocolConfiguration) {
        throw TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationInvalid,
                          QStringLiteral("The VPN configuration is invalid."));
    }
    if (!profile->isEnabled) {
        throw TunnelError(TunnelError::vpnErrorDomain, TunnelError::configurationDisabled,
                          QStringLiteral("The VPN configuration is disabled."));
    }
}

void TunnelSystem::attach(TunnelSession *session, const QString &profileIdentifier)
{
    if (!profileIdentifier.isEmpty()) {
        // Several sessions may share an identifier, one for each loaded profile object.
        m_sessions.insert(profileIdentifier, session);
    }
}

void TunnelSystem::detach(TunnelSession *session)
{
    if (!session->m_profileIdentifier.isEmpty()) {
        // Removes only this session's entry; other sessions of the same profile stay attached.
        m_sessions.remove(session->m_profileIdentifier, session);
    }
}
