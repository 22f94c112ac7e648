/*
 * Copies the application state's values into a DashboardSnapshot in one pass, with the interface
 * language already resolved.
 */
#include "UI/Dashboard/DashboardSnapshotSource.h"

#include "App/AppState.h"
#include "UI/Dashboard/DashboardColumn.h"

DashboardSnapshot dashboardSnapshot(const AppState &state)
{
    DashboardSnapshot snapshot{
        .connectionState = state.connectionState(),
        .lastConnectedAt = state.lastConnectedAt(),
        .selectedServer = state.selectedServer(),
        .recommendedServer = state.recommendedServer(),
        .activeOutboundServer = state.activeOutboundServer(),
        .subscription = state.subscription(),
        .language = state.resolvedLanguage(),
        .userEmail = state.userEmail(),
        .dashboardFeedbackMessage = state.dashboardFeedbackMessage(),
        .isRefreshingDashboard = state.isRefreshingDashboard(),
        .didAttemptDashboardLoad = state.didAttemptDashboardLoad(),
    };
    // Filled after the initializer because it needs the three servers and the resolved language
    // that the snapshot already holds. Keeping it in the snapshot makes snapshot equality cover
    // the label text too.
    snapshot.currentServerLabel = currentServerLabel(snapshot.servers(), snapshot.language);
    return snapshot;
}
