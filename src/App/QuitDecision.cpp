#include "App/QuitDecision.h"

#include "App/AppState.h"

TerminateReply quitDecision(const std::optional<ConnectionState> &state)
{
    // Holds the quit only when a state exists and AppState counts its tunnel as in use.
    return state && AppState::isTunnelInUse(*state) ? TerminateReply::terminateLater
                                                    : TerminateReply::terminateNow;
}
