/*
 * Answers every API operation with canned data after a simulated delay on the injected clock. Each
 * public operation first awaits prepare, which waits simulatedLatency and then throws
 * failNextRequest, if one is set. Only after that does the operation read the mode fields and
 * build its answer. Tokens and bug-report IDs carry fresh UUIDs, and expiry times are computed
 * from the clock's wall time, so repeated calls differ in those values.
 */
#include "Core/API/MockAPIClient.h"

#include "Core/Concurrency/Sleep.h"
#include "Core/Utilities/Uuid.h"

#include <QDateTime>

// The clock is held by reference and must outlive the client; it drives both the waits and the
// expiry dates.
MockAPIClient::MockAPIClient(Clock &clock) : m_clock(clock) {}

QByteArray MockAPIClient::sampleConfig()
{
    // A raw literal built on each call; its outbound hosts match sampleServers(), and its urltest
    // group names the three proxy outbound tags defined below it.
    return QByteArrayLiteral(R"({
  "log": {"level": "info"},
  "dns": {
    "servers": [
      {"type": "udp", "tag": "dns-direct", "server": "1.1.1.1"}
    ],
    "final": "dns-direct"
  },
  "inbounds": [
    {
      "type": "tun",
      "tag": "tun-in",
      "address": ["172.19.0.1/30"],
      "auto_route": true,
      "strict_route": true,
      "stack": "system"
    }
  ],
  "outbounds": [
    {
      "type": "urltest",
      "tag": "auto",
      "outbounds": ["hy2-main", "trojan-backup", "vless-backup"],
      "url": "https://www.gstatic.com/generate_204",
      "interval": "3m",
      "tolerance": 50
    },
    {
      "type": "hysteria2",
      "tag": "hy2-main",
      "server": "sg.edge.quorvane.example",
      "server_port": 443,
      "password": "FEDLRU_YH9_CDZFZASXAX",
      "tls": {"enabled": true, "server_name": "sg.edge.quorvane.example"}
    },
    {
      "type": "trojan",
      "tag": "trojan-backup",
      "server": "tyo.edge.quorvane.example",
      "server_port": 443,
      "password": "UZXRYM_MCNEWY_HRUUFWIGES",
      "tls": {"enabled": true, "server_name": "tyo.edge.quorvane.example"}
    },
    {
      "type": "vless",
      "tag": "vless-backup",
      "server": "fra.edge.quorvane.example",
      "server_port": 443,
      "uuid": "00000000-0000-4000-8000-000000000000",
      "tls": {"enabled": true, "server_name": "fra.edge.quorvane.example"},
      "packet_encoding": "xudp"
    },
    {"type": "direct", "tag": "direct"}
  ],
  "route": {"auto_detect_interface": true, "final": "auto"}
}
)");
}

QCoro::Task<void> MockAPIClient::prepare(std::stop_token stop)
{
    // A cancelled wait leaves a pending failure pending.
    auto waiting = sleepFor(m_clock, simulatedLatency, std::move(stop));
    // The task is held in a local and then awaited, so checkPreconditions runs only once the wait
    // has finished.
    co_await waiting;
    // Checked after the wait, so a failure set while an operation is already waiting still reaches
    // that operation.
    checkPreconditions();
}

void MockAPIClient::checkPreconditions()
{
    if (failNextRequest) {
        // Copied and cleared before throwing, so only one operation sees the failure and the next
        // call proceeds normally.
        const APIError error = *failNextRequest;
        failNextRequest.reset();
        throw error;
    }
}

AuthResponse MockAPIClient::fakeAuth(std::optional<QString> email)
{
    // Both tokens are prefixed fresh UUIDs and the third field is fixed at 3600; a refresh passes
    // no email, so the user record has none.
    return AuthResponse{QStringLiteral("MOCK_ACCESS_") + newUuidString(),
                        QStringLiteral("MOCK_REFRESH_") + newUuidString(), 3600,
                        AuthUser{QStringLiteral("user_mock"), std::move(email)}};
}

ServiceTime MockAPIClient::inTwentySevenDays() const
{
    // Calendar days in local time, so a change to or from daylight saving time keeps the hour.
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_clock.wallNow().time_since_epoch());
    // Converts wall time to milliseconds since the epoch and adds 27 days to the local date: 09:00
    // on a day before a clock change still gives 09:00, 27 days later.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(now.count()).addDays(27);
    // If QDateTime cannot represent the result, the answer falls back to the current wall time cut
    // to microseconds rather than an invalid time.
    if (!later.isValid()) {
        return std::chrono::time_point_cast<std::chrono::microseconds>(m_clock.wallNow());
    }
    return ServiceTime(std::chrono::milliseconds(later.toMSecsSinceEpoch()));
}

