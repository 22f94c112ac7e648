#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/API/APIError.h"
#include "Core/Concurrency/Clock.h"

#include <chrono>
#include <optional>

// The service simulated without a network: every operation waits simulatedLatency and then answers
// with canned records, or throws the failure set up in advance. Operations may run at once (a dashboard
// load runs three); each waits on its own. Fields are read when an operation's wait ends, so a change
// while operations run steers those that have not yet answered.
class MockAPIClient final : public APIClientProtocol
{
public:
    explicit MockAPIClient(Clock &clock = Clock::system());

    Clock::Duration simulatedLatency = std::chrono::milliseconds(400);
    // The next operation that gets past its wait throws this and clears it.
    std::optional<APIError> failNextRequest;
    bool subscriptionExpired = false;
    bool deviceLimitReached = false;
    // Within what the referral card's caption promises: $5 a side, up to 2 friends, paid once both joined.
    ReferralStatus mockReferralStatus{QStringLiteral("QV-DEMO"), 1, 0, 5, 2, 1, std::nullopt};
    // When set, a redemption fails with this code as the service's 400 message.
    std::optional<ReferralRedeemError> mockRedeemError;

    // The engine configuration every download answers with.
    static QByteArray sampleConfig();
    // The server list every fetch answers with.
    static ServerListResponse sampleServers();

    QCoro::Task<AuthResponse> login(QString email, QString password, DeviceInfo device,
                                    std::stop_token stop = {}) override;
    QCoro::Task<AuthResponse> refreshToken(QString refreshToken, QString deviceID,
                                           std::stop_token stop = {}) override;
    QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo device, QString accessToken,
                                                           std::stop_token stop = {}) override;
    QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString accessToken, QString deviceID,
                                                            std::stop_token stop = {}) override;
    QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                      std::optional<QString> preferredServerID,
                                                      std::optional<QString> protocolMode,
                                                      std::stop_token stop = {}) override;
    QCoro::Task<ServerListResponse> fetchServers(QString accessToken, QString deviceID,
                                                 std::stop_token stop = {}) override;
    QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString accessToken, QString deviceID,
                                                                  std::optional<QUrl> returnURL,
                                                                  std::stop_token stop = {}) override;
    QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                    std::stop_token stop = {}) override;
    QCoro::Task<ReferralRedeemResponse> redeemReferralCode(QString code, QString accessToken,
                                                           QString deviceID,
                                                           std::stop_token stop = {}) override;
    QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                   QString accessToken, QString deviceID,
                                                   std::stop_token stop = {}) override;

private:
    // The wait, then the pending failure if any.
    QCoro::Task<void> prepare(std::stop_token stop);
    void checkPreconditions();
    static AuthResponse fakeAuth(std::optional<QString> email);
    ServiceTime inTwentySevenDays() const;

    Clock &m_clock;
};
