/*
 * Polls the engine API's "/proxies/auto" endpoint through a PollLoop and publishes the "now"
 * member as the current outbound tag. A change is emitted only when the tag differs, and stopping
 * clears the tag.
 */
#include "Core/Network/ActiveOutboundService.h"

#include "Core/Utilities/Json.h"

ActiveOutboundService::ActiveOutboundService(EngineAPI::SecretProvider secretProvider, Clock &clock,
                                             const QString &baseURL, QObject *parent)
    : QObject(parent), m_url(baseURL + QStringLiteral("/proxies/auto")),
      m_poll(std::move(secretProvider), clock)
{}

ActiveOutboundService::~ActiveOutboundService() = default;

void ActiveOutboundService::start(double interval)
{
    m_poll.start(this, m_url, &ActiveOutboundService::handle, interval);
}

void ActiveOutboundService::stop()
{
    m_poll.stop();
    // Clearing the tag on stop makes QML show an empty tag once polling ends.
    setCurrentTag(std::nullopt);
}

void ActiveOutboundService::handle(std::optional<QByteArray> body)
{
    // A failed answer changes nothing: the last tag stays.
    if (!body) {
        return;
    }
    const auto object = Json::parseObject(*body);
    if (!object) {
        return;
    }
    try {
        // A JsonError thrown by optionalString is swallowed, so the last tag stays in place.
        setCurrentTag(Json::optionalString(*object, QStringLiteral("now")));
    } catch (const Json::JsonError &) {
    }
}

void ActiveOutboundService::setCurrentTag(std::optional<QString> tag)
{
    // An equal tag emits nothing, so repeated identical answers cause no redraws.
    if (tag != m_currentTag) {
        m_currentTag = std::move(tag);
        emit currentTagChanged();
    }
}
