/*
 * Keeps tunnel profiles in a JSON file and drives the tunnel provider over the message bus. Every
 * profile operation reads the whole file with readProfiles(), changes the list in memory and
 * writes it all back with writeProfiles(); a file that is present but cannot be parsed is set
 * aside and reported. Provider calls go through call() with a callback or send() as an awaitable,
 * and each reply is checked against an exact signature before its arguments are read. Statuses
 * come from Status queries, StatusChanged signals and the provider's unregistration, and
 * m_statusQueried records which profiles already have one, so loadStoredProfiles() does not ask
 * again.
 */
#include "Platform/LinuxTunnelSystem.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/PostToMain.h"
#include "Core/Security/SecureFile.h"
#include "Core/Utilities/Json.h"
#include "Core/Utilities/Uuid.h"
#include "Platform/LinuxTunnelProviderBus.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStandardPaths>

namespace Bus = LinuxTunnelProviderBus;

namespace {

// Used for the temporary files of writeAtomically; the constructor removes any files with this
// prefix that were left in the profile file's folder.
const QString temporaryPrefix = QStringLiteral(".profiles.json.tmp.");

// Every file failure maps to configurationReadWriteFailed in the VPN domain, with the file path as
// a detail.
TunnelError preferencesError(const QString &description, const QString &path)
{
    TunnelError error(TunnelError::vpnErrorDomain, TunnelError::configurationReadWriteFailed, description);
    error.withDetail(QStringLiteral("path"), path);
    return error;
}

// Tags each value with its kind as a one-member object so that valueFromJson can restore the exact
// variant; for example, the bytes 0x01 0x02 become {"data": "AQI="}.
QJsonObject valueToJson(const ProviderValue &value)
{
    if (const auto *bytes = std::get_if<QByteArray>(&value)) {
        return {{QStringLiteral("data"), QString::fromLatin1(bytes->toBase64())}};
    }
    if (const auto *text = std::get_if<QString>(&value)) {
        return {{QStringLiteral("string"), *text}};
    }
    return {{QStringLiteral("bool"), std::get<bool>(value)}};
}

// Accepts only a one-member object whose tag matches its JSON type. Invalid base64 under data, an
// unknown tag, a mismatched type or any extra member gives nullopt.
std::optional<ProviderValue> valueFromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    if (!json.isObject() || object.size() != 1) {
        return std::nullopt;
    }
    // With exactly one member, constBegin() is that member; for example, {"bool": true} gives the
    // tag bool and the value true.
    const QString type = object.constBegin().key();
    const QJsonValue value = object.constBegin().value();
    if (type == QLatin1String("data") && value.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) {
            return ProviderValue(*decoded);
        }
    } else if (type == QLatin1String("string") && value.isString()) {
        return ProviderValue(value.toString());
    } else if (type == QLatin1String("bool") && value.isBool()) {
        return ProviderValue(value.toBool());
    }
    return std::nullopt;
}

// Unset optional protocol fields are left out rather than written as null, and profileFromJson
// reads a missing field back as unset.
QJsonObject profileToJson(const TunnelSystem::StoredProfile &profile)
{
    QJsonObject object{
        {QStringLiteral("identifier"), profile.identifier},
        {QStringLiteral("localizedDescription"), profile.localizedDescription},
        {QStringLiteral("enabled"), profile.isEnabled},
    };
    if (const auto &protocol = profile.protocolConfiguration) {
        QJsonObject json{
            {QStringLiteral("includeAllNetworks"), protocol->includeAllNetworks},
            {QStringLiteral("excludeLocalNetworks"), protocol->excludeLocalNetworks},
        };
        if (protocol->providerBundleIdentifier) {
            json.insert(QStringLiteral("providerBundleIdentifier"), *protocol->providerBundleIdentifier);
        }
        if (protocol->serverAddress) {
            json.insert(QStringLiteral("serverAddress"), *protocol->serverAddress);
        }
        if (protocol->providerConfiguration) {
            QJsonObject configuration;
            for (auto it = protocol->providerConfiguration->constBegin();
                 it != protocol->providerConfiguration->constEnd(); ++it) {
                configuration.insert(it.key(), valueToJson(it.value()));
            }
            json.insert(QStringLiteral("providerConfiguration"), configuration);
        }
        object.insert(QStringLiteral("protocol"), json);
    }
    return object;
}

