/*
 * Declares the service's calls as pure virtual coroutines, each resolving to one decoded record
 * from the API models. Every call except login and refreshToken takes an access token, and every
 * call except login and registerDevice takes a device ID. A stop_token left at its default has no
 * stop state, so a call made without one cannot be cancelled.
 */
#pragma once

#include "Core/API/APIModels.h"
#include "Core/Device/DeviceInfo.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>
#include <stop_token>

// The subscription service's operations. Every one throws APIError on failure and CancellationError
// once its stop token is triggered (a request in flight is aborted). Arguments are taken by value
// because the operations are coroutines that outlive their callers' temporaries.
class APIClientProtocol
{
public:
    // Virtual so that an implementation can be destroyed through a pointer to this interface.
    virtual ~APIClientProtocol() = default;

    // Default arguments of a virtual function come from the static type of the call, so callers
    // going through this interface get the empty stop token whatever default an implementation
    // declares.
    virtual QCoro::Task<AuthResponse> login(QString email, QString password, DeviceInfo device,
                                            std::stop_token stop = {}) = 0;
    // Takes the refresh token and device ID but no access token, so it can be used once the access
    // token is no longer accepted.
    virtual QCoro::Task<AuthResponse> refreshToken(QString refreshToken, QString deviceID,
                                                   std::stop_token stop = {}) = 0;
    // The device comes first and the access token second, the reverse of the other authenticated
    // calls; no separate device ID is passed.
    virtual QCoro::Task<DeviceRegistrationResponse> registerDevice(DeviceInfo device, QString accessToken,
                                                                   std::stop_token stop = {}) = 0;
    virtual QCoro::Task<SubscriptionStatus> fetchSubscriptionStatus(QString accessToken, QString deviceID,
                                                                    std::stop_token stop = {}) = 0;
    // preferredServerID and protocolMode (the protocol-mode setting's raw value) are sent only when set.
    virtual QCoro::Task<VPNConfigResponse> fetchSingBoxConfig(QString accessToken, QString deviceID,
                                                              std::optional<QString> preferredServerID,
                                                              std::optional<QString> protocolMode,
                                                              std::stop_token stop = {}) = 0;
    virtual QCoro::Task<ServerListResponse> fetchServers(QString accessToken, QString deviceID,
                                                         std::stop_token stop = {}) = 0;
    virtual QCoro::Task<BillingPortalResponse> createBillingPortalSession(QString accessToken,
                                                                          QString deviceID,
                                                                          std::optional<QUrl> returnURL,
                                                                          std::stop_token stop = {}) = 0;
    virtual QCoro::Task<ReferralStatus> fetchReferralStatus(QString accessToken, QString deviceID,
                                                            std::stop_token stop = {}) = 0;
    // The referral code comes before the credentials.
    virtual QCoro::Task<ReferralRedeemResponse>
    redeemReferralCode(QString code, QString accessToken, QString deviceID, std::stop_token stop = {}) = 0;
    // The free-text message comes first; context may be left empty.
    virtual QCoro::Task<BugReportResponse> submitBugReport(QString message, std::optional<QString> context,
                                                           QString accessToken, QString deviceID,
                                                           std::stop_token stop = {}) = 0;
};
