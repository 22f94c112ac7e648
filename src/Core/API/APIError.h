#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/ErrorBase.h"

#include <QNetworkReply>
#include <QString>

#include <optional>

// The one error of every service call. Only the English side of a message lower-cases the text it embeds.
class APIError final : public ErrorBase
{
public:
    enum class Kind {
        server,
        decoding,
        transport,
        unknown,
        notAuthenticated,
        unauthorized,
        forbidden,
        notFound,
        rateLimited,
        offline,
        timeout,
        invalidURL,
        malformedResponse,
        subscriptionExpired,
        deviceLimitReached,
        clientUpgradeRequired,
    };

    static APIError server(int status, std::optional<QString> message);
    static APIError decoding(QString description);
    static APIError transport(QNetworkReply::NetworkError code);
    static APIError unknown(QString description);
    static APIError notAuthenticated() { return APIError(Kind::notAuthenticated); }
    static APIError unauthorized() { return APIError(Kind::unauthorized); }
    static APIError forbidden() { return APIError(Kind::forbidden); }
    static APIError notFound() { return APIError(Kind::notFound); }
    static APIError rateLimited() { return APIError(Kind::rateLimited); }
    static APIError offline() { return APIError(Kind::offline); }
    static APIError timeout() { return APIError(Kind::timeout); }
    static APIError invalidURL() { return APIError(Kind::invalidURL); }
    static APIError malformedResponse() { return APIError(Kind::malformedResponse); }
    static APIError subscriptionExpired() { return APIError(Kind::subscriptionExpired); }
    static APIError deviceLimitReached() { return APIError(Kind::deviceLimitReached); }
    static APIError clientUpgradeRequired() { return APIError(Kind::clientUpgradeRequired); }

    Kind kind() const { return m_kind; }
    // server: the HTTP status and the optional message.
    int status() const { return m_status; }
    const std::optional<QString> &message() const { return m_message; }
    // decoding and unknown: the description of the failure.
    const QString &detail() const { return m_detail; }
    // transport: the network error code.
    QNetworkReply::NetworkError code() const { return m_code; }

    bool operator==(const APIError &other) const;

    // The text to show a person, in the given interface language (system resolved first).
    QString userMessage(AppLanguage language) const;
    QString englishMessage() const;
    QString chineseMessage() const;

    // English, for logs.
    QString description() const override;

    // The service's web host, named where an old client is sent to download a new one.
    static QString serviceWebHost();

private:
    explicit APIError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_message;
    QString m_detail;
    QNetworkReply::NetworkError m_code = QNetworkReply::NoError;
};
