/*
 * Keeps one tunnel profile for this app's provider installed with the system and configured, and
 * exposes its status, authorization, last error and kill-switch setting as properties with change
 * signals. updateConfiguration() is the main path. installIfNeeded() first waits for the system
 * extension to activate; installProfile() then reuses the single current saved profile, pruning
 * the rest, or creates a blank one; the new engine config is saved only when something differs.
 * m_manager is the adopted profile that startTunnel(), stop(), applyKillSwitch() and
 * fetchLastDisconnectError() act on. m_systemExtensionContinuation holds at most one pending
 * activation, ended by the system's answer, a cancel, a newer request or destruction.
 */
#include "Core/Tunnel/VPNManagerService.h"

#include "Core/Concurrency/PostToMain.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Utilities/AppInfo.h"
#include "Platform/InfoDictionary.h"
#include "Platform/PlatformNames.h"

#include <QPointer>

namespace {

const QString singBoxConfigKey = QStringLiteral("singBoxConfig");
// The build ID stored under this key decides whether a saved profile is current; renaming the key
// makes every saved profile stale, so loadCurrentSavedManager removes them all.
const QString profileBuildIDKey = QStringLiteral("qvProfileBuildID");
const QString hostBundleIDKey = QStringLiteral("qvHostBundleID");
const QString providerBundleIDKey = QStringLiteral("qvProviderBundleID");
const QString detailedLogsKey = QStringLiteral("detailedLogs");
const QString clashAPISecretKey = QStringLiteral("clashAPISecret");

// Falls back to a fixed identifier when the Info dictionary has no bundle identifier.
QString mainBundleIdentifier()
{
    return InfoDictionary::string(QStringLiteral("CFBundleIdentifier"))
        .value_or(QStringLiteral("com.quorvane.client"));
}

// Returns nullptr when there is no configuration, when the key is absent, or when the value holds
// a type other than T; a build ID stored as bytes, say, reads as missing.
template <typename T>
const T *storedValue(const std::optional<ProviderConfiguration> &configuration, const QString &key)
{
    if (!configuration) {
        return nullptr;
    }
    const auto it = configuration->constFind(key);
    if (it == configuration->constEnd()) {
        return nullptr;
    }
    return std::get_if<T>(&it.value());
}

} // namespace

VPNManagerService::VPNManagerService(TunnelSystem &tunnelSystem, SettingsStore &settings, QObject *parent)
    : QObject(parent), m_tunnelSystem(tunnelSystem), m_settings(settings)
{
    // On first run nothing is stored, so the kill switch starts on and that default is written;
    // later runs read it back.
    if (m_settings.contains(killSwitchKey)) {
        m_killSwitchEnabled = m_settings.boolValue(killSwitchKey, false);
    } else {
        m_settings.setValue(killSwitchKey, true);
        m_killSwitchEnabled = true;
    }

    // Any profile's status change may be ours; only the loaded profile's own session counts, checked
    // on a later turn when the status is read afresh.
    connect(&m_tunnelSystem, &TunnelSystem::statusDidChange, this, [this](TunnelSession *session) {
        // The QPointers let the deferred call skip quietly when the service or the session is
        // destroyed before it runs.
        postToMain([self = QPointer<VPNManagerService>(this), session = QPointer<TunnelSession>(session)] {
            if (self && session) {
                self->followStatus(session);
            }
        });
    });
}

VPNManagerService::~VPNManagerService()
{
    // A waiter must not stay suspended forever on a handle nobody can answer any more.
    if (m_systemExtensionContinuation) {
        // The member is cleared before the handle is failed, so nothing reached from the failure
        // finds it still pending.
        const Completion<void> handle = std::exchange(m_systemExtensionContinuation, std::nullopt)->handle;
        handle.fail(CancellationError());
    }
}

void VPNManagerService::followStatus(TunnelSession *session)
{
    // Changes before a profile is adopted, or from another profile's session, are ignored.
    if (!m_manager || m_manager->connection() != session) {
        return;
    }
    setStatus(session->status());
}

// Emits even when the status is unchanged, unlike the authorization and last-error setters, which
// emit only on a real change.
void VPNManagerService::setStatus(TunnelStatus status)
{
    m_status = status;
    emit statusChanged();
}

