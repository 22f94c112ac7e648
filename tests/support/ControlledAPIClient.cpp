/*
 * Fakes the backend API client. Each endpoint records what it was given (credentials, access
 * tokens, the return URL) and passes a ControlledCall to that endpoint's own channel, together
 * with the answering setting and the stop token. The channel's call() produces the task.
 * answerSignInAndRefresh installs automatic answers for sign-in, refresh and registration, and
 * abandonPending calls abandonAll on every channel.
 */
#include "support/ControlledAPIClient.h"

#include "Core/API/MockAPIClient.h"

void ControlledAPIClient::answerSignInAndRefresh()
{
    // Login and refresh share one counter, so the first answer gives ACCESS-1/REFRESH-1 and the
    // next gives ACCESS-2/REFRESH-2, whichever of the two asks.
    const auto tokens = [this] {
        ++m_tokenSerial;
        const QString serial = QString::number(m_tokenSerial);
        return AuthResponse{QStringLiteral("ACCESS-") + serial, QStringLiteral("REFRESH-") + serial, 3600,
                            AuthUser{QStringLiteral("user-1"), QStringLiteral("ada@example.com")}};
    };
    logins.answer = tokens;
    refreshes.answer = tokens;
    // Registration always answers with the same fixed values.
    registrations.answer = [] { return DeviceRegistrationResponse{5, 1, true}; };
}

VPNConfigResponse ControlledAPIClient::sampleConfigResponse()
{
    // A fixed service time and the mock's sample config make every call return the same response.
    return VPNConfigResponse{QStringLiteral("profile-1"),
                             1,
                             ServiceTime(std::chrono::seconds(1'900'000'000)),
                             QStringLiteral("auto"),
                             QStringLiteral("0.1.0"),
                             QStringLiteral("1.13.11"),
                             MockAPIClient::sampleConfig()};
}

QCoro::Task<AuthResponse> ControlledAPIClient::login(QString email, QString password, DeviceInfo device,
                                                     std::stop_token stop)
{
    // login is not a coroutine, so the credentials are appended as soon as it is called, before
    // anything awaits or drops the returned task.
    loginCredentials.append({email, password});
    // The third field of ControlledCall holds the endpoint's own argument: the email here, the
    // refresh token for refreshes, the code for redemptions and the message for bug reports. Only
    // bug reports fill the last field.
    return logins.call(ControlledCall{{}, device.id, email, std::nullopt}, answering, std::move(stop));
}

QCoro::Task<AuthResponse> ControlledAPIClient::refreshToken(QString refreshToken, QString deviceID,
                                                            std::stop_token stop)
{
    return refreshes.call(ControlledCall{{}, deviceID, refreshToken, std::nullopt}, answering,
                          std::move(stop));
}

QCoro::Task<DeviceRegistrationResponse>
ControlledAPIClient::registerDevice(DeviceInfo device, QString accessToken, std::stop_token stop)
{
    // Each authenticated endpoint appends its token in call order, so a test can see which token
    // each request carried.
    accessTokens << accessToken;
    return registrations.call(ControlledCall{accessToken, device.id, {}, std::nullopt}, answering,
                              std::move(stop));
}

QCoro::Task<SubscriptionStatus>
ControlledAPIClient::fetchSubscriptionStatus(QString accessToken, QString deviceID, std::stop_token stop)
{
    accessTokens << accessToken;
    return subscriptions.call(ControlledCall{accessToken, deviceID, {}, std::nullopt}, answering,
                              std::move(stop));
}

QCoro::Task<VPNConfigResponse> ControlledAPIClient::fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                                       std::optional<QString>,
                                                                       std::optional<QString>,
                                                                       std::stop_token stop)
{
    // The two optional arguments are not recorded or passed on.
    accessTokens << accessToken;
    return configs.call(ControlledCall{accessToken, deviceID, {}, std::nullopt}, answering, std::move(stop));
}

QCoro::Task<ServerListResponse> ControlledAPIClient::fetchServers(QString accessToken, QString deviceID,
                                                                  std::stop_token stop)
{
    accessTokens << accessToken;
    return serverLists.call(ControlledCall{accessToken, deviceID, {}, std::nullopt}, answering,
                            std::move(stop));
}

QCoro::Task<BillingPortalResponse>
ControlledAPIClient::createBillingPortalSession(QString accessToken, QString deviceID,
                                                std::optional<QUrl> returnURL, std::stop_token stop)
{
    accessTokens << accessToken;
    // Only the latest return URL is kept; each call overwrites it.
    lastReturnURL = std::move(returnURL);
    return billingPortals.call(ControlledCall{accessToken, deviceID, {}, std::nullopt}, answering,
                               std::move(stop));
}

QCoro::Task<ReferralStatus> ControlledAPIClient::fetchReferralStatus(QString accessToken, QString deviceID,
                                                                     std::stop_token stop)
{
    accessTokens << accessToken;
    return referrals.call(ControlledCall{accessToken, deviceID, {}, std::nullopt}, answering,
                          std::move(stop));
}

QCoro::Task<ReferralRedeemResponse> ControlledAPIClient::redeemReferralCode(QString code, QString accessToken,
                                                                            QString deviceID,
                                                                            std::stop_token stop)
{
    accessTokens << accessToken;
    return redemptions.call(ControlledCall{accessToken, deviceID, code, std::nullopt}, answering,
                            std::move(stop));
}

QCoro::Task<BugReportResponse> ControlledAPIClient::submitBugReport(QString message,
                                                                    std::optional<QString> context,
                                                                    QString accessToken, QString deviceID,
                                                                    std::stop_token stop)
{
    accessTokens << accessToken;
    return bugReports.call(ControlledCall{accessToken, deviceID, message, std::move(context)}, answering,
                           std::move(stop));
}

void ControlledAPIClient::abandonPending()
{
    // Releases whatever is pending on any endpoint in one call, so a test need not know which
    // endpoint is still waiting.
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
