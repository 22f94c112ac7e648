/*
 * Sends the app's API requests over a QNetworkAccessManager and turns each answer into a typed
 * record or a thrown APIError. Each operation builds its path and body and goes through post or
 * get, which take their headers from makeRequest. execute then sends the request, guards
 * redirects, bounds the read by size and by time on the injected clock, and sorts the outcome into
 * failure kinds. decoded then parses a 2xx body on a worker thread. At construction the client
 * either takes the caller's manager or creates and owns its own.
 */
#include "Core/API/URLSessionAPIClient.h"

#include "Core/API/APIResponseRules.h"
#include "Core/Concurrency/NetworkAwait.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Utilities/AppInfo.h"
#include "Core/Utilities/Json.h"
#include "Platform/PlatformNames.h"

#include <QCoro/QCoroFuture>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>

// Debug lines are written under the "api" category; logBody checks that category before doing its
// costly work.
Q_LOGGING_CATEGORY(lcApi, "api")

namespace {

// Deletes the reply once the request is over, unless its manager has already taken it down.
template <typename T>
T decodeBody(const QByteArray &body)
{
    // Anything but a JSON object, including empty or invalid text, becomes a decoding error.
    const auto object = Json::parseObject(body);
    if (!object) {
        throw APIError::decoding(QStringLiteral("the data couldn't be read because it isn't a JSON object."));
    }
    try {
        // Field errors from the record's own parser are rethrown as decoding errors that keep
        // their description.
        return T::fromJson(*object);
    } catch (const Json::JsonError &error) {
        throw APIError::decoding(error.description());
    }
}

// Decoding, of a large engine configuration especially, stays off the main thread.
template <typename T>
QCoro::Task<T> decodeInBackground(QByteArray body)
{
    // The worker catches APIError and returns it inside the variant, so the error crosses back to
    // the coroutine as a value and is rethrown on the awaiting side.
    QFuture<std::variant<T, APIError>> future =
        QtConcurrent::run([body = std::move(body)]() -> std::variant<T, APIError> {
            try {
                return decodeBody<T>(body);
            } catch (const APIError &error) {
                return error;
            }
        });
    // The coroutine resumes only when the worker has finished decoding.
    std::variant<T, APIError> result = co_await future;
    if (const auto *error = std::get_if<APIError>(&result)) {
        throw *error;
    }
    co_return std::get<T>(std::move(result));
}

// The body of a 2xx answer as the operation's record.
template <typename T>
QCoro::Task<T> decoded(QCoro::Task<QByteArray> sending)
{
    // Any error from sending propagates from here, so decoding starts only for a 2xx body.
    const QByteArray data = co_await sending;
    auto decoding = decodeInBackground<T>(data);
    co_return co_await decoding;
}

// What the redirect guard saw: the refusal of a redirect to another origin (the redirect answer's status as
// a server error, never a success), and how many redirects within the origin were followed.
struct RedirectRecord
{
    std::optional<APIError> refused;
    int followed = 0;
};

// Follows a redirect within the base URL's origin and refuses any other before a byte goes there.
std::shared_ptr<const RedirectRecord> guardRedirects(QNetworkReply *reply, const QUrl &base)
{
    // Shared between the slot and the caller, so the record stays alive while either still uses
    // it.
    auto record = std::make_shared<RedirectRecord>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, base, record](const QUrl &target) {
        if (APIResponseRules::sameOrigin(base, reply->url().resolved(target))) {
            ++record->followed;
            // Under UserVerifiedRedirectPolicy, Qt goes on to the new location only after
            // redirectAllowed is emitted.
            emit reply->redirectAllowed();
            return;
        }
        // The redirect answer's own status, for example 302, becomes a server error with no
        // message; abort then stops the request before it reaches the other origin.
        record->refused = APIError::server(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                           std::nullopt);
        reply->abort();
    });
    return record;
}

bool networkReachable()
{
    // Only a loaded backend knows; without one, assume a network (the request failed for another reason).
    const QNetworkInformation *info = QNetworkInformation::instance();
    // Only a Disconnected report counts as offline; every other reachability counts as a network.
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

void logBody(const QByteArray &body, const QString &path)
{
    // Describing a body parses and redacts it: only worth doing when the line is written.
    if (!lcApi().isDebugEnabled()) {
        return;
    }
    if (const auto text = APIResponseRules::debugBodyDescription(body, path)) {
        qCDebug(lcApi).noquote() << QStringLiteral("  body: ") + *text;
    }
}

} // namespace

