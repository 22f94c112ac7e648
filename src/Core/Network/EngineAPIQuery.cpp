#include "Core/Network/EngineAPIQuery.h"

#include "Core/Concurrency/ErrorBase.h"
#include "Core/Concurrency/NetworkAwait.h"
#include "Core/Network/PollInterval.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (secret && !secret->isEmpty()) {
        request.setRawHeader("Authorization", ("Bearer " + *secret).toUtf8());
    }

    const OwnedReply reply(network.get(request));
    // The time-out runs on the injected clock, so tests can reach it on virtual time.
    auto reading = readReplyWithin(reply.get(), clock, {requestTimeout, false, maxAnswerBytes}, token);
    BoundedReply answer = co_await reading;
    if (!reply || answer.end != BoundedReply::End::finished) {
        co_return std::nullopt;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError || !status.isValid() || status.toInt() != 200) {
        co_return std::nullopt;
    }
    co_return std::move(answer.body);
}

PollLoop::PollLoop(SecretProvider secretProvider, QNetworkAccessManager &network, Clock &clock)
    : m_secretProvider(std::move(secretProvider)), m_network(network), m_clock(clock)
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
    m_job = startPolling(interval, m_clock,
                         [owner = QPointer<QObject>(owner), loop = this, url = std::move(url),
                          handle = std::move(handle),
                          generation](std::stop_token token) -> std::optional<QCoro::Task<void>> {
                             if (!owner) {
                                 return std::nullopt;
                             }
                             return poll(owner, loop, url, handle, generation, std::move(token));
                         });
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
    try {
        auto request = get(loop->m_network, loop->m_clock, url, secret, token);
        body = co_await std::move(request);
    } catch (const CancellationError &) {
        co_return;
    }
    // The loop lives as long as its owner. A stale answer changes nothing.
    if (!owner || generation != loop->m_generation || token.stop_requested()) {
        co_return;
    }
    handle(std::move(body));
}

} // namespace EngineAPI
