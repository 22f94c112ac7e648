#pragma once

#include "App/AppLanguage.h"
#include "Core/API/APIModels.h"
#include "Core/Tunnel/ConnectionState.h"
#include "Core/Utilities/DateFormat.h"
#include "UI/Dashboard/ServerChoice.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The application-state values the dashboard's main column shows, copied at each publication so that
// the column is rebuilt only when one of them really changed. Latency, traffic and the leak verdict
// reach the column through their own services, not through this value.
struct DashboardSnapshot
{
    ConnectionState connectionState;
    std::optional<WallTime> lastConnectedAt;
    std::optional<ServerSummary> selectedServer;
    std::optional<ServerSummary> recommendedServer;
    std::optional<ServerSummary> activeOutboundServer;
    std::optional<SubscriptionStatus> subscription;
    // Always english or chinese: the interface-language setting with "system" resolved.
    AppLanguage language = AppLanguage::english;
    std::optional<QString> userEmail;
    std::optional<QString> dashboardFeedbackMessage;
    bool isRefreshingDashboard = false;
    bool didAttemptDashboardLoad = false;
    // currentServerLabel() of the three servers above in `language`.
    QString currentServerLabel{};

    bool operator==(const DashboardSnapshot &) const = default;

    ServerChoice servers() const { return {selectedServer, recommendedServer, activeOutboundServer}; }
};

Q_DECLARE_METATYPE(DashboardSnapshot)