void VPNManagerService::setAuthorization(VPNAuthorizationStatus authorization)
{
    if (m_authorization != authorization) {
        m_authorization = authorization;
        emit authorizationChanged();
    }
}

void VPNManagerService::setLastError(std::optional<QString> error)
{
    if (m_lastError != error) {
        m_lastError = std::move(error);
        emit lastErrorChanged();
    }
}

// Makes the profile the one every later call acts on and marks the service authorized. The profile
// must have a connection, since its status is read at once.
void VPNManagerService::adopt(std::shared_ptr<TunnelProfile> profile)
{
    m_manager = profile;
    setStatus(profile->connection()->status());
    setAuthorization(VPNAuthorizationStatus::authorized);
}

void VPNManagerService::setKillSwitchEnabled(bool enabled)
{
    m_killSwitchEnabled = enabled;
    m_settings.setValue(killSwitchKey, enabled);
    emit killSwitchEnabledChanged();
    // The stored value and the signal change at once, while the profile update runs on a later
    // main-thread turn as a task nobody awaits; its failures only reach lastError.
    postToMain([self = QPointer<VPNManagerService>(this)] {
        if (self) {
            static_cast<void>(self->applyKillSwitch());
        }
    });
}

QString VPNManagerService::currentProfileBuildID()
{
    // Five fields are joined by '|', each read from the Info dictionary with a fallback; with
    // version 2.3 and build 45 the ID ends in |2.3|45|system-extension-1. A new version, a new
    // build or a changed last field makes every saved profile stale.
    const QStringList fields{
        mainBundleIdentifier(),
        InfoDictionary::string(QStringLiteral("CFBundleExecutable"))
            .value_or(QStringLiteral("QuorvaneClient")),
        InfoDictionary::string(QStringLiteral("CFBundleShortVersionString"))
            .value_or(AppInfo::shortVersion()),
        InfoDictionary::string(QStringLiteral("CFBundleVersion")).value_or(QStringLiteral("1")),
        QStringLiteral("system-extension-1"),
    };
    return fields.join(QLatin1Char('|'));
}

bool VPNManagerService::providerConfigurationIsCurrent(
    const std::optional<ProviderConfiguration> &configuration)
{
    // False for an absent or empty configuration, a missing or non-text build ID, or a build ID
    // from another build.
    if (!configuration || configuration->isEmpty()) {
        return false;
    }
    const QString *buildID = storedValue<QString>(configuration, profileBuildIDKey);
    return buildID && *buildID == currentProfileBuildID();
}

ProviderConfiguration VPNManagerService::baseProviderConfiguration(const QString &providerBundleID,
                                                                   const QByteArray &singBoxConfig,
                                                                   std::optional<bool> detailedLogs,
                                                                   std::optional<QString> clashAPISecret)
{
    ProviderConfiguration configuration{
        {singBoxConfigKey, singBoxConfig},
        {profileBuildIDKey, currentProfileBuildID()},
        {hostBundleIDKey, mainBundleIdentifier()},
        {providerBundleIDKey, providerBundleID},
    };
    // The two optional keys are added only when given. installProfile gives neither, so a new
    // profile never passes updateConfiguration's unchanged test and its first update always
    // writes.
    if (detailedLogs) {
        configuration.insert(detailedLogsKey, *detailedLogs);
    }
    if (clashAPISecret) {
        configuration.insert(clashAPISecretKey, *clashAPISecret);
    }
    return configuration;
}

void VPNManagerService::configureProfile(TunnelProfile &profile, const QString &serverAddress,
                                         ProviderConfiguration configuration) const
{
    TunnelProviderProtocol protocol;
    protocol.providerBundleIdentifier = providerBundleID;
    protocol.serverAddress = serverAddress;
    protocol.providerConfiguration = std::move(configuration);
    // Both flags follow the kill switch together; applyKillSwitch keeps them paired the same way.
    protocol.includeAllNetworks = m_killSwitchEnabled;
    protocol.excludeLocalNetworks = m_killSwitchEnabled;
    profile.protocolConfiguration = protocol;
    profile.isEnabled = true;
}

