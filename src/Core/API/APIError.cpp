/*
 * Builds service errors and turns them into text. Each factory sets the kind plus only the payload
 * that kind uses (status and message, detail, or network code), and leaves the other fields at
 * their defaults. Equality and every text function switch on the kind and read only that payload.
 * Text for people comes in English or Chinese, and text supplied from outside passes through
 * OutsideText::message first; description gives a fixed English form for logs.
 */
#include "Core/API/APIError.h"

#include "App/AppConfig.h"
#include "Core/Utilities/OutsideText.h"

#include <QMetaEnum>
#include <QUrl>

// m_detail and m_code keep their defaults, which equality never reads for this kind.
APIError APIError::server(int status, std::optional<QString> message)
{
    APIError error(Kind::server);
    error.m_status = status;
    error.m_message = std::move(message);
    return error;
}

APIError APIError::decoding(QString description)
{
    APIError error(Kind::decoding);
    error.m_detail = std::move(description);
    return error;
}

APIError APIError::transport(QNetworkReply::NetworkError code)
{
    APIError error(Kind::transport);
    error.m_code = code;
    return error;
}

APIError APIError::unknown(QString description)
{
    APIError error(Kind::unknown);
    error.m_detail = std::move(description);
    return error;
}

// Kinds must match, and then only that kind's payload is compared.
bool APIError::operator==(const APIError &other) const
{
    if (m_kind != other.m_kind) {
        return false;
    }
    switch (m_kind) {
    case Kind::server:
        // An absent message differs from a present one, so server(500, nullopt) and server(500,
        // "x") are unequal.
        return m_status == other.m_status && m_message == other.m_message;
    case Kind::decoding:
    case Kind::unknown:
        return m_detail == other.m_detail;
    case Kind::transport:
        return m_code == other.m_code;
    // The kinds without a payload: any two notFound errors, for example, are equal.
    default:
        return true;
    }
}

QString APIError::serviceWebHost()
{
    // Only the host of the configured website URL, without scheme, port or path.
    return AppConfig::websiteURL().host();
}

QString APIError::userMessage(AppLanguage language) const
{
    // Any setting that does not resolve to Chinese gets the English text.
    return AppLanguages::resolved(language) == AppLanguage::chinese ? chineseMessage() : englishMessage();
}

QString APIError::englishMessage() const
{
    switch (m_kind) {
    case Kind::server: {
        // For example, status 503 with no message gives "server error (503)."
        QString text = QStringLiteral("server error (%1)").arg(m_status);
        if (m_message) {
            // Lower-cased to match the all-lowercase English sentences; the Chinese side leaves
            // the case as it is.
            text += QStringLiteral(": ") + OutsideText::message(*m_message).toLower();
        }
        return text + QLatin1Char('.');
    }
    case Kind::decoding:
        return QStringLiteral("we got an unexpected response. ") + OutsideText::message(m_detail).toLower();
    case Kind::transport:
        // Only these two network codes get their own text; every other code shares the generic
        // retry message.
        switch (m_code) {
        case QNetworkReply::TooManyRedirectsError:
            return QStringLiteral("the server keeps redirecting. try again later.");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("the secure connection to the server failed.");
        default:
            return QStringLiteral("network hiccup. try again.");
        }
    case Kind::unknown:
        return QStringLiteral("something went wrong. ") + OutsideText::message(m_detail).toLower();
    case Kind::notAuthenticated:
        return QStringLiteral("you need to sign in first.");
    case Kind::unauthorized:
        return QStringLiteral("your session expired. sign in again.");
    case Kind::forbidden:
        return QStringLiteral("this action isn't allowed for your account.");
    case Kind::notFound:
        return QStringLiteral("we couldn't find that.");
    case Kind::rateLimited:
        return QStringLiteral("too many tries. wait a moment.");
    case Kind::offline:
        return QStringLiteral("you're offline.");
    case Kind::timeout:
        return QStringLiteral("the server took too long.");
    case Kind::invalidURL:
        return QStringLiteral("something is misconfigured.");
    case Kind::malformedResponse:
        return QStringLiteral("the server's reply didn't make sense.");
    case Kind::subscriptionExpired:
        return QStringLiteral("your subscription has expired.");
    case Kind::deviceLimitReached:
        return QStringLiteral("you've hit your device limit.");
    case Kind::clientUpgradeRequired:
        return QStringLiteral("this version of quorvane is no longer supported. download the latest from ") +
               serviceWebHost() + QLatin1Char('.');
    }
    // Reached only for a value outside the listed kinds; the result is an empty string.
    return {};
}

