/*
 * Gives controllers the clock and language of the interface engine's state, or the system's when
 * there is no state.
 */
#include "UI/Shared/ViewServices.h"

#include "App/AppState.h"
#include "UI/Shell/InterfaceEngine.h"

#include <QPointer>

namespace ViewServices {

AppState *appState()
{
    return InterfaceEngine::appState();
}

Clock &clock()
{
    return clockOf(appState());
}

Clock &clockOf(AppState *state)
{
    return state ? state->clock() : Clock::system();
}

std::function<AppLanguage()> language()
{
    // The QPointer turns null if the state is destroyed, so later calls fall back to the system
    // language.
    return [state = QPointer<AppState>(appState())] { return languageOf(state); };
}

AppLanguage languageOf(AppState *state)
{
    return state ? state->resolvedLanguage() : AppLanguages::systemResolved();
}

} // namespace ViewServices
