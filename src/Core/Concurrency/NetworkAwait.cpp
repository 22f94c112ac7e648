#include "Core/Concurrency/NetworkAwait.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Sleep.h"

#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>

#include <memory>

QCoro::Task<void> awaitReply(QNetworkReply *reply, std::stop_token token)
{
    if (!reply->isFinished()) {
        Completion<void> finished;
        QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.resolve(); });
        // A reply deleted before it finished (its manager went away) never emits finished: wake the waiter
        // all the same, so that the caller sees the reply gone instead of waiting forever.
        QObject::connect(reply, &QObject::destroyed, [finished] { finished.resolve(); });
        QPointer<QNetworkReply> guard(reply);
        // Abort on a later turn: the stop may be requested from inside code this reply would re-enter.
        const std::stop_callback onStop(token, [guard] {
            postToMain([guard] {
                if (guard && !guard->isFinished()) {
                    guard->abort();
                }
            });
        });
        co_await finished;
    }
    checkCancellation(token);
}

QCoro::Task<bool> awaitReplyWithin(QNetworkReply *reply, Clock &clock, Clock::Duration timeout,
                                   std::stop_token token)
{
    const QPointer<QNetworkReply> guard(reply);
    auto timedOut = std::make_shared<bool>(false);
    const TimerHandle timer = clock.singleShot(timeout, [guard, timedOut] {
        if (guard && !guard->isFinished()) {
            *timedOut = true;
            guard->abort();
        }
    });
    const auto cancelTimer = qScopeGuard([&timer] { timer.cancel(); });
    auto finished = awaitReply(reply, std::move(token));
    co_await finished;
    co_return *timedOut;
}