// An absent key gives nullopt and leaves ok untouched. A present non-string clears ok, but its
// empty toString() is still returned; the caller discards it once ok is false.
std::optional<QString> optionalString(const QJsonObject &object, const QString &key, bool &ok)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        return std::nullopt;
    }
    ok = ok && value.isString();
    return value.toString();
}

// The three top-level members are required with exact types. The protocol member is optional, but
// once present every field in it must be well typed, and one bad entry in providerConfiguration
// refuses the whole profile. ok collects the checks, so every field is read before a single
// decision at the end.
std::optional<TunnelSystem::StoredProfile> profileFromJson(const QJsonValue &json)
{
    const QJsonObject object = json.toObject();
    if (!json.isObject() || !object.value(QStringLiteral("identifier")).isString() ||
        !object.value(QStringLiteral("localizedDescription")).isString() ||
        !object.value(QStringLiteral("enabled")).isBool()) {
        return std::nullopt;
    }
    TunnelSystem::StoredProfile profile;
    profile.identifier = object.value(QStringLiteral("identifier")).toString();
    profile.localizedDescription = object.value(QStringLiteral("localizedDescription")).toString();
    profile.isEnabled = object.value(QStringLiteral("enabled")).toBool();
    const QJsonValue protocolJson = object.value(QStringLiteral("protocol"));
    if (protocolJson.isUndefined()) {
        return profile;
    }
    const QJsonObject protocolObject = protocolJson.toObject();
    bool ok = protocolJson.isObject() &&
              protocolObject.value(QStringLiteral("includeAllNetworks")).isBool() &&
              protocolObject.value(QStringLiteral("excludeLocalNetworks")).isBool();
    TunnelProviderProtocol protocol;
    protocol.includeAllNetworks = protocolObject.value(QStringLiteral("includeAllNetworks")).toBool();
    protocol.excludeLocalNetworks = protocolObject.value(QStringLiteral("excludeLocalNetworks")).toBool();
    protocol.providerBundleIdentifier =
        optionalString(protocolObject, QStringLiteral("providerBundleIdentifier"), ok);
    protocol.serverAddress = optionalString(protocolObject, QStringLiteral("serverAddress"), ok);
    const QJsonValue configurationJson = protocolObject.value(QStringLiteral("providerConfiguration"));
    if (!configurationJson.isUndefined()) {
        ok = ok && configurationJson.isObject();
        ProviderConfiguration configuration;
        const QJsonObject configurationObject = configurationJson.toObject();
        for (auto it = configurationObject.constBegin(); it != configurationObject.constEnd(); ++it) {
            const auto value = valueFromJson(it.value());
            ok = ok && value.has_value();
            if (value) {
                configuration.insert(it.key(), *value);
            }
        }
        protocol.providerConfiguration = configuration;
    }
    if (!ok) {
        return std::nullopt;
    }
    profile.protocolConfiguration = protocol;
    return profile;
}

// Each variant alternative goes into the map as its own QVariant type, so a QByteArray, QString or
// bool marshals as ay, s or b, as the Start interface expects.
QVariantMap configurationToBus(const ProviderConfiguration &configuration)
{
    QVariantMap map;
    for (auto it = configuration.constBegin(); it != configuration.constEnd(); ++it) {
        std::visit([&](const auto &value) { map.insert(it.key(), QVariant::fromValue(value)); }, it.value());
    }
    return map;
}

// Replies the provider must give, by method; anything else is refused rather than coerced.
const QString statusSignature = QStringLiteral("i");
const QString activateSignature = QStringLiteral("s");
// The present flag, domain, code and description, in the order fetchLastDisconnectError reads
// them.
const QString lastDisconnectErrorSignature = QStringLiteral("bsis");

// These bus error types mean nobody is there to answer; tunnelErrorFromBusReply reports them as a
// provider that is not running or not installed.
bool providerMissing(const QDBusError::ErrorType type)
{
    return type == QDBusError::ServiceUnknown || type == QDBusError::NoServer ||
           type == QDBusError::Disconnected || type == QDBusError::UnknownObject;
}

// A provider that is there but hung, or that went away while the call was open.
bool providerSilent(const QDBusError::ErrorType type)
{
    return type == QDBusError::NoReply || type == QDBusError::Timeout;
}