QCoro::Task<void> VPNManagerService::activateSystemExtensionIfNeeded(std::stop_token token)
{
    checkCancellation(token);
    // Only one activation waits at a time: an older waiter is failed as superseded before the new
    // one is stored.
    if (m_systemExtensionContinuation) {
        const Completion<void> superseded =
            std::exchange(m_systemExtensionContinuation, std::nullopt)->handle;
        superseded.fail(
            VPNManagerError::systemExtensionInstallFailed(QStringLiteral("activation request superseded")));
    }
    // The counter tags this request, so the cancel callback below fails only its own handle and
    // never a newer one.
    const std::uint64_t request = ++m_requestCounter;
    const Completion<void> handle;
    m_systemExtensionContinuation = PendingActivation{request, handle};
    // A new attempt clears the previous error message.
    setLastError(std::nullopt);
    // Answers do not say which request they concern: each one resolves whatever is pending.
    m_tunnelSystem.submitActivationRequest(
        providerBundleID,
        [self = QPointer<VPNManagerService>(this)](const TunnelSystem::ActivationAnswer &answer) {
            if (self) {
                self->finishSystemExtensionRequest(answer);
            }
        });

    // A cancelled caller stops waiting: its handle is failed and cleared, so a later answer finds
    // nothing pending (or, like any answer, resolves a newer request).
    const std::stop_callback onStop(token, [self = QPointer<VPNManagerService>(this), request] {
        // If the token is already stopped, std::stop_callback runs this at once in its
        // constructor, before the handle is awaited. The callback stays registered until the
        // coroutine ends.
        if (self && self->m_systemExtensionContinuation &&
            self->m_systemExtensionContinuation->request == request) {
            const Completion<void> pending =
                std::exchange(self->m_systemExtensionContinuation, std::nullopt)->handle;
            pending.fail(CancellationError());
        }
    });
    co_await handle;
}

void VPNManagerService::finishSystemExtensionRequest(const TunnelSystem::ActivationAnswer &answer)
{
    // An answer that arrives after a cancel or a supersede, or with nothing requested, is dropped.
    if (!m_systemExtensionContinuation) {
        return;
    }
    const Completion<void> handle = std::exchange(m_systemExtensionContinuation, std::nullopt)->handle;

    std::optional<VPNManagerError> error;
    // needsUserApproval maps to systemExtensionApprovalRequired; completesAfterRestart and failed
    // map to systemExtensionInstallFailed with a reason; completed resolves the waiter. Each error
    // is recorded in lastError before the waiter is failed.
    switch (answer.kind) {
    case TunnelSystem::ActivationAnswer::Kind::needsUserApproval:
        error = VPNManagerError::systemExtensionApprovalRequired();
        break;
    case TunnelSystem::ActivationAnswer::Kind::completesAfterRestart:
        error = VPNManagerError::systemExtensionInstallFailed(
            QStringLiteral("%1 will finish installing it after reboot").arg(PlatformNames::osName()));
        break;
    case TunnelSystem::ActivationAnswer::Kind::failed:
        error = VPNManagerError::systemExtensionInstallFailed(
            answer.error ? describeNSError(*answer.error) : QStringLiteral("unknown failure"));
        break;
    case TunnelSystem::ActivationAnswer::Kind::completed:
        break;
    }
    if (error) {
        setLastError(error->errorDescription());
        handle.fail(*error);
    } else {
        handle.resolve();
    }
}

QCoro::Task<TunnelProfileList> VPNManagerService::loadSavedManagers()
{
    const TunnelProfileList all = co_await m_tunnelSystem.loadAllProfiles();
    TunnelProfileList ours;
    for (const auto &profile : all) {
        // Keeps only profiles whose protocol names this provider; profiles with no protocol
        // configuration are skipped.
        if (profile->protocolConfiguration &&
            profile->protocolConfiguration->providerBundleIdentifier == providerBundleID) {
            ours.push_back(profile);
        }
    }
    co_return ours;
}

QCoro::Task<std::shared_ptr<TunnelProfile>> VPNManagerService::loadCurrentSavedManager()
{
    const TunnelProfileList saved = co_await loadSavedManagers();
    std::shared_ptr<TunnelProfile> kept;
    // Keeps the first current profile in load order and removes every other one, stale or
    // duplicate. Example: stale A, current B, current C keeps B and removes A and C; with no
    // current profile all are removed and nullptr is returned.
    for (const auto &profile : saved) {
        const bool current =
            profile->protocolConfiguration &&
            providerConfigurationIsCurrent(profile->protocolConfiguration->providerConfiguration);
        if (current && !kept) {
            kept = profile;
            continue;
        }
        co_await m_tunnelSystem.removeProfile(profile);
    }
    co_return kept;
}

