/*
 * Answers the referral-status, redemption and bug-report calls after the configured latency on the
 * test's clock, and throws an unknown APIError from every other operation. Each answered call is
 * first recorded, then goes through answer(), which sleeps for the latency and then throws that
 * operation's one-shot failure if one is set, clearing it so the following call succeeds.
 */
#include "support/FakeAccountAPI.h"

#include "Core/Concurrency/Sleep.h"

namespace {

APIError notFaked()
{
    return APIError::unknown(QStringLiteral("not part of the fake account service"));
}

} // namespace

// The failure is passed by reference so that resetting it here clears the member itself.
QCoro::Task<void> FakeAccountAPI::answer(std::optional<APIError> &failure, std::stop_token stop)
{
    // With ignoresCancellation the sleep gets an empty stop token, so a caller's stop request
    // cannot cut it short and the answer still comes after the full latency.
    auto waiting = sleepFor(m_clock, latency, ignoresCancellation ? std::stop_token() : std::move(stop));
    co_await waiting;
    if (failure) {
        // Copied before the reset so it fires once: with redeemFailure set, the first redemption
        // throws it and the second returns redeemResponse.
        const APIError error = *failure;
        failure.reset();
        throw error;
    }
}

QCoro::Task<ReferralStatus> FakeAccountAPI::fetchReferralStatus(QString accessToken, QString deviceID,
                                                                std::stop_token stop)
{
    // Recorded before the wait, so a test sees the call while it is still in flight, and it stays
    // recorded even if it later fails or is stopped.
    referralCalls.append(Call{accessToken, deviceID, {}, std::nullopt});
    auto answering = answer(referralFailure, std::move(stop));
    co_await answering;
    // The status stored for this exact token if there is one, otherwise the shared referralStatus.
    co_return referralStatusByToken.value(accessToken, referralStatus);
}

QCoro::Task<ReferralRedeemResponse> FakeAccountAPI::redeemReferralCode(QString code, QString accessToken,
                                                                       QString deviceID, std::stop_token stop)
{
    redeemCalls.append(Call{accessToken, deviceID, code, std::nullopt});
    auto answering = answer(redeemFailure, std::move(stop));
    co_await answering;
    co_return redeemResponse;
}

QCoro::Task<BugReportResponse> FakeAccountAPI::submitBugReport(QString message,
                                                               std::optional<QString> context,
                                                               QString accessToken, QString deviceID,
                                                               std::stop_token stop)
{
    bugReportCalls.append(Call{accessToken, deviceID, message, context});
    auto answering = answer(bugReportFailure, std::move(stop));
    co_await answering;
    // Every report that gets past the latency and any failure is accepted with the same
    // identifier, whatever its message or context.
    co_return BugReportResponse{true, QStringLiteral("report-1")};
}

QCoro::Task<AuthResponse> FakeAccountAPI::login(QString, QString, DeviceInfo, std::stop_token)
{
    // With no co_await or co_return this body is an ordinary function, so the call itself throws
    // before any task exists, rather than when the task is awaited.
    throw notFaked();
}

QCoro::Task<AuthResponse> FakeAccountAPI::refreshToken(QString, QString, std::stop_token)
{
    throw notFaked();
}

QCoro::Task<DeviceRegistrationResponse> FakeAccountAPI::registerDevice(DeviceInfo, QString, std::stop_token)
{
    throw notFaked();
}

QCoro::Task<SubscriptionStatus> FakeAccountAPI::fetchSubscriptionStatus(QString, QString, std::stop_token)
{
    throw notFaked();
}

QCoro::Task<VPNConfigResponse> FakeAccountAPI::fetchSingBoxConfig(QString, QString, std::optional<QString>,
                                                                  std::optional<QString>, std::stop_token)
{
    throw notFaked();
}

QCoro::Task<ServerListResponse> FakeAccountAPI::fetchServers(QString, QString, std::stop_token)
{
    throw notFaked();
}

QCoro::Task<BillingPortalResponse>
FakeAccountAPI::createBillingPortalSession(QString, QString, std::optional<QUrl>, std::stop_token)
{
    throw notFaked();
}