// Texts from the provider, cut to a size that a hostile or broken provider cannot blow up.
QString providerText(const QString &text)
{
    // A text at the limit passes unchanged; a longer one keeps exactly maxProviderTextLength
    // UTF-16 units plus the ellipsis.
    if (text.size() <= LinuxTunnelSystem::maxProviderTextLength) {
        return text;
    }
    return text.left(LinuxTunnelSystem::maxProviderTextLength) + QChar(0x2026);
}

// For a reply that is not an error but has the wrong shape; the signature is kept as a detail to
// show what actually came back.
TunnelError unexpectedReplyError(const QDBusMessage &reply)
{
    return TunnelError(TunnelError::providerErrorDomain, 1,
                       QStringLiteral("The tunnel provider gave an unknown answer."))
        .withDetail(QStringLiteral("signature"), providerText(reply.signature()));
}

} // namespace

// An error named under the provider's own prefix keeps the provider's message as its description,
// in the provider domain. Any other bus error uses its type as the code in the bus domain, with a
// fixed description when the provider is missing or silent. In that case the original message is
// kept as a detail, but only when it differs from the description and is not empty.
TunnelError tunnelErrorFromBusReply(const QDBusMessage &reply)
{
    const QDBusError busError(reply);
    const QString name = providerText(reply.errorName());
    const QString message = providerText(reply.errorMessage());
    // The prefix test uses the uncut name, so truncating a long name cannot change the outcome.
    if (reply.errorName().startsWith(Bus::errorPrefix)) {
        TunnelError error(TunnelError::providerErrorDomain, 1, message);
        error.withDetail(QStringLiteral("error"), name);
        return error;
    }
    const QString description =
        providerMissing(busError.type())
            ? QStringLiteral("The tunnel provider %1 is not running or not installed.").arg(Bus::serviceName)
        : providerSilent(busError.type())
            ? QStringLiteral("The tunnel provider %1 did not answer.").arg(Bus::serviceName)
            : message;
    TunnelError error(TunnelError::busErrorDomain, static_cast<int>(busError.type()), description);
    error.withDetail(QStringLiteral("error"), name);
    if (description != message && !message.isEmpty()) {
        error.withDetail(QStringLiteral("message"), message);
    }
    return error;
}

// Leftover temporary files are removed before any read or write. Without a bus connection no
// signal or watcher is set up, and later calls answer as if the bus were disconnected.
LinuxTunnelSystem::LinuxTunnelSystem(QString profilesFilePath, QDBusConnection bus, Timeouts timeouts,
                                     QObject *parent)
    : TunnelSystem(parent), m_path(std::move(profilesFilePath)), m_bus(std::move(bus)), m_timeouts(timeouts)
{
    SecureFile::removeLeftovers(QFileInfo(m_path).absolutePath(), temporaryPrefix);
    if (m_bus.isConnected()) {
        // Only StatusChanged signals matching the provider's service, path and interface reach
        // onStatusChanged.
        m_bus.connect(Bus::serviceName, Bus::objectPath, Bus::interfaceName, Bus::statusChangedSignal, this,
                      SLOT(onStatusChanged(QString, int)));
        // Only unregistration is watched: onProviderGone then marks the provider's tunnels as
        // disconnected and forgets which profiles were queried.
        auto *watcher = new QDBusServiceWatcher(Bus::serviceName, m_bus,
                                                QDBusServiceWatcher::WatchForUnregistration, this);
        connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &LinuxTunnelSystem::onProviderGone);
    }
}

QString LinuxTunnelSystem::defaultProfilesFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvane-tunnel/profiles.json");
}

// An empty value or "system" gives the system bus, and "session" gives the session bus. Any other
// value is taken as a bus address and connected under a fixed connection name.
QDBusConnection LinuxTunnelSystem::busFromEnvironment()
{
    const QString choice = qEnvironmentVariable(Bus::busEnvironmentVariable);
    if (choice.isEmpty() || choice == QLatin1String("system")) {
        return QDBusConnection::systemBus();
    }
    if (choice == QLatin1String("session")) {
        return QDBusConnection::sessionBus();
    }
    return QDBusConnection::connectToBus(choice, QStringLiteral("quorvane-tunnel-bus"));
}

