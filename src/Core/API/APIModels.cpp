/*
 * Turns the service's JSON into the API records and builds the request bodies. Decoders read
 * members through the Json helpers, which throw JsonError, and dates go through readDate so that a
 * bad timestamp names its member. The server list rewraps each element's error with that element's
 * index. Two enums are mapped to and from their snake_case spellings by a rawValue switch, and the
 * reverse lookup runs over allCases.
 */
#include "Core/API/APIModels.h"

#include "Core/API/JSONValue.h"
#include "Core/Utilities/Json.h"
#include "Core/Utilities/RawValue.h"

using namespace Json;

namespace {

// Shared prefix of the date error; key "expires_at" with text "yesterday" gives: member
// "expires_at": invalid ISO8601 date: yesterday.
const QString kInvalidDate = QStringLiteral("invalid ISO8601 date: ");

// parseRfc3339 gives an empty optional for text it cannot read, and that becomes a thrown
// JsonError instead of a default time.
ServiceTime readDate(const QString &key, const QString &text)
{
    const auto date = parseRfc3339(text);
    if (!date) {
        throw JsonError(QStringLiteral("member \"%1\": %2%3").arg(key, kInvalidDate, text));
    }
    return *date;
}

// A member that is absent or not a string is rejected by requiredString before any date parsing is
// tried.
ServiceTime requiredDate(const QJsonObject &json, const QString &key)
{
    return readDate(key, requiredString(json, key));
}

// Only absence gives nullopt; a present value that does not parse still throws, so optional does
// not mean lenient.
std::optional<ServiceTime> optionalDate(const QJsonObject &json, const QString &key)
{
    const auto text = optionalString(json, key);
    if (!text) {
        return std::nullopt;
    }
    return readDate(key, *text);
}

// An optional without a value leaves the key out altogether instead of sending null.
void insertIfPresent(QJsonObject &json, const QString &key, const std::optional<QString> &value)
{
    if (value) {
        json.insert(key, *value);
    }
}

} // namespace

// Each credential is sent only when set, while the four device members are always sent, even when
// empty.
QJsonObject AuthRequest::toJson() const
{
    QJsonObject json;
    insertIfPresent(json, QStringLiteral("email"), email);
    insertIfPresent(json, QStringLiteral("password"), password);
    insertIfPresent(json, QStringLiteral("subscription_key"), subscriptionKey);
    json.insert(QStringLiteral("device_id"), deviceID);
    json.insert(QStringLiteral("device_name"), deviceName);
    json.insert(QStringLiteral("platform"), platform);
    json.insert(QStringLiteral("app_version"), appVersion);
    return json;
}

AuthUser AuthUser::fromJson(const QJsonObject &json)
{
    AuthUser user;
    user.id = requiredString(json, QStringLiteral("id"));
    user.email = optionalString(json, QStringLiteral("email"));
    return user;
}

// A present "user" object must decode in full; its error is passed on as it is, without the
// index-style wrapping the server list adds.
AuthResponse AuthResponse::fromJson(const QJsonObject &json)
{
    AuthResponse response;
    response.accessToken = requiredString(json, QStringLiteral("access_token"));
    response.refreshToken = requiredString(json, QStringLiteral("refresh_token"));
    response.expiresIn = requiredInt(json, QStringLiteral("expires_in"));
    if (const auto user = optionalObject(json, QStringLiteral("user"))) {
        response.user = AuthUser::fromJson(*user);
    }
    return response;
}

// Positional initialization: the order here must match the member order deviceID, deviceName,
// platform, osVersion, arch, appVersion, because reordering either side would silently swap
// same-typed strings.
DeviceRegistrationRequest DeviceRegistrationRequest::from(const DeviceInfo &device)
{
    return {device.id, device.name, device.platform, device.osVersion, device.arch, device.appVersion};
}

QJsonObject DeviceRegistrationRequest::toJson() const
{
    // All six members are always sent, even when empty.
    return QJsonObject{
        {QStringLiteral("device_id"), deviceID}, {QStringLiteral("device_name"), deviceName},
        {QStringLiteral("platform"), platform},  {QStringLiteral("os_version"), osVersion},
        {QStringLiteral("arch"), arch},          {QStringLiteral("app_version"), appVersion},
    };
}

