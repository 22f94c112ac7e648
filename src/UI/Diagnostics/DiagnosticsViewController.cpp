#include "UI/Diagnostics/DiagnosticsViewController.h"

#include "App/AppState.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/ViewServices.h"

DiagnosticsViewController::DiagnosticsViewController(QObject *parent)
    : DiagnosticsController(diagnosticsInputOf(ViewServices::appState()), ViewServices::clock(),
                            Clipboard::current(), SaveDialog::current(), parent)
{
    AppState *state = ViewServices::appState();
    if (!state) {
        return;
    }
    for (const auto signal :
         {&AppState::languageChanged, &AppState::connectionStateChanged, &AppState::subscriptionChanged}) {
        connect(state, signal, this, &DiagnosticsViewController::factsChanged);
    }
    connect(&state->connection().vpnManager(), &VPNManagerService::statusChanged, this,
            &DiagnosticsViewController::factsChanged);
}