// A missing file gives an empty list, and a read failure throws a preferences error. A file that
// is present but not a profile list, or that holds one malformed profile, is set aside and throws.
// Profiles keep their order in the file.
std::vector<TunnelSystem::StoredProfile> LinuxTunnelSystem::readProfiles() const
{
    QByteArray contents;
    try {
        contents = SecureFile::readIfPresent(m_path);
    } catch (const FileOperationError &error) {
        throw preferencesError(QStringLiteral("The VPN preferences could not be read."), m_path)
            .withFailureReason(error.reason());
    }
    // An empty read may mean a missing file or an empty one. Only a missing file counts as no
    // profiles; an empty existing file falls through to the parse and is set aside.
    if (contents.isEmpty() && !QFileInfo::exists(m_path)) {
        return {};
    }
    // A document that parseDocument refuses comes back null, and its object() is empty, so the
    // checks below catch it.
    const QJsonDocument document = Json::parseDocument(contents);
    const QJsonValue list = document.object().value(QStringLiteral("profiles"));
    if (!document.isObject() || !list.isArray()) {
        throw setAsideUnreadable(QStringLiteral("the file is not a profile list"));
    }
    std::vector<StoredProfile> profiles;
    for (const QJsonValue &entry : list.toArray()) {
        auto profile = profileFromJson(entry);
        if (!profile) {
            throw setAsideUnreadable(QStringLiteral("a profile is malformed"));
        }
        profiles.push_back(std::move(*profile));
    }
    return profiles;
}

TunnelError LinuxTunnelSystem::setAsideUnreadable(const QString &reason) const
{
    // Kept beside, never read again: the client makes its profile anew, instead of failing on every
    // load until someone removes the file by hand.
    TunnelError error = preferencesError(QStringLiteral("The VPN preferences could not be read."), m_path);
    error.withFailureReason(reason);
    // The error is returned for the caller to throw. The moved file's new path is added only when
    // setAside reports one.
    if (const std::optional<QString> moved = SecureFile::setAside(m_path)) {
        error.withDetail(QStringLiteral("setAside"), *moved);
    }
    return error;
}

// Always writes the complete list through writeAtomically with temporaryPrefix, so a removal or an
// edit replaces the whole file.
void LinuxTunnelSystem::writeProfiles(const std::vector<StoredProfile> &profiles) const
{
    QJsonArray list;
    for (const StoredProfile &profile : profiles) {
        list.append(profileToJson(profile));
    }
    try {
        SecureFile::writeAtomically(
            m_path, QJsonDocument(QJsonObject{{QStringLiteral("profiles"), list}}).toJson(), temporaryPrefix);
    } catch (const FileOperationError &error) {
        throw preferencesError(QStringLiteral("The VPN preferences could not be written."), m_path)
            .withFailureReason(error.reason());
    }
}

// Profiles whose status is already recorded in m_statusQueried are not asked again. A query that
// fails leaves its profile unrecorded, so the next load asks about it again.
QCoro::Task<std::vector<TunnelSystem::StoredProfile>> LinuxTunnelSystem::loadStoredProfiles()
{
    std::vector<StoredProfile> profiles = readProfiles();
    // Every profile is asked about at once, so that a silent provider costs one time-out, not one each.
    std::vector<QCoro::Task<void>> queries;
    for (const StoredProfile &profile : profiles) {
        if (!m_statusQueried.contains(profile.identifier)) {
            queries.push_back(refreshStatus(profile.identifier));
        }
    }
    for (auto &query : queries) {
        co_await query;
    }
    co_return profiles;
}

// An empty identifier marks a new profile, which gets a fresh upper-case UUID and is appended to
// the list. A non-empty identifier must match a stored profile, which it then replaces in place;
// otherwise staleError is thrown and nothing is written.
QCoro::Task<QString> LinuxTunnelSystem::storeProfile(StoredProfile profile)
{
    std::vector<StoredProfile> profiles = readProfiles();
    if (profile.identifier.isEmpty()) {
        profile.identifier = newUuidString();
        profiles.push_back(profile);
    } else {
        auto it = std::find_if(profiles.begin(), profiles.end(),
                               [&](const StoredProfile &p) { return p.identifier == profile.identifier; });
        if (it == profiles.end()) {
            throw staleError();
        }
        *it = profile;
    }
    writeProfiles(profiles);
    co_return profile.identifier;
}