// A null session makes the client create and own a manager; otherwise it uses the caller's
// manager, which must outlive the client.
URLSessionAPIClient::URLSessionAPIClient(QUrl baseURL, QNetworkAccessManager *session, Clock &clock,
                                         std::optional<QSslConfiguration> sslConfiguration)
    : m_baseURL(std::move(baseURL)),
      m_ownedSession(session ? nullptr : std::make_unique<QNetworkAccessManager>()),
      m_session(session ? session : m_ownedSession.get()), m_clock(clock),
      m_sslConfiguration(std::move(sslConfiguration))
{}

URLSessionAPIClient::~URLSessionAPIClient() = default;

QNetworkRequest URLSessionAPIClient::makeRequest(const QString &path,
                                                 const std::optional<QString> &accessToken,
                                                 const std::optional<QString> &deviceID) const
{
    // Relative resolution: the base must end in "/" for the path to be appended to it.
    const QUrl url = m_baseURL.resolved(QUrl(path));
    if (!m_baseURL.isValid() || m_baseURL.isRelative() || !url.isValid() || url.isRelative()) {
        throw APIError::invalidURL();
    }
    QNetworkRequest request(url);
    if (m_sslConfiguration) {
        // Without a configuration, the request keeps Qt's default TLS settings.
        request.setSslConfiguration(*m_sslConfiguration);
    }
    request.setRawHeader("Accept", "application/json");
    // The full version goes into User-Agent, while X-App-Version below carries the short one.
    request.setRawHeader("User-Agent", (QStringLiteral("Quorvane/") + AppInfo::version() + QLatin1Char(' ') +
                                        PlatformNames::osName())
                                           .toUtf8());
    request.setRawHeader("X-Platform", PlatformNames::osName().toUtf8());
    request.setRawHeader("X-App-Version", AppInfo::shortVersion().toUtf8());
    if (accessToken) {
        // Sent only when a token is given; login and refresh pass none.
        request.setRawHeader("Authorization", "Bearer " + accessToken->toUtf8());
    }
    if (deviceID) {
        request.setRawHeader("X-Device-ID", deviceID->toUtf8());
    }
    return request;
}

QCoro::Task<QByteArray> URLSessionAPIClient::post(QString path, QJsonObject body,
                                                  std::optional<QString> accessToken,
                                                  std::optional<QString> deviceID, std::stop_token stop)
{
    QNetworkRequest request = makeRequest(path, accessToken, deviceID);
    request.setRawHeader("Content-Type", "application/json");
    // The body is sent as compact JSON, so an empty object is sent as {}.
    auto sending = execute(std::move(request), QByteArrayLiteral("POST"),
                           QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(stop));
    co_return co_await sending;
}

QCoro::Task<QByteArray> URLSessionAPIClient::get(QString path, std::optional<QString> accessToken,
                                                 std::optional<QString> deviceID, Headers extraHeaders,
                                                 std::stop_token stop)
{
    QNetworkRequest request = makeRequest(path, accessToken, deviceID);
    // Extra headers are set after makeRequest, so one with the same name replaces the default
    // value.
    for (const auto &[name, value] : extraHeaders) {
        request.setRawHeader(name, value);
    }
    // A GET carries an empty body.
    auto sending = execute(std::move(request), QByteArrayLiteral("GET"), QByteArray(), std::move(stop));
    co_return co_await sending;
}

