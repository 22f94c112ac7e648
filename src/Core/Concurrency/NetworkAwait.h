#pragma once

#include <QCoro/QCoroTask>

#include <stop_token>

class QNetworkReply;

// Waits until reply has finished or has been deleted (check a QPointer to it afterwards). A stop request
// aborts the reply and throws CancellationError.
QCoro::Task<void> awaitReply(QNetworkReply *reply, std::stop_token token);