QCoro::Task<AuthResponse> MockAPIClient::login(QString email, QString, DeviceInfo, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // The password and device are ignored; only the email is echoed back in the user record.
    co_return fakeAuth(email);
}

QCoro::Task<AuthResponse> MockAPIClient::refreshToken(QString, QString, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    co_return fakeAuth(std::nullopt);
}

QCoro::Task<DeviceRegistrationResponse> MockAPIClient::registerDevice(DeviceInfo, QString,
                                                                      std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // The three fields are 3, 3, false when deviceLimitReached is set, and 3, 1, true otherwise.
    co_return DeviceRegistrationResponse{3, deviceLimitReached ? 3 : 1, !deviceLimitReached};
}

QCoro::Task<SubscriptionStatus> MockAPIClient::fetchSubscriptionStatus(QString, QString, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // An expired subscription ends 86400 seconds before now; an active one ends 27 local calendar
    // days ahead.
    const ServiceTime expiresAt = subscriptionExpired
                                      ? std::chrono::time_point_cast<std::chrono::microseconds>(
                                            m_clock.wallNow() - std::chrono::seconds(86400))
                                      : inTwentySevenDays();
    // Every figure except the active flag and expiry is fixed, the same on every call.
    co_return SubscriptionStatus{!subscriptionExpired,
                                 expiresAt,
                                 12'400'000'000LL,
                                 107'374'182'400LL,
                                 QStringLiteral("pro 100gb"),
                                 3,
                                 1};
}

QCoro::Task<VPNConfigResponse> MockAPIClient::fetchSingBoxConfig(QString, QString, std::optional<QString>,
                                                                 std::optional<QString>, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // Expires on the same 27-day horizon as an active subscription and carries sampleConfig() as
    // its configuration bytes.
    co_return VPNConfigResponse{QStringLiteral("profile_mock"),
                                7,
                                inTwentySevenDays(),
                                QStringLiteral("auto"),
                                QStringLiteral("0.1.0"),
                                QStringLiteral("1.13.11"),
                                sampleConfig()};
}

QCoro::Task<ServerListResponse> MockAPIClient::fetchServers(QString, QString, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // The server, device and token arguments are ignored; every call gets the same list.
    co_return sampleServers();
}

ServerListResponse MockAPIClient::sampleServers()
{
    // Under the reserved ".example" domain, each the host of one of sampleConfig()'s outbounds.
    ServerListResponse list;
    // Ranked 1 to 3 with fast, medium and slow health and rising figures, so the first entry is
    // also the best one.
    list.servers = {
        ServerSummary{"node-sg-1", "singapore", QString("sg"), "hysteria2", "sg.edge.quorvane.example", 443,
                      1, ServerHealthStatus::fast, 22.0, 41.0},
        ServerSummary{"node-tk-1", "tokyo backup", QString("jp"), "trojan", "tyo.edge.quorvane.example", 443,
                      2, ServerHealthStatus::medium, 68.0, 55.0},
        ServerSummary{"node-fr-1", "frankfurt", QString("de"), "vless", "fra.edge.quorvane.example", 443, 3,
                      ServerHealthStatus::slow, 91.0, 72.0},
    };
    // Must name one of the IDs above for the recommendation to resolve.
    list.recommended = QStringLiteral("node-sg-1");
    return list;
}

QCoro::Task<BillingPortalResponse>
MockAPIClient::createBillingPortalSession(QString, QString, std::optional<QUrl>, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // Fixed URL; the return URL argument is ignored.
    co_return BillingPortalResponse{QUrl(QStringLiteral("https://billing.quorvane.example/mock-session"))};
}

QCoro::Task<ReferralStatus> MockAPIClient::fetchReferralStatus(QString, QString, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // A copy: the field answers every later load too.
    co_return ReferralStatus(mockReferralStatus);
}

QCoro::Task<ReferralRedeemResponse> MockAPIClient::redeemReferralCode(QString, QString, QString,
                                                                      std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // Checked after the wait, and unlike failNextRequest it is not cleared, so every redemption
    // fails until the field is reset.
    if (mockRedeemError) {
        // The same shape as the service's refusal.
        throw APIError::server(400, ReferralRedeemErrors::rawValue(*mockRedeemError));
    }
    // A successful redemption always carries the fixed pair true and 500.
    co_return ReferralRedeemResponse{true, 500};
}

QCoro::Task<BugReportResponse> MockAPIClient::submitBugReport(QString, std::optional<QString>, QString,
                                                              QString, std::stop_token stop)
{
    auto waiting = prepare(std::move(stop));
    co_await waiting;
    // Each report gets a fresh UUID as its identifier.
    co_return BugReportResponse{true, newUuidString()};
}
