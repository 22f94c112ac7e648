/*
 * Turns an application state into the provider the diagnostics controller calls at each copy,
 * export or refresh, so every call reads the state's values anew.
 */
#include "UI/Diagnostics/AppStateDiagnostics.h"

#include "App/AppState.h"

#include <QPointer>

DiagnosticsController::InputProvider diagnosticsInputOf(AppState *state)
{
    // QPointer becomes null when the state is destroyed, so a provider that outlives it returns
    // empty facts instead of touching freed memory.
    return [state = QPointer<AppState>(state)] {
        if (!state) {
            return DiagnosticsInput{};
        }
        std::optional<SubscriptionFacts> subscription;
        if (state->subscription()) {
            subscription = SubscriptionFacts::of(*state->subscription());
        }
        const ConnectionController &connection = state->connection();
        return currentDiagnosticsInput(state->resolvedLanguage(), state->clock(), connection.tunnelStatus(),
                                       state->connectionState(), std::move(subscription),
                                       connection.logStore());
    };
}
