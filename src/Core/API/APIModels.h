#pragma once

#include "Core/Device/DeviceInfo.h"
#include "Core/Utilities/DateFormat.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

// The records exchanged with the subscription service. Decoders (fromJson) read members strictly and
// throw Json::JsonError on the first absent, null or mistyped required member; encoders (toJson) leave
// out optional members without a value.

struct AuthRequest
{
    std::optional<QString> email;
    std::optional<QString> password;
    std::optional<QString> subscriptionKey;
    QString deviceID;
    QString deviceName;
    QString platform;
    QString appVersion;

    bool operator==(const AuthRequest &) const = default;
    QJsonObject toJson() const;
};

struct AuthUser
{
    QString id;
    std::optional<QString> email;

    bool operator==(const AuthUser &) const = default;
    static AuthUser fromJson(const QJsonObject &json);
};

struct AuthResponse
{
    QString accessToken;
    QString refreshToken;
    // As the service states it; nothing reads it.
    qint64 expiresIn = 0;
    std::optional<AuthUser> user;

    bool operator==(const AuthResponse &) const = default;
    static AuthResponse fromJson(const QJsonObject &json);
};

struct DeviceRegistrationRequest
{
    QString deviceID;
    QString deviceName;
    QString platform;
    QString osVersion;
    QString arch;
    QString appVersion;

    bool operator==(const DeviceRegistrationRequest &) const = default;
    static DeviceRegistrationRequest from(const DeviceInfo &device);
    QJsonObject toJson() const;
};

struct DeviceRegistrationResponse
{
    qint64 deviceLimit = 0;
    qint64 registeredDevices = 0;
    // "device_allowed": false when the service refuses this device; absent or null means allowed.
    std::optional<bool> deviceAllowed;

    bool operator==(const DeviceRegistrationResponse &) const = default;
    static DeviceRegistrationResponse fromJson(const QJsonObject &json);
};

struct SubscriptionStatus
{
    bool active = false;
    ServiceTime expiresAt;
    qint64 trafficUsedBytes = 0;
    qint64 trafficLimitBytes = 0;
    QString planName;
    qint64 deviceLimit = 0;
    qint64 registeredDevices = 0;

    bool operator==(const SubscriptionStatus &) const = default;
    static SubscriptionStatus fromJson(const QJsonObject &json);
};

struct BillingPortalResponse
{
    QUrl url;

    bool operator==(const BillingPortalResponse &) const = default;
    static BillingPortalResponse fromJson(const QJsonObject &json);
};

struct ReferralStatus
{
    std::optional<QString> code;
    qint64 signups = 0;
    qint64 converted = 0;
    qint64 dollarsPerSide = 0;
    qint64 maxUses = 0;
    qint64 slotsRemaining = 0;
    std::optional<ServiceTime> payoutCreditedAt;

    bool operator==(const ReferralStatus &) const = default;
    static ReferralStatus fromJson(const QJsonObject &json);
};

struct ReferralRedeemRequest
{
    QString code;

    bool operator==(const ReferralRedeemRequest &) const = default;
    QJsonObject toJson() const;
};

struct ReferralRedeemResponse
{
    bool ok = false;
    qint64 creditCents = 0;

    bool operator==(const ReferralRedeemResponse &) const = default;
    static ReferralRedeemResponse fromJson(const QJsonObject &json);
};

// The service's reasons for refusing a redemption; it sends them as the message of a 400 answer.
enum class ReferralRedeemError { invalidCode, codeFull, selfReferral, alreadyRedeemed, alreadyReferred };

namespace ReferralRedeemErrors {
inline constexpr std::array allCases{ReferralRedeemError::invalidCode, ReferralRedeemError::codeFull,
                                     ReferralRedeemError::selfReferral, ReferralRedeemError::alreadyRedeemed,
                                     ReferralRedeemError::alreadyReferred};
QString rawValue(ReferralRedeemError error);
// Exact, case-sensitive match.
std::optional<ReferralRedeemError> fromRawValue(const QString &raw);
} // namespace ReferralRedeemErrors

struct BugReportResponse
{
    bool ok = false;
    std::optional<QString> id;

    bool operator==(const BugReportResponse &) const = default;
    static BugReportResponse fromJson(const QJsonObject &json);
};

enum class ServerHealthStatus { fast, medium, slow, unknown, down };

namespace ServerHealthStatuses {
inline constexpr std::array allCases{ServerHealthStatus::fast, ServerHealthStatus::medium,
                                     ServerHealthStatus::slow, ServerHealthStatus::unknown,
                                     ServerHealthStatus::down};
QString rawValue(ServerHealthStatus status);
// Exact, case-sensitive match.
std::optional<ServerHealthStatus> fromRawValue(const QString &raw);
} // namespace ServerHealthStatuses

struct ServerSummary
{
    QString id;
    QString name;
    std::optional<QString> region;
    // The tunnel protocol as the service spells it (JSON "protocol").
    QString protocolKind;
    QString host;
    qint64 port = 0;
    qint64 sortOrder = 0;
    ServerHealthStatus healthStatus = ServerHealthStatus::unknown;
    std::optional<double> cpuPct;
    std::optional<double> memPct;

    bool operator==(const ServerSummary &) const = default;
    static ServerSummary fromJson(const QJsonObject &json);
    // Whether a protocol spelling names Hysteria 2: "hy2" or "hysteria2", in any case.
    static bool isHysteria2(const QString &protocolKind);
};

struct ServerListResponse
{
    QList<ServerSummary> servers;
    // The id of the server the service recommends.
    std::optional<QString> recommended;

    bool operator==(const ServerListResponse &) const = default;
    static ServerListResponse fromJson(const QJsonObject &json);
};

struct VPNConfigResponse
{
    QString profileID;
    qint64 configVersion = 0;
    ServiceTime expiresAt;
    QString recommendedProtocol;
    QString minClientVersion;
    QString singBoxVersion;
    // The engine configuration as compact JSON text of whatever value "config" held; "{}" without one.
    // Consumers parse it again; its spacing and member order are not the service's.
    QByteArray rawConfigJSON;

    bool operator==(const VPNConfigResponse &) const = default;
    static VPNConfigResponse fromJson(const QJsonObject &json);
};
