/*
 * Hands views the app state, its clock and a language getter; each falls back to system defaults
 * when no AppState exists, or for the getter once it is gone.
 */
#include "UI/ViewServices.h"

#include "App/AppState.h"
#include "UI/InterfaceEngine.h"

#include <QPointer>

namespace ViewServices {

AppState *appState()
{
    return InterfaceEngine::appState();
}

Clock &clock()
{
    AppState *state = appState();
    return state ? state->clock() : Clock::system();
}

std::function<AppLanguage()> language()
{
    return [state = QPointer<AppState>(appState())] {
        return state ? state->resolvedLanguage() : AppLanguages::systemResolved();
    };
}

} // namespace ViewServices
