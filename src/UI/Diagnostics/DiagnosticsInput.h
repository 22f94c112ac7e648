#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Utilities/DateFormat.h"
#include "Platform/TunnelSystem.h"
#include "UI/SubscriptionFacts.h"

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
    // The VPN manager's status of the tunnel profile.
    TunnelStatus tunnelStatus = TunnelStatus::invalid;
    ConnectionState connectionState;
    // nullopt while no subscription is loaded.
    std::optional<SubscriptionFacts> subscription;
    // LogStore::exportText(DiagnosticsReport::logLimit) of the application's log.
    QString recentLogs;
};