DeviceRegistrationResponse DeviceRegistrationResponse::fromJson(const QJsonObject &json)
{
    DeviceRegistrationResponse response;
    response.deviceLimit = requiredInt(json, QStringLiteral("device_limit"));
    response.registeredDevices = requiredInt(json, QStringLiteral("registered_devices"));
    // Absent or null is kept as nullopt rather than being turned into true here.
    response.deviceAllowed = optionalBool(json, QStringLiteral("device_allowed"));
    return response;
}

SubscriptionStatus SubscriptionStatus::fromJson(const QJsonObject &json)
{
    SubscriptionStatus status;
    status.active = requiredBool(json, QStringLiteral("active"));
    // A missing or unparseable expiry rejects the whole status.
    status.expiresAt = requiredDate(json, QStringLiteral("expires_at"));
    status.trafficUsedBytes = requiredInt(json, QStringLiteral("traffic_used_bytes"));
    status.trafficLimitBytes = requiredInt(json, QStringLiteral("traffic_limit_bytes"));
    status.planName = requiredString(json, QStringLiteral("plan_name"));
    status.deviceLimit = requiredInt(json, QStringLiteral("device_limit"));
    status.registeredDevices = requiredInt(json, QStringLiteral("registered_devices"));
    return status;
}

// Text that is empty or that QUrl in strict mode calls invalid throws; the error message does not
// repeat the rejected text.
BillingPortalResponse BillingPortalResponse::fromJson(const QJsonObject &json)
{
    const QString text = requiredString(json, QStringLiteral("url"));
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) {
        throw JsonError(QStringLiteral("member \"url\" is not a valid URL"));
    }
    return {url};
}

ReferralStatus ReferralStatus::fromJson(const QJsonObject &json)
{
    ReferralStatus status;
    // code and payoutCreditedAt may be missing; the five counts may not.
    status.code = optionalString(json, QStringLiteral("code"));
    status.signups = requiredInt(json, QStringLiteral("signups"));
    status.converted = requiredInt(json, QStringLiteral("converted"));
    status.dollarsPerSide = requiredInt(json, QStringLiteral("dollars_per_side"));
    status.maxUses = requiredInt(json, QStringLiteral("max_uses"));
    status.slotsRemaining = requiredInt(json, QStringLiteral("slots_remaining"));
    status.payoutCreditedAt = optionalDate(json, QStringLiteral("payout_credited_at"));
    return status;
}

QJsonObject ReferralRedeemRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("code"), code}};
}

ReferralRedeemResponse ReferralRedeemResponse::fromJson(const QJsonObject &json)
{
    ReferralRedeemResponse response;
    response.ok = requiredBool(json, QStringLiteral("ok"));
    response.creditCents = requiredInt(json, QStringLiteral("credit_cents"));
    return response;
}

