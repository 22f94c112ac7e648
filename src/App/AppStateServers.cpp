#include "App/AppState.h"

std::optional<ServerSummary> AppState::selectedServer() const
{
    return std::nullopt;
}

std::optional<ServerSummary> AppState::recommendedServer() const
{
    return std::nullopt;
}

std::optional<ServerSummary> AppState::activeOutboundServer() const
{
    return std::nullopt;
}

void AppState::invalidateConfigOutbounds()
{
    m_configOutbounds.reset();
    emit activeOutboundServerChanged();
}
