#include "Core/Network/ActiveOutboundService.h"

#include "Core/Utilities/Json.h"

ActiveOutboundService::ActiveOutboundService(EngineAPI::SecretProvider secretProvider,
                                             QNetworkAccessManager &network, Clock &clock,
                                             const QString &baseURL, QObject *parent)
    : QObject(parent), m_secretProvider(std::move(secretProvider)),
      m_url(baseURL + QStringLiteral("/proxies/auto")), m_network(network), m_clock(clock)
{}

ActiveOutboundService::~ActiveOutboundService()
{
    ++m_pollGeneration;
    m_pollTask.cancel();
}

void ActiveOutboundService::start(double interval)
{
    if (m_pollTask.isValid()) {
        return;
    }
    const int generation = ++m_pollGeneration;
    m_pollTask = EngineAPI::startPolling(this, &ActiveOutboundService::tick, generation, interval, m_clock);
}

void ActiveOutboundService::stop()
{
    ++m_pollGeneration;
    m_pollTask.cancel();
    m_pollTask = {};
    setCurrentTag(std::nullopt);
}

QCoro::Task<void> ActiveOutboundService::tick(int generation, std::stop_token token)
{
    if (generation != m_pollGeneration) {
        co_return;
    }
    const QPointer<ActiveOutboundService> self(this);
    // Named first: g++ 12 mishandles a temporary argument of a coroutine inside a co_await expression.
    const std::optional<QString> secret = m_secretProvider ? m_secretProvider() : std::nullopt;
    std::optional<QByteArray> body;
    try {
        auto request = EngineAPI::get(m_network, m_clock, m_url, secret, token);
        body = co_await std::move(request);
    } catch (const CancellationError &) {
        co_return;
    }
    // A stale answer changes nothing; neither does a failed one: the last tag stays.
    if (!self || generation != self->m_pollGeneration || token.stop_requested() || !body) {
        co_return;
    }
    const auto object = Json::parseObject(*body);
    if (!object) {
        co_return;
    }
    try {
        self->setCurrentTag(Json::optionalString(*object, QStringLiteral("now")));
    } catch (const Json::JsonError &) {
    }
}

void ActiveOutboundService::setCurrentTag(std::optional<QString> tag)
{
    if (tag != m_currentTag) {
        m_currentTag = std::move(tag);
        emit currentTagChanged();
    }
}
