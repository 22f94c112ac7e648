#pragma once

#include "App/AppState.h"
#include "App/DemoFolder.h"
#include "Platform/SettingsStore.h"
#include "support/ControlledAPIClient.h"
#include "support/FakeTunnelSystem.h"
#include "support/VirtualClock.h"

#include <memory>

// The application state the screens are drawn over: signed in, on a clock that stands still unless a
// scene moves it, over the controlled service (nothing answers until a scene says so), the fake tunnel
// system and an in-memory secret store and settings, with every file in a private folder. Made once
// before the engine and handed to it.
class SceneAppState
{
public:
    SceneAppState();
    ~SceneAppState();

    SceneAppState(const SceneAppState &) = delete;
    SceneAppState &operator=(const SceneAppState &) = delete;

    // The one made by main(), for the scenes' setups; null before.
    static SceneAppState *current();

    AppState &state() { return *m_state; }
    ControlledAPIClient &api() { return *m_api; }
    VirtualClock &clock() { return m_clock; }
    // Runs what the last change set going.
    static void settle();

private:
    std::unique_ptr<DemoFolder> m_folder;
    VirtualClock m_clock;
    InMemorySettingsStore m_settings;
    FakeTunnelSystem m_tunnels{m_clock};
    std::shared_ptr<ControlledAPIClient> m_api;
    std::unique_ptr<AppState> m_state;
};
