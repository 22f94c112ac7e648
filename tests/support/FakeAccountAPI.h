#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/API/APIError.h"
#include "Core/Concurrency/Clock.h"

#include <QList>
#include <QMap>

#include <chrono>
#include <optional>

// The service's account calls (referral status, redemption, bug reports) on a test's clock: each answers
// after latency with what the test set up, and records what it was sent. Every other call fails.
class FakeAccountAPI final : public APIClientProtocol
{
public:
    explicit FakeAccountAPI(Clock &clock) : m_clock(clock) {}

    struct Call
    {
        QString token;
        QString deviceID;
        // The redeemed code or the report's message.
        QString text;
        std::optional<QString> context;
    };

    Clock::Duration latency = std::chrono::seconds(1);
    // An answer that arrives even after the caller gave up, as over a transport that cannot be aborted.
    bool ignoresCancellation = false;

    // The status for a token; referralStatus for any other.
    QMap<QString, ReferralStatus> referralStatusByToken;
    ReferralStatus referralStatus{QStringLiteral("QV-FRIEND"), 1, 0, 5, 2, 1, std::nullopt};
    // The next status request fails with this, once.
    std::optional<APIError> referralFailure;
    ReferralRedeemResponse redeemResponse{true, 500};
    std::optional<APIError> redeemFailure;
    std::optional<APIError> bugReportFailure;

    QList<Call> referralCalls;
    QList<Call> redeemCalls;
    QList<Call> bugReportCalls;

    QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                    std::stop_token stop = {}) override;
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString code, QString accessToken,
                                                           QString deviceID,
                                                           std::stop_token stop = {}) override;
    QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                   QString accessToken, QString deviceID,
                                                   std::stop_token stop = {}) override;

    QCoro::Task<AuthResponse> login(QString, QString, DeviceInfo, std::stop_token = {}) override;
    QCoro::Task<AuthResponse> refreshToken(QString, QString, std::stop_token = {}) override;
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo, QString,
                                                           std::stop_token = {}) override;
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString, QString, std::stop_token = {}) override;
    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString, QString, std::optional<QString>,
                                                      std::optional<QString>, std::stop_token = {}) override;
    QCoro::Task<ServerListResponse> fetchServers(QString, QString, std::stop_token = {}) override;
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString, QString, std::optional<QUrl>,
                                                                  std::stop_token = {}) override;

private:
    // The latency, then the failure if one is set (and cleared).
    QCoro::Task<void> answer(std::optional<APIError> &failure, std::stop_token stop);

    Clock &m_clock;
};
