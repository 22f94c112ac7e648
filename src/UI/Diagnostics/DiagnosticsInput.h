#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/Clock.h"
#include "Core/Logs/LogStore.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Utilities/DateFormat.h"
#include "Platform/TunnelSystem.h"
#include "UI/Shared/SubscriptionFacts.h"

#include <QString>

#include <optional>

// Everything the diagnostics report and screen show, read from the application state at one moment.
// Nothing secret belongs here: no token, no engine secret, no password, no device identifier.
struct DiagnosticsInput
{
    // The interface language; system is resolved when a text is picked.
    AppLanguage language = AppLanguage::system;
    // When the report is made (its "generated" line).
    WallTime generatedAt;
    // AppInfo::version().
    QString appVersion;
    // AppInfo::osVersion().
    QString osVersion;
    // The tunnel profile's status as the connection reports it (ConnectionController::tunnelStatus()).
    TunnelStatus tunnelStatus = TunnelStatus::invalid;
    ConnectionState connectionState;
    // nullopt while no subscription is loaded.
    std::optional<SubscriptionFacts> subscription;
    // LogStore::exportText(DiagnosticsReport::logLimit) of the application's log.
    QString recentLogs;
};

// The facts at this moment: the time on clock, the versions from AppInfo and the newest lines of the
// application's log (queued ones included), with the application state's own values as given.
DiagnosticsInput currentDiagnosticsInput(AppLanguage language, const Clock &clock, TunnelStatus tunnelStatus,
                                         ConnectionState connectionState,
                                         std::optional<SubscriptionFacts> subscription, const LogStore &log);
