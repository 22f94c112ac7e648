#include "Core/Network/EngineAPIQuery.h"

#include "Core/Concurrency/NetworkAwait.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Network/PollInterval.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>

namespace EngineAPI {

namespace {

QCoro::Task<void> pollLoop(Tick tick, Clock::Duration interval, Clock *clock, std::stop_token token)
{
    while (!token.stop_requested()) {
        if (auto task = tick(token)) {
            co_await std::move(*task);
        }
        try {
            co_await sleepFor(*clock, interval, token);
        } catch (const CancellationError &) {
            // The loop test ends the loop.
        }
    }
}

} // namespace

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

Job<void> startPolling(double interval, Clock &clock, Tick tick)
{
    return Job<void>::start(
        [tick = std::move(tick), pause = pollInterval(interval), clock = &clock](std::stop_token token) {
            return pollLoop(tick, pause, clock, std::move(token));
        });
}

} // namespace EngineAPI
