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

// awaitReply with a time-out on clock: a reply still running when timeout has passed is aborted. Gives true
// when the time-out ended the reply, so that callers can tell it from other aborts.
QCoro::Task<bool> awaitReplyWithin(QNetworkReply *reply, Clock &clock, Clock::Duration timeout,
                                   std::stop_token token);
