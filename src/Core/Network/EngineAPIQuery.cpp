#include "Core/Network/EngineAPIQuery.h"

#include "Core/Concurrency/NetworkAwait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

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

    // The manager deletes its replies when it goes away, possibly while this waits: every later use of
    // the reply, its release included, goes through the guard.
    const QPointer<QNetworkReply> reply(network.get(request));
    const auto release = qScopeGuard([reply] {
        if (reply) {
            reply->deleteLater();
        }
    });
    // The time-out runs on the injected clock, so tests can reach it on virtual time.
    const TimerHandle timeout = clock.singleShot(requestTimeout, [reply] {
        if (reply && !reply->isFinished()) {
            reply->abort();
        }
    });
    try {
        co_await awaitReply(reply.data(), token);
    } catch (...) {
        timeout.cancel();
        throw;
    }
    timeout.cancel();
    if (!reply) {
        co_return std::nullopt;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200) {
        co_return std::nullopt;
    }
    co_return reply->readAll();
}

} // namespace EngineAPI
