#pragma once

#include "App/AppLanguage.h"
#include "Platform/SettingsStore.h"

#include <memory>

class AppState;
class MockAPIClient;

// A fresh application state for one picture: the simulated service and connection, secrets and settings in
// memory, the interface in the language being rendered. Screens made while it lives read it as AppState;
// make it before their engine, so that the engine goes first.
class SceneAppState
{
public:
    explicit SceneAppState(AppLanguage language);
    // Lets a sign-in a scene started end first, so that nothing is left waiting on a state that is gone.
    ~SceneAppState();

    SceneAppState(const SceneAppState &) = delete;
    SceneAppState &operator=(const SceneAppState &) = delete;

    AppState &state() const { return *m_state; }
    MockAPIClient &api() const { return *m_api; }

private:
    InMemorySettingsStore m_settings;
    std::shared_ptr<MockAPIClient> m_api;
    std::unique_ptr<AppState> m_state;
};
