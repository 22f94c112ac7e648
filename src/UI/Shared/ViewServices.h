#pragma once

#include "App/AppLanguage.h"
#include "Core/Concurrency/Clock.h"

#include <functional>

class AppState;

// What controllers made from QML take from the application: the services of the application state handed
// to the interface, or the process's own where no state was handed over (a component loaded alone).
namespace ViewServices {

// The current application state; nullptr when there is none.
AppState *appState();
// The state's clock, else the system clock. Read once, when a controller is made.
Clock &clock();
// The given state's clock, else the system clock.
Clock &clockOf(AppState *state);
// The state's resolved interface language, read at each call; the system's while there is no state.
std::function<AppLanguage()> language();
// The given state's resolved interface language, else the system's.
AppLanguage languageOf(AppState *state);

} // namespace ViewServices
