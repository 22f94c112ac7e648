#include "App/AppState.h"

QCoro::Task<void> AppState::refreshDashboardDataIfNeeded()
{
    co_return;
}

QCoro::Task<bool> AppState::refreshDashboardDataWithFeedback()
{
    co_return false;
}

QCoro::Task<bool> AppState::refreshServers(bool, int)
{
    co_return false;
}
