#pragma once

#include "UI/Dashboard/DashboardSnapshot.h"

class AppState;

// The application state's values that the dashboard's main column shows, as they stand now.
DashboardSnapshot dashboardSnapshot(const AppState &state);