QString APIError::chineseMessage() const
{
    switch (m_kind) {
    case Kind::server: {
        // Uses a full-width colon and full stop, and never changes the case of the service's text.
        QString text = QStringLiteral("服务器错误（%1）").arg(m_status);
        if (m_message) {
            text += QStringLiteral("：") + OutsideText::message(*m_message);
        }
        return text + QStringLiteral("。");
    }
    case Kind::decoding:
        return QStringLiteral("服务器返回了意外响应。") + OutsideText::message(m_detail);
    case Kind::transport:
        switch (m_code) {
        case QNetworkReply::TooManyRedirectsError:
            return QStringLiteral("服务器反复重定向，请稍后再试。");
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("无法与服务器建立安全连接。");
        default:
            return QStringLiteral("网络连接不稳定，请重试。");
        }
    case Kind::unknown:
        return QStringLiteral("出现了一些问题。") + OutsideText::message(m_detail);
    case Kind::notAuthenticated:
        return QStringLiteral("请先登录。");
    case Kind::unauthorized:
        return QStringLiteral("登录已过期，请重新登录。");
    case Kind::forbidden:
        return QStringLiteral("你的账号无权执行此操作。");
    case Kind::notFound:
        return QStringLiteral("找不到该内容。");
    case Kind::rateLimited:
        return QStringLiteral("尝试次数过多，请稍后再试。");
    case Kind::offline:
        return QStringLiteral("你当前处于离线状态。");
    case Kind::timeout:
        return QStringLiteral("服务器响应超时。");
    case Kind::invalidURL:
        return QStringLiteral("有配置项不正确。");
    case Kind::malformedResponse:
        return QStringLiteral("服务器响应格式异常。");
    case Kind::subscriptionExpired:
        return QStringLiteral("你的订阅已过期。");
    case Kind::deviceLimitReached:
        return QStringLiteral("你已达到设备数量上限。");
    case Kind::clientUpgradeRequired:
        // The host goes between the two halves so that the Chinese word order reads naturally.
        return QStringLiteral("当前版本的 quorvane 已不再受服务器支持。请从 ") + serviceWebHost() +
               QStringLiteral(" 下载最新版。");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}

// Text for logs, which is never localized or passed through OutsideText.
QString APIError::description() const
{
    switch (m_kind) {
    case Kind::server:
        // The first arg fills %1 with the status and the second fills %2, so server(404, nullopt)
        // reads "APIError.server(status: 404, message: nil)", and a present message appears in
        // double quotes.
        return QStringLiteral("APIError.server(status: %1, message: %2)")
            .arg(m_status)
            .arg(m_message ? QLatin1Char('"') + *m_message + QLatin1Char('"') : QStringLiteral("nil"));
    case Kind::decoding:
        return QStringLiteral("APIError.decoding(%1)").arg(m_detail);
    case Kind::transport:
        return QStringLiteral("APIError.transport(%1)")
            .arg(QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_code)));
    case Kind::unknown:
        return QStringLiteral("APIError.unknown(%1)").arg(m_detail);
    case Kind::notAuthenticated:
        return QStringLiteral("APIError.notAuthenticated");
    case Kind::unauthorized:
        return QStringLiteral("APIError.unauthorized");
    case Kind::forbidden:
        return QStringLiteral("APIError.forbidden");
    case Kind::notFound:
        return QStringLiteral("APIError.notFound");
    case Kind::rateLimited:
        return QStringLiteral("APIError.rateLimited");
    case Kind::offline:
        return QStringLiteral("APIError.offline");
    case Kind::timeout:
        return QStringLiteral("APIError.timeout");
    case Kind::invalidURL:
        return QStringLiteral("APIError.invalidURL");
    case Kind::malformedResponse:
        return QStringLiteral("APIError.malformedResponse");
    case Kind::subscriptionExpired:
        return QStringLiteral("APIError.subscriptionExpired");
    case Kind::deviceLimitReached:
        return QStringLiteral("APIError.deviceLimitReached");
    case Kind::clientUpgradeRequired:
        return QStringLiteral("APIError.clientUpgradeRequired");
    }
    // Reached only for a value outside the listed kinds.
    return {};
}
