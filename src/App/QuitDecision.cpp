#include "App/QuitDecision.h"

TerminateReply quitDecision(const std::optional<ConnectionState> &state)
{
    if (!state) {
        return TerminateReply::terminateNow;
    }
    using Kind = ConnectionState::Kind;
    switch (state->kind()) {
    case Kind::connected:
    case Kind::reconnecting:
    case Kind::preparing:
    case Kind::downloadingConfig:
    case Kind::validatingConfig:
    case Kind::connecting:
    case Kind::disconnecting:
        return TerminateReply::terminateLater;
    case Kind::failed:
    case Kind::loggedOut:
    case Kind::idle:
    case Kind::helperRequired:
    case Kind::disconnected:
        return TerminateReply::terminateNow;
    }
    return TerminateReply::terminateNow;
}
