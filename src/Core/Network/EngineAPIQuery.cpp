#include "Core/Network/EngineAPIQuery.h"

#include "Core/Concurrency/NetworkAwait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace EngineAPI {

QString defaultBase()
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager &network, Clock &clock, QUrl url,
                                           std::optional<QString> secret, std::stop_token token)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    if (secret && !secret->isEmpty()) {
        request.setRawHeader("Authorization", ("Bearer " + *secret).toUtf8());
    }

    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        network.get(request), [](QNetworkReply *r) { r->deleteLater(); });
    // The time-out runs on the injected clock, so tests can reach it on virtual time.
    const QPointer<QNetworkReply> guard(reply.get());
    const TimerHandle timeout = clock.singleShot(requestTimeout, [guard] {
        if (guard && !guard->isFinished()) {
            guard->abort();
        }
    });
    try {
        co_await awaitReply(reply.get(), token);
    } catch (...) {
        timeout.cancel();
        throw;
    }
    timeout.cancel();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200) {
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

} // namespace EngineAPI