QCoro::Task<QByteArray> URLSessionAPIClient::execute(QNetworkRequest request, QByteArray method,
                                                     QByteArray body, std::stop_token stop)
{
    // Cancellation is checked before anything is logged or sent.
    checkCancellation(stop);
    const QString path = request.url().path();
    qCDebug(lcApi).noquote() << QStringLiteral("→ %1 %2").arg(QString::fromLatin1(method), path);
    logBody(body, path);

    // Makes Qt report each redirect and wait for guardRedirects to allow it.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // Only POST carries a body; every other method is sent as GET.
    QNetworkReply *reply = method == "POST" ? m_session->post(request, body) : m_session->get(request);
    const OwnedReply release(reply);
    // Connected before the first await, so every redirect the reply reports reaches the guard.
    const std::shared_ptr<const RedirectRecord> redirects = guardRedirects(reply, m_baseURL);
    // Our own time-out, so that it runs on the injected clock and is told apart from other aborts.
    auto reading = readReplyWithin(reply, m_clock, {requestTimeout, true, maxAnswerBytes}, stop);
    const BoundedReply answer = co_await reading;
    // When the reply guard reports that it no longer holds the reply, nothing more is read from it
    // and the request ends as cancelled.
    if (!release) {
        throw APIError::transport(QNetworkReply::OperationCanceledError);
    }
    // A refused redirect is reported ahead of the abort error it caused.
    if (redirects->refused) {
        throw *redirects->refused;
    }
    // Past maxAnswerBytes the answer is rejected whatever its status.
    if (answer.end == BoundedReply::End::tooLarge) {
        throw APIError::decoding(QStringLiteral("The answer is larger than %1 bytes.").arg(maxAnswerBytes));
    }
    // Only the request's own time-out sets this; mapTransport turns it into a timeout error ahead
    // of the Qt error code.
    const bool timedOut = answer.end == BoundedReply::End::timedOut;

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports HTTP error statuses as reply errors too; the status attribute tells them apart. Errors
    // below 100 are the connection's own and win even when a status line had arrived; so does any error
    // after a success status (a body Qt could not finish reading or decompressing).
    const bool connectionFailed =
        error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    // For example, a 404 arrives as ContentNotFoundError, which is above the connection range,
    // with status class 4, so it falls through to mapStatus; HostNotFoundError always goes to
    // mapTransport.
    const int statusClass = statusAttribute.toInt() / 100;
    if (connectionFailed ||
        (error != QNetworkReply::NoError && (!statusAttribute.isValid() || statusClass == 2))) {
        // Reachability is asked for only here, when a transport failure needs to be sorted.
        throw APIResponseRules::mapTransport(error, timedOut, networkReachable());
    }
    // Qt gives a local file read as it arrives a status of 200 too: only the scheme tells it apart.
    const QString scheme = reply->url().scheme();
    const bool http = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    // A missing status, or any scheme other than http or https, is a malformed response rather
    // than an answer.
    if (!statusAttribute.isValid() || !http) {
        throw APIError::malformedResponse();
    }
    const int status = statusAttribute.toInt();
    // Qt ends a redirect loop it gave up on with no error of its own and a status that is no answer.
    if (redirects->followed > 0 && (status < 200 || (status >= 300 && status <= 399))) {
        // A followed redirect that ends on a 1xx or 3xx status means Qt stopped following it.
        throw APIError::transport(QNetworkReply::TooManyRedirectsError);
    }
    const QByteArray &data = answer.body;
    qCDebug(lcApi).noquote() << QStringLiteral("← %1 %2").arg(status).arg(path);
    logBody(data, path);
    // Any status outside 2xx becomes an error built from the status and the body; a 2xx returns
    // the raw bytes to decoded.
    if (auto failure = APIResponseRules::mapStatus(status, data)) {
        throw *failure;
    }
    co_return data;
}

QCoro::Task<AuthResponse> URLSessionAPIClient::login(QString email, QString password, DeviceInfo device,
                                                     std::stop_token stop)
{
    // device.id fills both the body and the X-Device-ID header; the third field is left empty.
    const AuthRequest body{email,       password,        std::nullopt,     device.id,
                           device.name, device.platform, device.appVersion};
    // Sent without an access token, since the body carries the password.
    return decoded<AuthResponse>(
        post(QStringLiteral("auth/login"), body.toJson(), std::nullopt, device.id, std::move(stop)));
}

QCoro::Task<AuthResponse> URLSessionAPIClient::refreshToken(QString refreshToken, QString deviceID,
                                                            std::stop_token stop)
{
    // The refresh token travels in the body and never as a bearer header.
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken},
                           {QStringLiteral("device_id"), deviceID}};
    return decoded<AuthResponse>(
        post(QStringLiteral("auth/refresh"), body, std::nullopt, deviceID, std::move(stop)));
}

