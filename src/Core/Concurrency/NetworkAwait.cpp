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

namespace {

// Qt's own buffer of a reply: while it is full, Qt stops reading from the connection.
constexpr qint64 replyBufferBytes = 64 * 1024;

// The state of one bounded read, shared with the reply's signal handlers.
struct BoundedRead
{
    BoundedRead(QNetworkReply *reply, Clock &clock, ReplyLimits limits)
        : reply(reply), clock(clock), limits(limits)
    {}

    // Restarts the time-out; the previous timer is cancelled first.
    void arm()
    {
        timer.cancel();
        const QPointer<QNetworkReply> guard = reply;
        timer = clock.singleShot(limits.timeout, [this, guard] {
            if (guard && !guard->isFinished()) {
                result.end = BoundedReply::End::timedOut;
                guard->abort();
            }
        });
    }

    // Moves what Qt has buffered into the body; aborts the reply once the body would pass its limit.
    void drain()
    {
        if (closed || !reply || result.end != BoundedReply::End::finished) {
            return;
        }
        const qint64 available = reply->bytesAvailable();
        if (available <= 0) {
            return;
        }
        if (result.body.size() + available > limits.maxBodyBytes) {
            result.end = BoundedReply::End::tooLarge;
            result.body.clear();
            reply->abort();
            return;
        }
        result.body += reply->read(available);
        if (limits.idle) {
            arm();
        }
    }

    QPointer<QNetworkReply> reply;
    Clock &clock;
    ReplyLimits limits;
    TimerHandle timer;
    BoundedReply result;
    // Set once the reader has gone: nothing is read or timed after that.
    bool closed = false;
};

} // namespace

QCoro::Task<BoundedReply> readReplyWithin(QNetworkReply *reply, Clock &clock, ReplyLimits limits,
                                          std::stop_token token)
{
    reply->setReadBufferSize(replyBufferBytes);
    auto read = std::make_shared<BoundedRead>(reply, clock, limits);
    QObject::connect(reply, &QIODevice::readyRead, reply, [read] { read->drain(); });
    // Qt reports some failures mid-body (an answer that inflates too far) without ever finishing the reply:
    // end it on a later turn, once Qt has had its chance to finish it. A failure before the answer's head
    // (refused, no such host) always finishes, though not always before that turn, and a second error on
    // it only makes Qt complain: those are left to Qt.
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [guard = QPointer<QNetworkReply>(reply)] {
        if (!guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            return;
        }
        QMetaObject::invokeMethod(
            guard,
            [guard] {
                if (guard && !guard->isFinished()) {
                    guard->abort();
                }
            },
            Qt::QueuedConnection);
    });
    read->arm();
    const auto close = qScopeGuard([read] {
        read->closed = true;
        read->timer.cancel();
    });
    auto finished = awaitReply(reply, std::move(token));
    co_await finished;
    read->drain();
    // The body leaves the shared state, which the reply's handlers still hold but no longer read.
    co_return std::move(read->result);
}
