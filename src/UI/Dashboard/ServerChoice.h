#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIModels.h"

#include <QString>

#include <optional>

// The servers that decide where a connection goes, as the application state knows them.
struct ServerChoice
{
    // The user's pick (the preferred-server setting); none for automatic choice.
    std::optional<ServerSummary> selectedServer;
    std::optional<ServerSummary> recommendedServer;
    // The server the tunnel engine uses now, when known.
    std::optional<ServerSummary> activeOutboundServer;

    bool operator==(const ServerChoice &) const = default;

    // The pick, else the engine's current server, else the recommendation.
    std::optional<ServerSummary> chosen() const;
    // The pick's name, else "auto · " and the name of the server automatic choice lands on; none when no
    // server is known, where each screen has its own words.
    std::optional<QString> label(AppLanguage language) const;
};
