#include "App/QuitDecision.h"

TerminateReply quitDecision(const std::optional<ConnectionState> &state)
{
    const bool tunnelInUse = state && (state->kind() == ConnectionState::Kind::connected || state->isBusy());
    return tunnelInUse ? TerminateReply::terminateLater : TerminateReply::terminateNow;
}
