#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// The calls of one operation of the service: each either gets the standing answer at once or waits until
// the test finishes it, oldest first.
template <typename T>
class ControlledCalls
{
public:
    // When set, every call is answered at once with what it returns or throws.
    std::function<T()> answer;

    int count() const { return m_count; }
    std::size_t pending() const { return m_pending.size(); }

    void succeed(T value) { take().resolve(std::move(value)); }
    template <typename E>
    void fail(E error)
    {
        take().fail(std::move(error));
    }
    // Every waiting call.
    void succeedAll(const T &value)
    {
        while (!m_pending.empty()) {
            succeed(value);
        }
    }
    template <typename E>
    void failAll(const E &error)
    {
        while (!m_pending.empty()) {
            fail(error);
        }
    }
    // Every waiting call ends as a real request aborted at the end: otherwise the coroutine awaiting it
    // stays suspended for good, and it and this fake hold each other past the test.
    void abandonAll() { failAll(CancellationError()); }

    QCoro::Task<T> call()
    {
        ++m_count;
        Completion<T> completion;
        if (answer) {
            try {
                completion.resolve(answer());
            } catch (...) {
                completion.reject(std::current_exception());
            }
        } else {
            m_pending.push_back(completion);
        }
        co_return co_await completion;
    }

private:
    Completion<T> take()
    {
        if (m_pending.empty()) {
            throw std::logic_error("no call is waiting");
        }
        Completion<T> next = m_pending.front();
        m_pending.pop_front();
        return next;
    }

    std::deque<Completion<T>> m_pending;
    int m_count = 0;
};

// The service as a test drives it: nothing answers until the test says so, unless an operation has a
// standing answer. Records the access token of each call.
class ControlledAPIClient final : public APIClientProtocol
{
public:
    ControlledCalls<AuthResponse> logins;
    ControlledCalls<AuthResponse> refreshes;
    ControlledCalls<DeviceRegistrationResponse> registrations;
    ControlledCalls<SubscriptionStatus> subscriptions;
    ControlledCalls<VPNConfigResponse> configs;
    ControlledCalls<ServerListResponse> serverLists;
    ControlledCalls<BillingPortalResponse> billingPortals;
    ControlledCalls<ReferralStatus> referrals;
    ControlledCalls<ReferralRedeemResponse> redemptions;
    ControlledCalls<BugReportResponse> bugReports;

    QStringList accessTokens;
    // The address and password of each sign-in, as they reached the service.
    QList<std::pair<QString, QString>> loginCredentials;
    std::optional<QUrl> lastReturnURL;

    // Standing answers that sign in and refresh with the tokens "ACCESS-n"/"REFRESH-n" and register the
    // device.
    void answerSignInAndRefresh();
    // A configuration the pipeline accepts.
    static VPNConfigResponse sampleConfigResponse();
    // Ends every call still waiting, as aborted; for the end of a test.
    void abandonPending();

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
    int m_tokenSerial = 0;
};
