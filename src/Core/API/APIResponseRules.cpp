#include "Core/API/APIResponseRules.h"

#include "Core/Security/SecretRedactor.h"
#include "Core/Utilities/Json.h"
#include "Core/Utilities/Utf8.h"

namespace APIResponseRules {

std::optional<QString> extractErrorCode(const QByteArray &body)
{
    if (const auto object = Json::parseObject(body)) {
        const QJsonValue error = object->value(QStringLiteral("error"));
        if (error.isString() && !error.toString().isEmpty()) {
            return error.toString();
        }
    }
    return strictUtf8(body);
}

std::optional<APIError> mapStatus(int status, const QByteArray &body)
{
    if (status >= 200 && status <= 299) {
        return std::nullopt;
    }
    switch (status) {
    case 401:
        return APIError::unauthorized();
    case 403:
        return APIError::forbidden();
    case 404:
        return APIError::notFound();
    case 426:
        return APIError::clientUpgradeRequired();
    case 429:
        return APIError::rateLimited();
    default:
        break;
    }
    if (status >= 500 && status <= 599) {
        return APIError::server(status, strictUtf8(body));
    }
    return APIError::server(status, extractErrorCode(body));
}

APIError mapTransport(QNetworkReply::NetworkError code, bool timedOut, bool networkReachable)
{
    if (timedOut || code == QNetworkReply::TimeoutError) {
        return APIError::timeout();
    }
    switch (code) {
    // No usable network at all: the session could not start or the link went away. Qt reports a
    // network that is unreachable from this machine as an unknown network error.
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
        return APIError::offline();
    // Without a network, name lookups fail and connections drop too; with one, an unknown host or a peer
    // that closed the connection (an answer cut off mid-way) is a plain transport failure.
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
        return networkReachable ? APIError::transport(code) : APIError::offline();
    // An untrusted, expired or misnamed certificate, or a protocol version one side refuses.
    case QNetworkReply::SslHandshakeFailedError:
        return APIError::transport(code);
    default:
        return APIError::transport(code);
    }
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) {
        return url.scheme() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

std::optional<QString> debugBodyDescription(const QByteArray &body, const QString &path)
{
    if (body.isEmpty()) {
        return std::nullopt;
    }
    // The engine configuration carries credentials of its own: only its size is ever logged.
    if (path.contains(QLatin1String("/client/sing-box-config"))) {
        return QStringLiteral("<%1 bytes omitted: config payload>").arg(body.size());
    }
    if (body.size() <= maxDebugBodyBytes) {
        return SecretRedactor::redactJSON(body);
    }
    return QStringLiteral("<%1 bytes omitted: over debug log cap>").arg(body.size());
}

} // namespace APIResponseRules
