#pragma once

#include "App/AppLanguage.h"

class AppState;

// The application state the screen scenes draw: one for the whole run, built from the tests' fakes in a
// temporary home, signed in as ada@example.com with a subscription loaded.
namespace SceneState {

// Builds the state (once; the application object must exist) and hands it to the interface, so that
// engines made afterwards see it as AppState.
AppState &install();
// The state built by install() (building it when needed).
AppState &shared();
// Takes the state down while the application object still exists.
void uninstall();

} // namespace SceneState
