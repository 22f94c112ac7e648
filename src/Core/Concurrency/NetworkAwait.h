#pragma once

#include "Core/Concurrency/Clock.h"

#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QPointer>

#include <stop_token>

// Holds a reply while its request runs and deletes it later when the holder goes out of scope. The manager
// deletes its replies when it goes away, possibly while a request waits: a holder whose reply is gone is
// false, and every later use of the reply goes through the holder.
class OwnedReply
{
public:
    explicit OwnedReply(QNetworkReply *reply) : m_reply(reply) {}
    ~OwnedReply()
    {
        if (m_reply) {
            m_reply->deleteLater();
        }
    }
    OwnedReply(const OwnedReply &) = delete;
    OwnedReply &operator=(const OwnedReply &) = delete;

    QNetworkReply *get() const { return m_reply.data(); }
    QNetworkReply *operator->() const { return m_reply.data(); }
    explicit operator bool() const { return !m_reply.isNull(); }

private:
    QPointer<QNetworkReply> m_reply;
};

// Waits until reply has finished or has been deleted (check a QPointer to it afterwards). A stop request
// aborts the reply and throws CancellationError.
QCoro::Task<void> awaitReply(QNetworkReply *reply, std::stop_token token);

// How long a reply may take and how much of it is kept.
struct ReplyLimits
{
    Clock::Duration timeout;
    // The time-out counts from the latest bytes that arrived (as a platform request time-out does) instead
    // of from the start: a slow but steady download goes on, a silent peer still ends.
    bool idle = false;
    // The largest body read; a reply whose body grows past it is aborted.
    qint64 maxBodyBytes;
};

// What a bounded reply came to. The body is read as it arrives and is what arrived by the end.
struct BoundedReply
{
    enum class End { finished, timedOut, tooLarge };
    End end = End::finished;
    QByteArray body;
};

// awaitReply within limits, on clock. Memory stays bounded whatever the peer sends: Qt keeps only a small
// buffer of the reply and the body read here stops at limits.maxBodyBytes.
QCoro::Task<BoundedReply> readReplyWithin(QNetworkReply *reply, Clock &clock, ReplyLimits limits,
                                          std::stop_token token);
