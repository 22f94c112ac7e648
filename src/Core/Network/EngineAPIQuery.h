#pragma once

#include "Core/Concurrency/Clock.h"
#include "Core/Concurrency/Job.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class QNetworkAccessManager;

// The tunnel engine's local HTTP API, shared by the two pollers.
namespace EngineAPI {

inline constexpr int port = 9095;
inline constexpr std::chrono::seconds requestTimeout{1};

using SecretProvider = std::function<std::optional<QString>()>;

// "http://127.0.0.1:9095".
QString defaultBase();

// One GET of url, limited to requestTimeout on clock and bypassing every cache, with "Authorization:
// Bearer <secret>" when the secret is present and not empty. Gives the body of a status-200 answer and
// nothing for any other outcome (transport error, time-out, other status). Throws CancellationError
// when token is stopped; the request is aborted then.
QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager &network, Clock &clock, QUrl url,
                                           std::optional<QString> secret, std::stop_token token);

// One poll of a service; nothing once the service is gone.
using Tick = std::function<std::optional<QCoro::Task<void>>(std::stop_token)>;

// The poll loop of both pollers, started on the next turn: a tick at once, then another interval
// seconds after each tick has ended (a negative or NaN interval counts as 0), until the job is
// cancelled.
Job<void> startPolling(double interval, Clock &clock, Tick tick);

// The same for a service's own tick(generation, token), which runs only while the service exists.
template <typename Service>
Job<void> startPolling(Service *service, QCoro::Task<void> (Service::*tick)(int, std::stop_token),
                       int generation, double interval, Clock &clock)
{
    return startPolling(interval, clock,
                        [self = QPointer<Service>(service), tick,
                         generation](std::stop_token token) -> std::optional<QCoro::Task<void>> {
                            if (!self) {
                                return std::nullopt;
                            }
                            return (self.data()->*tick)(generation, std::move(token));
                        });
}

} // namespace EngineAPI
