#pragma once

#include "App/AppState.h"

#include <memory>

class TunnelSystem;

// What an application state is built over away from the desktop: the given clock, settings, tunnel system
// and login item, a fake network path and power source, and an engine API address where nothing listens
// (the pollers fail fast and quietly). URLs and quitting are left to the caller.
AppState::Services fakeAppStateServices(Clock &clock, SettingsStore &settings, TunnelSystem &tunnels,
                                        std::shared_ptr<LoginItemService> loginItems);