QCoro::Task<void> VPNManagerService::installIfNeeded(std::stop_token token)
{
    // Activation comes first; if it fails or is cancelled, the exception leaves before any profile
    // is touched.
    co_await activateSystemExtensionIfNeeded(token);
    auto installing = installProfile();
    co_await installing;
}

QCoro::Task<void> VPNManagerService::installProfile()
{
    const std::shared_ptr<TunnelProfile> current = co_await loadCurrentSavedManager();

    if (current) {
        adopt(current);
        // A saved but disabled profile is re-enabled with a save and a reload before the kill
        // switch is brought in line.
        if (!current->isEnabled) {
            current->isEnabled = true;
            co_await m_tunnelSystem.saveProfile(current);
            co_await m_tunnelSystem.reloadProfile(current);
        }
        co_await applyKillSwitch();
        co_return;
    }

    // A new profile gets a placeholder server address and an empty engine config;
    // updateConfiguration fills them in later.
    const std::shared_ptr<TunnelProfile> profile = m_tunnelSystem.makeProfile();
    profile->localizedDescription = displayName;
    configureProfile(*profile, QStringLiteral("quorvane"),
                     baseProviderConfiguration(providerBundleID, {}, std::nullopt, std::nullopt));

    auto saving = saveAndReload(m_tunnelSystem, profile);
    if (const std::optional<TunnelError> failure = co_await saving) {
        // This error code also records authorization as denied before saveFailed is thrown.
        if (failure->code() == TunnelError::configurationReadWriteFailed) {
            setAuthorization(VPNAuthorizationStatus::denied);
        }
        throw VPNManagerError::saveFailed(describeNSError(*failure));
    }
    adopt(profile);
}

QCoro::Task<void> VPNManagerService::applyKillSwitch()
{
    const std::shared_ptr<TunnelProfile> profile = m_manager;
    // Does nothing without an adopted profile or protocol, or when includeAllNetworks already
    // matches the setting; only that flag is compared.
    if (!profile || !profile->protocolConfiguration ||
        profile->protocolConfiguration->includeAllNetworks == m_killSwitchEnabled) {
        co_return;
    }
    profile->protocolConfiguration->includeAllNetworks = m_killSwitchEnabled;
    profile->protocolConfiguration->excludeLocalNetworks = m_killSwitchEnabled;

    // Also runs as a task of its own that nobody awaits: it must not throw, and the service may be gone
    // by the time the save ends, so nothing after it touches the service unless it is still there.
    const QPointer<VPNManagerService> self(this);
    std::optional<QString> failure;
    try {
        auto saving = saveAndReload(m_tunnelSystem, profile);
        if (const std::optional<TunnelError> error = co_await saving) {
            failure = describeNSError(*error);
        }
    } catch (...) {
        // Any exception is turned into text, so the task never throws.
        failure = describeException(std::current_exception());
    }
    if (failure && self) {
        self->setLastError(QStringLiteral("Couldn't update kill-switch: ") + *failure);
    }
}

// Reports a TunnelError from either step as a value instead of throwing. The reload is skipped
// when the save throws, and exceptions of any other type still propagate.
QCoro::Task<std::optional<TunnelError>>
VPNManagerService::saveAndReload(TunnelSystem &system, std::shared_ptr<TunnelProfile> profile)
{
    std::optional<TunnelError> failure;
    try {
        auto saving = system.saveProfile(profile);
        co_await saving;
        auto reloading = system.reloadProfile(profile);
        co_await reloading;
    } catch (const TunnelError &e) {
        failure = e;
    }
    co_return std::optional<TunnelError>(failure);
}