// Removes every profile with this identifier; if none matches, staleError is thrown before
// anything is written. The profile's queried mark is dropped along with it.
QCoro::Task<void> LinuxTunnelSystem::removeStoredProfile(QString identifier)
{
    std::vector<StoredProfile> profiles = readProfiles();
    const auto removed =
        std::erase_if(profiles, [&](const StoredProfile &p) { return p.identifier == identifier; });
    if (removed == 0) {
        throw staleError();
    }
    writeProfiles(profiles);
    m_statusQueried.remove(identifier);
    co_return;
}

QDBusMessage LinuxTunnelSystem::providerCall(const QString &method) const
{
    return QDBusMessage::createMethodCall(Bus::serviceName, Bus::objectPath, Bus::interfaceName, method);
}

// Wraps call() in a Completion so that a coroutine can await the reply. Error replies arrive as
// messages, not as exceptions, and each caller checks the message type itself.
QCoro::Task<QDBusMessage> LinuxTunnelSystem::send(QDBusMessage message, std::chrono::milliseconds timeout)
{
    const Completion<QDBusMessage> done;
    call(std::move(message), timeout, [done](const QDBusMessage &reply) { done.resolve(reply); });
    co_return co_await done;
}

void LinuxTunnelSystem::call(QDBusMessage message, std::chrono::milliseconds timeout,
                             std::function<void(const QDBusMessage &)> onReply)
{
    // Without a bus connection no call is made at all; answer like a bus that is not there.
    if (!m_bus.isConnected()) {
        // Posted rather than called directly, so onReply never runs inside call() itself, the same
        // as on the asynchronous path.
        postToMain([onReply = std::move(onReply)] {
            onReply(QDBusMessage::createError(QDBusError::Disconnected,
                                              QStringLiteral("Not connected to a bus")));
        });
        return;
    }
    // The watcher is parented to this object, and the timeout is handed to the bus call as whole
    // milliseconds.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, int(timeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, onReply = std::move(onReply)] {
        // deleteLater rather than delete, because the watcher is still emitting finished when this
        // runs.
        watcher->deleteLater();
        onReply(watcher->reply());
    });
}

// An error reply, a wrong signature or an unknown number leaves m_statusQueried unchanged. A valid
// status is recorded, but it is announced only when it differs from the status already known.
QCoro::Task<void> LinuxTunnelSystem::refreshStatus(QString profileIdentifier)
{
    QDBusMessage call = providerCall(Bus::statusMethod);
    call << profileIdentifier;
    const QDBusMessage reply = co_await send(call, m_timeouts.query);
    // A number outside the enumeration is refused like a wrong type.
    const std::optional<TunnelStatus> status =
        reply.type() == QDBusMessage::ReplyMessage && reply.signature() == statusSignature
            ? tunnelStatusFromRaw(reply.arguments().constFirst().toInt())
            : std::nullopt;
    if (status) {
        m_statusQueried.insert(profileIdentifier);
        if (*status != knownStatus(profileIdentifier)) {
            announceStatus(profileIdentifier, *status);
        }
    }
}

// Polkit's NotAuthorized and the provider's ApprovalRequired both mean the user must approve
// first; any other error fails the activation. A reply that is not a single string fails, and so
// does a string other than the two known answers, which is then kept, cut, as a detail.
void LinuxTunnelSystem::submitActivationRequest(const QString &providerIdentifier, ActivationHandler onAnswer)
{
    QDBusMessage message = providerCall(Bus::activateMethod);
    message << providerIdentifier;
    // The user may take their time to approve, within a limit; a caller that gives up stops waiting sooner.
    call(std::move(message), m_timeouts.activation,
         [onAnswer = std::move(onAnswer)](const QDBusMessage &reply) {
             ActivationAnswer answer;
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 if (reply.errorName() == Bus::polkitNotAuthorizedError ||
                     reply.errorName() == Bus::approvalRequiredError) {
                     answer = ActivationAnswer::needsUserApproval();
                 } else {
                     answer = ActivationAnswer::failed(tunnelErrorFromBusReply(reply));
                 }
             } else if (reply.signature() != activateSignature) {
                 answer = ActivationAnswer::failed(unexpectedReplyError(reply));
             } else {
                 const QString result = reply.arguments().constFirst().toString();
                 if (result == Bus::answerCompleted) {
                     answer = ActivationAnswer::completed();
                 } else if (result == Bus::answerCompletesAfterRestart) {
                     answer = ActivationAnswer::completesAfterRestart();
                 } else {
                     answer = ActivationAnswer::failed(unexpectedReplyError(reply).withDetail(
                         QStringLiteral("answer"), providerText(result)));
                 }
             }
             onAnswer(answer);
         });
}