QCoro::Task<DeviceRegistrationResponse>
URLSessionAPIClient::registerDevice(DeviceInfo device, QString accessToken, std::stop_token stop)
{
    return decoded<DeviceRegistrationResponse>(post(QStringLiteral("devices/register"),
                                                    DeviceRegistrationRequest::from(device).toJson(),
                                                    accessToken, device.id, std::move(stop)));
}

QCoro::Task<SubscriptionStatus>
URLSessionAPIClient::fetchSubscriptionStatus(QString accessToken, QString deviceID, std::stop_token stop)
{
    return decoded<SubscriptionStatus>(
        get(QStringLiteral("subscription/status"), accessToken, deviceID, {}, std::move(stop)));
}

QCoro::Task<VPNConfigResponse>
URLSessionAPIClient::fetchSingBoxConfig(QString accessToken, QString deviceID,
                                        std::optional<QString> preferredServerID,
                                        std::optional<QString> protocolMode, std::stop_token stop)
{
    Headers extra;
    // An empty server ID counts as none: no header is sent.
    if (preferredServerID && !preferredServerID->isEmpty()) {
        extra.append({"X-Preferred-Server", preferredServerID->toUtf8()});
    }
    // "auto" means no preference, whatever its letter case.
    if (protocolMode && !protocolMode->isEmpty() && protocolMode->toLower() != QLatin1String("auto")) {
        // "AUTO" or "" sends nothing, while "hysteria2" is sent as given, keeping its letter case.
        extra.append({"X-Protocol-Mode", protocolMode->toUtf8()});
    }
    // This path makes debugBodyDescription log only the answer's size, because the absolute
    // request path contains "/client/sing-box-config".
    return decoded<VPNConfigResponse>(
        get(QStringLiteral("client/sing-box-config"), accessToken, deviceID, extra, std::move(stop)));
}

QCoro::Task<ServerListResponse> URLSessionAPIClient::fetchServers(QString accessToken, QString deviceID,
                                                                  std::stop_token stop)
{
    return decoded<ServerListResponse>(
        get(QStringLiteral("servers"), accessToken, deviceID, {}, std::move(stop)));
}

QCoro::Task<BillingPortalResponse>
URLSessionAPIClient::createBillingPortalSession(QString accessToken, QString deviceID,
                                                std::optional<QUrl> returnURL, std::stop_token stop)
{
    QJsonObject body;
    if (returnURL) {
        // Only a given URL is sent, fully percent-encoded; without one the body is {}.
        body.insert(QStringLiteral("return_url"), returnURL->toString(QUrl::FullyEncoded));
    }
    return decoded<BillingPortalResponse>(
        post(QStringLiteral("billing-portal"), body, accessToken, deviceID, std::move(stop)));
}

QCoro::Task<ReferralStatus> URLSessionAPIClient::fetchReferralStatus(QString accessToken, QString deviceID,
                                                                     std::stop_token stop)
{
    return decoded<ReferralStatus>(
        get(QStringLiteral("account/referral"), accessToken, deviceID, {}, std::move(stop)));
}

QCoro::Task<ReferralRedeemResponse> URLSessionAPIClient::redeemReferralCode(QString code, QString accessToken,
                                                                            QString deviceID,
                                                                            std::stop_token stop)
{
    // The code travels in the request body, built by ReferralRedeemRequest.
    return decoded<ReferralRedeemResponse>(post(QStringLiteral("account/referral/redeem"),
                                                ReferralRedeemRequest{code}.toJson(), accessToken, deviceID,
                                                std::move(stop)));
}

QCoro::Task<BugReportResponse> URLSessionAPIClient::submitBugReport(QString message,
                                                                    std::optional<QString> context,
                                                                    QString accessToken, QString deviceID,
                                                                    std::stop_token stop)
{
    QJsonObject body{{QStringLiteral("message"), message}};
    // The context member is added only when one is given, so the service sees no context key
    // otherwise.
    if (context) {
        body.insert(QStringLiteral("context"), *context);
    }
    return decoded<BugReportResponse>(
        post(QStringLiteral("bug-reports"), body, accessToken, deviceID, std::move(stop)));
}