namespace ReferralRedeemErrors {

// The spellings the service uses in the message of a refused redemption.
QString rawValue(ReferralRedeemError error)
{
    switch (error) {
    case ReferralRedeemError::invalidCode:
        return QStringLiteral("invalid_code");
    case ReferralRedeemError::codeFull:
        return QStringLiteral("code_full");
    case ReferralRedeemError::selfReferral:
        return QStringLiteral("self_referral");
    case ReferralRedeemError::alreadyRedeemed:
        return QStringLiteral("already_redeemed");
    case ReferralRedeemError::alreadyReferred:
        return QStringLiteral("already_referred");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::optional<ReferralRedeemError> fromRawValue(const QString &raw)
{
    // The lookup runs only over allCases, so a new enumerator needs both an entry there and a case
    // in rawValue to be decodable.
    return caseForRawValue(allCases, raw, rawValue);
}

} // namespace ReferralRedeemErrors

BugReportResponse BugReportResponse::fromJson(const QJsonObject &json)
{
    BugReportResponse response;
    response.ok = requiredBool(json, QStringLiteral("ok"));
    // Only ok is required; the report id may be missing.
    response.id = optionalString(json, QStringLiteral("id"));
    return response;
}

namespace ServerHealthStatuses {

QString rawValue(ServerHealthStatus status)
{
    switch (status) {
    case ServerHealthStatus::fast:
        return QStringLiteral("fast");
    case ServerHealthStatus::medium:
        return QStringLiteral("medium");
    case ServerHealthStatus::slow:
        return QStringLiteral("slow");
    case ServerHealthStatus::unknown:
        return QStringLiteral("unknown");
    case ServerHealthStatus::down:
        return QStringLiteral("down");
    }
    return {};
}

std::optional<ServerHealthStatus> fromRawValue(const QString &raw)
{
    return caseForRawValue(allCases, raw, rawValue);
}

} // namespace ServerHealthStatuses

bool ServerSummary::isHysteria2(const QString &protocolKind)
{
    // Lower-casing first makes "HY2" and "Hysteria2" both match, while "hysteria" does not.
    const QString kind = protocolKind.toLower();
    return kind == QLatin1String("hy2") || kind == QLatin1String("hysteria2");
}

ServerSummary ServerSummary::fromJson(const QJsonObject &json)
{
    // Read in the service's member order so that the first failure is the one reported.
    ServerSummary server;
    server.id = requiredString(json, QStringLiteral("id"));
    server.name = requiredString(json, QStringLiteral("name"));
    server.region = optionalString(json, QStringLiteral("region"));
    server.protocolKind = requiredString(json, QStringLiteral("protocol"));
    server.host = requiredString(json, QStringLiteral("host"));
    server.port = requiredInt(json, QStringLiteral("port"));
    // A missing sort order counts as 0.
    server.sortOrder = optionalInt(json, QStringLiteral("sort_order")).value_or(0);
    // Absent, the status stays unknown; present, it must be one of the five exact spellings, so
    // "Fast" throws.
    if (const auto health = optionalString(json, QStringLiteral("health_status"))) {
        const auto status = ServerHealthStatuses::fromRawValue(*health);
        if (!status) {
            throw JsonError(
                QStringLiteral("member \"health_status\" has the unknown value \"%1\"").arg(*health));
        }
        server.healthStatus = *status;
    }
    // Load figures are optional and are read as doubles.
    server.cpuPct = optionalDouble(json, QStringLiteral("cpu_pct"));
    server.memPct = optionalDouble(json, QStringLiteral("mem_pct"));
    return server;
}

ServerListResponse ServerListResponse::fromJson(const QJsonObject &json)
{
    ServerListResponse response;
    // A missing or non-array "servers" member throws before any element is read.
    const QJsonArray servers = requiredArray(json, QStringLiteral("servers"));
    for (qsizetype i = 0; i < servers.size(); ++i) {
        // Checked first because toObject on a non-object gives an empty object, which would be
        // reported as a missing "id".
        if (!servers.at(i).isObject()) {
            throw JsonError(QStringLiteral("member \"servers\"[%1] is not an object").arg(i));
        }
        try {
            response.servers.append(ServerSummary::fromJson(servers.at(i).toObject()));
        } catch (const JsonError &error) {
            // Chained arg calls: the index fills %1 and the inner description fills %2, so a third
            // element without "host" is reported as "servers[2]: " followed by the inner error.
            throw JsonError(QStringLiteral("servers[%1]: %2").arg(i).arg(error.description()));
        }
    }
    // Read after the list, so an error in an element is reported before a bad "recommended".
    response.recommended = optionalString(json, QStringLiteral("recommended"));
    return response;
}

VPNConfigResponse VPNConfigResponse::fromJson(const QJsonObject &json)
{
    VPNConfigResponse response;
    response.profileID = requiredString(json, QStringLiteral("profile_id"));
    response.configVersion = requiredInt(json, QStringLiteral("config_version"));
    response.expiresAt = requiredDate(json, QStringLiteral("expires_at"));
    response.recommendedProtocol = requiredString(json, QStringLiteral("recommended_protocol"));
    response.minClientVersion = requiredString(json, QStringLiteral("min_client_version"));
    response.singBoxVersion = requiredString(json, QStringLiteral("sing_box_version"));
    // value() returns an undefined QJsonValue for a missing key, so a missing key and an explicit
    // null both give "{}".
    const QJsonValue config = json.value(QStringLiteral("config"));
    if (config.isUndefined() || config.isNull()) {
        response.rawConfigJSON = QByteArrayLiteral("{}");
    } else {
        // Any other value, even an array or a string, is re-encoded as it is, without checking
        // that it is an object.
        response.rawConfigJSON = JSONValue::fromJson(config).encoded();
    }
    return response;
}
