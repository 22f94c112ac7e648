#include "support/ControlledAPIClient.h"

#include "Core/API/MockAPIClient.h"

void ControlledAPIClient::answerSignInAndRefresh()
{
    const auto tokens = [this] {
        ++m_tokenSerial;
        const QString serial = QString::number(m_tokenSerial);
        return AuthResponse{QStringLiteral("ACCESS-") + serial, QStringLiteral("REFRESH-") + serial, 3600,
                            AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.com")}};
    };
    logins.answer = tokens;
    refreshes.answer = tokens;
    registrations.answer = [] { return DeviceRegistrationResponse{5, 1, true}; };
}

VPNConfigResponse ControlledAPIClient::sampleConfigResponse()
{
    return VPNConfigResponse{QStringLiteral("profile-1"),
                             1,
                             ServiceTime(std::chrono::seconds(1'900'000'000)),
                             QStringLiteral("auto"),
                             QStringLiteral("0.1.0"),
                             QStringLiteral("1.13.11"),
                             MockAPIClient::sampleConfig()};
}

QCoro::Task<AuthResponse> ControlledAPIClient::login(QString email, QString password, DeviceInfo,
                                                     std::stop_token)
{
    loginCredentials.append({email, password});
    return logins.call();
}

QCoro::Task<AuthResponse> ControlledAPIClient::refreshToken(QString, QString, std::stop_token)
{
    return refreshes.call();
}

QCoro::Task<DeviceRegistrationResponse> ControlledAPIClient::registerDevice(DeviceInfo, QString accessToken,
                                                                            std::stop_token)
{
    accessTokens << accessToken;
    return registrations.call();
}

QCoro::Task<SubscriptionStatus> ControlledAPIClient::fetchSubscriptionStatus(QString accessToken, QString,
                                                                             std::stop_token)
{
    accessTokens << accessToken;
    return subscriptions.call();
}

QCoro::Task<VPNConfigResponse> ControlledAPIClient::fetchSingBoxConfig(QString accessToken, QString,
                                                                       std::optional<QString>,
                                                                       std::optional<QString>,
                                                                       std::stop_token)
{
    accessTokens << accessToken;
    return configs.call();
}

QCoro::Task<ServerListResponse> ControlledAPIClient::fetchServers(QString accessToken, QString,
                                                                  std::stop_token)
{
    accessTokens << accessToken;
    return serverLists.call();
}

QCoro::Task<BillingPortalResponse>
ControlledAPIClient::createBillingPortalSession(QString accessToken, QString, std::optional<QUrl> returnURL,
                                                std::stop_token)
{
    accessTokens << accessToken;
    lastReturnURL = std::move(returnURL);
    return billingPortals.call();
}

QCoro::Task<ReferralStatus> ControlledAPIClient::fetchReferralStatus(QString accessToken, QString,
                                                                     std::stop_token)
{
    accessTokens << accessToken;
    return referrals.call();
}

QCoro::Task<ReferralRedeemResponse> ControlledAPIClient::redeemReferralCode(QString, QString accessToken,
                                                                            QString, std::stop_token)
{
    accessTokens << accessToken;
    return redemptions.call();
}

QCoro::Task<BugReportResponse> ControlledAPIClient::submitBugReport(QString, std::optional<QString>,
                                                                    QString accessToken, QString,
                                                                    std::stop_token)
{
    accessTokens << accessToken;
    return bugReports.call();
}

void ControlledAPIClient::abandonPending()
{
    logins.abandonAll();
    refreshes.abandonAll();
    registrations.abandonAll();
    subscriptions.abandonAll();
    configs.abandonAll();
    serverLists.abandonAll();
    billingPortals.abandonAll();
    referrals.abandonAll();
    redemptions.abandonAll();
    bugReports.abandonAll();
}
