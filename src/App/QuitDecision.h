#pragma once

#include "Core/Tunnel/ConnectionState.h"

#include <optional>

// The answer to a request to quit: granted at once, or held until the user has answered the quit card.
enum class TerminateReply { terminateNow, terminateLater };

// Whether a quit ends the process at once or waits for the user, from the connection state: a tunnel that
// is up or on its way up or down holds the quit. No state yet (the window never appeared) never holds it.
TerminateReply quitDecision(const std::optional<ConnectionState> &state);
