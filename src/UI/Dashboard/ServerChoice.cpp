/*
 * Resolves which server a connection is headed for and how to name it. It prefers the user's pick,
 * then the engine's current server, then the recommendation.
 */
#include "UI/Dashboard/ServerChoice.h"

#include "Core/Utilities/OutsideText.h"

using namespace Qt::StringLiterals;

std::optional<ServerSummary> ServerChoice::chosen() const
{
    if (selectedServer) {
        return selectedServer;
    }
    return activeOutboundServer ? activeOutboundServer : recommendedServer;
}

std::optional<QString> ServerChoice::label(AppLanguage language) const
{
    if (selectedServer) {
        // Bidirectional control characters are stripped from server names before they are shown.
        return OutsideText::withoutBidiControls(selectedServer->name);
    }
    const std::optional<ServerSummary> automatic =
        activeOutboundServer ? activeOutboundServer : recommendedServer;
    // None only when neither the engine's server nor a recommendation is known, leaving the caller
    // to supply its own words.
    if (!automatic) {
        return std::nullopt;
    }
    return AppLanguages::text(language, u"auto"_s, u"自动"_s) + u" · "_s +
           OutsideText::withoutBidiControls(automatic->name);
}