QCoro::Task<void> VPNManagerService::updateConfiguration(QByteArray config,
                                                         std::optional<QString> preferredServerID,
                                                         bool detailedLogs, QString clashAPISecret,
                                                         std::stop_token token)
{
    co_await installIfNeeded(token);
    // Guards the case where installIfNeeded returned without adopting a profile.
    if (!m_manager) {
        throw VPNManagerError::notLoaded();
    }
    const std::shared_ptr<TunnelProfile> profile = m_manager;
    // A profile without a protocol configuration yields an empty one here, so the unchanged test
    // fails and the profile is rewritten.
    const TunnelProviderProtocol protocol = profile->protocolConfiguration.value_or(TunnelProviderProtocol{});
    // With no preferred server the address is auto, so switching between auto and a named server
    // counts as a change.
    const QString serverAddress = preferredServerID.value_or(QStringLiteral("auto"));

    const auto &stored = protocol.providerConfiguration;
    const QByteArray *storedConfig = storedValue<QByteArray>(stored, singBoxConfigKey);
    const bool *storedDetailedLogs = storedValue<bool>(stored, detailedLogsKey);
    const QString *storedSecret = storedValue<QString>(stored, clashAPISecretKey);
    // The save is skipped only when provider, server, build ID, engine config, detailedLogs,
    // secret and the enabled flag all match what is stored; any stored value that is absent counts
    // as a change.
    const bool unchanged =
        protocol.providerBundleIdentifier == providerBundleID && protocol.serverAddress == serverAddress &&
        providerConfigurationIsCurrent(stored) && storedConfig && *storedConfig == config &&
        storedDetailedLogs && *storedDetailedLogs == detailedLogs && storedSecret &&
        *storedSecret == clashAPISecret && profile->isEnabled;
    if (unchanged) {
        adopt(profile);
        co_return;
    }

    configureProfile(*profile, serverAddress,
                     baseProviderConfiguration(providerBundleID, config, detailedLogs, clashAPISecret));

    auto saving = saveAndReload(m_tunnelSystem, profile);
    if (const std::optional<TunnelError> failure = co_await saving) {
        throw VPNManagerError::saveFailed(describeNSError(*failure));
    }
    adopt(profile);
}

QCoro::Task<void> VPNManagerService::startTunnel()
{
    const std::shared_ptr<TunnelProfile> profile = m_manager;
    if (!profile) {
        throw VPNManagerError::notLoaded();
    }
    std::optional<TunnelError> refusal;
    // Only a TunnelError from the start becomes startFailed with its diagnostic text; other
    // exceptions pass through unchanged.
    try {
        co_await profile->connection()->startTunnel();
    } catch (const TunnelError &e) {
        refusal = e;
    }
    if (refusal) {
        throw VPNManagerError::startFailed(describeNSError(*refusal));
    }
}

void VPNManagerService::stop()
{
    // Without an adopted profile this does nothing; it never waits for the tunnel to go down.
    if (m_manager) {
        m_manager->connection()->stopTunnel();
    }
}

QCoro::Task<void> VPNManagerService::reinstallProfile(std::stop_token token)
{
    // A caller that stops before anything is removed keeps its profile as it was.
    checkCancellation(token);
    // Removes every saved profile of this provider, current or not, then resets the adopted
    // profile, status and authorization before reinstalling.
    const TunnelProfileList saved = co_await loadSavedManagers();
    for (const auto &profile : saved) {
        co_await m_tunnelSystem.removeProfile(profile);
    }
    m_manager.reset();
    setStatus(TunnelStatus::invalid);
    setAuthorization(VPNAuthorizationStatus::missing);

    // Once removed, a profile is put back even when the caller stops waiting for the activation:
    // a cancel must never leave the client without one.
    const QPointer<VPNManagerService> self(this);
    bool cancelled = false;
    try {
        auto activating = activateSystemExtensionIfNeeded(token);
        co_await activating;
    } catch (const CancellationError &) {
        cancelled = true;
    }
    // If the service was destroyed during activation, nothing is installed and the caller sees a
    // cancellation.
    if (!self) {
        throw CancellationError();
    }
    // Installation runs even after a cancelled activation, and the cancellation is rethrown only
    // once the profile is back. An activation failure other than cancellation propagates and skips
    // this step.
    auto installing = installProfile();
    co_await installing;
    if (cancelled) {
        throw CancellationError();
    }
}

QCoro::Task<std::optional<TunnelError>> VPNManagerService::fetchLastDisconnectError()
{
    const std::shared_ptr<TunnelProfile> profile = m_manager;
    // With no adopted profile there is no session to ask, so the result is empty.
    if (!profile) {
        co_return std::nullopt;
    }
    co_return co_await profile->connection()->fetchLastDisconnectError();
}
