#pragma once

#include "Core/Concurrency/Clock.h"

#include <QCoro/QCoroTask>

#include <stop_token>

class QNetworkReply;

// Waits until reply has finished or has been deleted (check a QPointer to it afterwards). A stop request
// aborts the reply and throws CancellationError.
QCoro::Task<void> awaitReply(QNetworkReply *reply, std::stop_token token);

// awaitReply with a time-out on clock: a reply still running when timeout has passed is aborted. Gives true
// when the time-out ended the reply, so that callers can tell it from other aborts.
QCoro::Task<bool> awaitReplyWithin(QNetworkReply *reply, Clock &clock, Clock::Duration timeout,
                                   std::stop_token token);