// The profile is read fresh from the file. The lines after checkStartable dereference both the
// profile and its protocolConfiguration, so checkStartable must return only for a profile that was
// found and has one.
QCoro::Task<void> LinuxTunnelSystem::startTunnel(QString profileIdentifier)
{
    const std::vector<StoredProfile> profiles = readProfiles();
    const auto it = std::find_if(profiles.begin(), profiles.end(),
                                 [&](const StoredProfile &p) { return p.identifier == profileIdentifier; });
    checkStartable(it == profiles.end() ? nullptr : &*it);
    const TunnelProviderProtocol &protocol = *it->protocolConfiguration;
    // An unset server address is sent as an empty string and an unset configuration as an empty
    // map, so the options always carry all four keys.
    const QVariantMap options{
        {Bus::serverAddressOption, protocol.serverAddress.value_or(QString())},
        {Bus::includeAllNetworksOption, protocol.includeAllNetworks},
        {Bus::excludeLocalNetworksOption, protocol.excludeLocalNetworks},
        {Bus::providerConfigurationOption,
         configurationToBus(protocol.providerConfiguration.value_or(ProviderConfiguration{}))},
    };
    QDBusMessage call = providerCall(Bus::startMethod);
    call << profileIdentifier << options;
    const QDBusMessage reply = co_await send(call, m_timeouts.start);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        throw tunnelErrorFromBusReply(reply);
    }
    // An acceptance carries nothing; anything else is not one.
    if (!reply.signature().isEmpty()) {
        throw unexpectedReplyError(reply);
    }
}

// Sent without waiting for any reply, using the query timeout; without a bus connection nothing is
// sent at all.
void LinuxTunnelSystem::stopTunnel(const QString &profileIdentifier)
{
    QDBusMessage call = providerCall(Bus::stopMethod);
    call << profileIdentifier;
    // No result: the outcome shows in later statuses.
    if (m_bus.isConnected()) {
        m_bus.asyncCall(call, int(m_timeouts.query.count()));
    }
}

QCoro::Task<std::optional<TunnelError>> LinuxTunnelSystem::fetchLastDisconnectError(QString profileIdentifier)
{
    QDBusMessage call = providerCall(Bus::lastDisconnectErrorMethod);
    call << profileIdentifier;
    const QDBusMessage reply = co_await send(call, m_timeouts.query);
    const QVariantList arguments = reply.arguments();
    // Any failure, a wrong signature or a false present flag gives nullopt. The arguments are
    // indexed only after the signature check shows there are four of the expected types.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != lastDisconnectErrorSignature ||
        !arguments.at(0).toBool()) {
        co_return std::nullopt;
    }
    // The domain and the description are cut with providerText; the code is passed on as it came.
    co_return TunnelError(providerText(arguments.at(1).toString()), arguments.at(2).toInt(),
                          providerText(arguments.at(3).toString()));
}

void LinuxTunnelSystem::onStatusChanged(const QString &profileIdentifier, int status)
{
    // Profile identifiers are ours and short; a provider's invention would only fill memory.
    const std::optional<TunnelStatus> known = tunnelStatusFromRaw(status);
    if (profileIdentifier.size() > maxProviderTextLength || !known) {
        return;
    }
    // Unlike refreshStatus, every valid signal is announced, even when the status has not changed.
    m_statusQueried.insert(profileIdentifier);
    announceStatus(profileIdentifier, *known);
}

void LinuxTunnelSystem::onProviderGone()
{
    // A provider that went away took its tunnels with it, and a new one must be asked afresh.
    m_statusQueried.clear();
    const QHash<QString, TunnelStatus> statuses = knownStatuses();
    for (auto it = statuses.constBegin(); it != statuses.constEnd(); ++it) {
        // Only profiles that are neither invalid nor already disconnected are announced as
        // disconnected.
        if (it.value() != TunnelStatus::invalid && it.value() != TunnelStatus::disconnected) {
            announceStatus(it.key(), TunnelStatus::disconnected);
        }
    }
}

TunnelSystem &TunnelSystem::standard()
{
    // Never destroyed: profiles and sessions may outlive the objects that asked for it.
    static auto *system = new LinuxTunnelSystem();
    return *system;
}
