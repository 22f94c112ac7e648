#pragma once

#include "App/AppState.h"

#include <memory>

class KeychainStoring;
class LoginItemService;
class SettingsStore;
class TunnelSystem;

// The pieces of an application state built over fakes, shared by the tests and the screenshot tool.
namespace AppStateFakes {

// The services of a state on the given clock, settings, tunnel system and login item, with fake path
// and power sources, the demo's simulated latency prober, an engine API where nothing listens (the
// pollers fail fast and quietly) and a leak probe that asks nothing. The URL opener and the quit action
// are left to the caller.
AppState::Services services(Clock &clock, SettingsStore &settings, TunnelSystem &tunnels,
                            std::shared_ptr<LoginItemService> loginItems);
// Stores the tokens "ACCESS-0" and "REFRESH-0", so that a state made afterwards starts signed in.
void storeSession(KeychainStoring &keychain);

} // namespace AppStateFakes
