#pragma once

#include "Core/API/APIClientProtocol.h"
#include "Core/Concurrency/Clock.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QPair>
#include <QSslConfiguration>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

Q_DECLARE_LOGGING_CATEGORY(lcApi)

// The service client over HTTPS. It keeps no session: every call is handed the token and device
// identifier it sends, and it never retries or caches. Redirects are followed only within the base URL's
// origin, so that no header or body reaches another host. Main thread only (it drives a
// QNetworkAccessManager); calls may overlap.
class URLSessionAPIClient final : public APIClientProtocol
{
public:
    // Restarts whenever bytes of the answer arrive.
    static constexpr std::chrono::seconds requestTimeout{60};
    // The largest answer read, the engine configuration included; a larger one fails the call.
    static constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

    // session: the process's network manager; without one the client makes its own.
    // sslConfiguration: replaces the system's TLS settings (tests trust their own authority this way).
    explicit URLSessionAPIClient(QUrl baseURL, QNetworkAccessManager *session = nullptr,
                                 Clock &clock = Clock::system(),
                                 std::optional<QSslConfiguration> sslConfiguration = std::nullopt);
    ~URLSessionAPIClient() override;

    const QUrl &baseURL() const { return m_baseURL; }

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
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // Both give the body of a 2xx answer.
    QCoro::Task<QByteArray> post(QString path, QJsonObject body, std::optional<QString> accessToken,
                                 std::optional<QString> deviceID, std::stop_token stop);
    QCoro::Task<QByteArray> get(QString path, std::optional<QString> accessToken,
                                std::optional<QString> deviceID, Headers extraHeaders, std::stop_token stop);
    QNetworkRequest makeRequest(const QString &path, const std::optional<QString> &accessToken,
                                const std::optional<QString> &deviceID) const;
    QCoro::Task<QByteArray> execute(QNetworkRequest request, QByteArray method, QByteArray body,
                                    std::stop_token stop);

    QUrl m_baseURL;
    std::unique_ptr<QNetworkAccessManager> m_ownedSession;
    QNetworkAccessManager *m_session;
    Clock &m_clock;
    std::optional<QSslConfiguration> m_sslConfiguration;
};
