#include "Core/Network/EngineAPIQuery.h"

#include "Core/Concurrency/Completion.h"
#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/Sleep.h"
#include "Core/Network/LoopbackGet.h"
#include "Core/Network/PollInterval.h"

#include <QPointer>
#include <QScopeGuard>

namespace EngineAPI {

QString defaultBase()
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

QCoro::Task<std::optional<QByteArray>> get(Clock &clock, QUrl url, std::optional<QString> secret,
                                           std::stop_token token)
{
    checkCancellation(token);
    LoopbackGet::Headers headers{{"Cache-Control", "no-cache"}};
    if (secret && !secret->isEmpty()) {
        headers.append({"Authorization", "Bearer " + secret->toUtf8()});
    }
    LoopbackGet request(std::move(url), std::move(headers), maxAnswerBytes);
    Completion<std::optional<QByteArray>> done;
    QObject::connect(&request, &LoopbackGet::finished, [done](std::optional<LoopbackGet::Answer> answer) {
        done.resolve(answer && answer->status == 200 ? std::optional(std::move(answer->body)) : std::nullopt);
    });
    // The time-out runs on the injected clock, so tests can reach it on virtual time.
    const TimerHandle timeout = clock.singleShot(requestTimeout, [done] { done.resolve(std::nullopt); });
    const auto cancelTimeout = qScopeGuard([&timeout] { timeout.cancel(); });
    const std::stop_callback onStop(token, [done] { done.fail(CancellationError()); });
    request.start();
    // Leaving ends the request (the socket closes with it).
    co_return co_await done;
}

PollLoop::PollLoop(SecretProvider secretProvider, Clock &clock)
    : m_secretProvider(std::move(secretProvider)), m_clock(clock)
{}

PollLoop::~PollLoop()
{
    stop();
}

void PollLoop::stop()
{
    ++m_generation;
    m_job.cancel();
    m_job = {};
}

void PollLoop::startFor(QObject *owner, QUrl url, Handler handle, double interval)
{
    if (m_job.isValid()) {
        return;
    }
    const int generation = ++m_generation;
    m_job = startPolling(
        interval, m_clock,
        [owner = QPointer<QObject>(owner), loop = this, url = std::move(url), handle = std::move(handle),
         generation](std::stop_token token) -> std::optional<QCoro::Task<void>> {
            if (!owner) {
                return std::nullopt;
            }
            return poll(owner, loop, url, handle, generation, std::move(token));
        },
        // Asked only while the loop runs, so while this exists.
        [loop = this] { return loop->m_phase; });
}

QCoro::Task<void> PollLoop::poll(QPointer<QObject> owner, PollLoop *loop, QUrl url, Handler handle,
                                 int generation, std::stop_token token)
{
    if (generation != loop->m_generation) {
        co_return;
    }
    // Named first: g++ 12 mishandles a temporary argument of a coroutine inside a co_await expression.
    const std::optional<QString> secret = loop->m_secretProvider ? loop->m_secretProvider() : std::nullopt;
    std::optional<QByteArray> body;
    bool cancelled = false;
    try {
        auto request = get(loop->m_clock, url, secret, token);
        body = co_await std::move(request);
    } catch (const CancellationError &) {
        cancelled = true;
    }
    // The loop lives as long as its owner. A stale answer changes nothing.
    if (!owner) {
        co_return;
    }
    ++loop->m_pollsEnded;
    if (cancelled || generation != loop->m_generation || token.stop_requested()) {
        co_return;
    }
    handle(std::move(body));
}

} // namespace EngineAPI
