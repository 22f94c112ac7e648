/*
 * Builds the controller from the shared view services, reads the facts once at construction and
 * again whenever the state reports a change the screen shows, then signals factsChanged so QML
 * rereads the properties.
 */
#include "UI/Diagnostics/DiagnosticsViewController.h"

#include "App/AppState.h"
#include "UI/Diagnostics/AppStateDiagnostics.h"
#include "UI/Diagnostics/DiagnosticsReport.h"
#include "UI/Shared/ViewServices.h"

DiagnosticsViewController::DiagnosticsViewController(QObject *parent)
    : DiagnosticsController(diagnosticsInputOf(ViewServices::appState()), ViewServices::clock(),
                            Clipboard::current(), SaveDialog::current(), parent)
{
    // Read before anything is connected, so the properties are filled even with no application
    // state; the provider then gives empty facts.
    readFacts();
    AppState *state = ViewServices::appState();
    if (!state) {
        return;
    }
    const auto followFacts = [this] {
        readFacts();
        emit factsChanged();
    };
    for (const auto signal :
         {&AppState::languageChanged, &AppState::connectionStateChanged, &AppState::subscriptionChanged}) {
        // Each of the three AppState signals gets the same handler, which rereads everything
        // rather than only the changed part.
        connect(state, signal, this, followFacts);
    }
    // The tunnel status comes from the VPN manager rather than AppState, so its own signal is
    // followed too.
    connect(&state->connection().vpnManager(), &VPNManagerService::statusChanged, this, followFacts);
}

void DiagnosticsViewController::readFacts()
{
    const DiagnosticsInput facts = input();
    m_sectionList = DiagnosticsReport::toVariantList(DiagnosticsReport::sections(facts));
    m_note = DiagnosticsReport::redactionNote(facts.language);
    m_texts = DiagnosticsTexts::in(facts.language);
}
