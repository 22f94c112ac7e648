#pragma once

#include "UI/Diagnostics/DiagnosticsController.h"

class AppState;

// The diagnostics facts of the application state, read afresh at each call: its language, clock, tunnel
// status, connection state, subscription and log. Empty facts once the state is gone.
DiagnosticsController::InputProvider diagnosticsInputOf(AppState *state);
