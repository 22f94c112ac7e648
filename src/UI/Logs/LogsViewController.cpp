/*
 * Wires the logs controller to the shared application state: the log store of its connection, the
 * view clock, and its language, whose changes announce the texts again.
 */
#include "UI/Logs/LogsViewController.h"

#include "App/AppState.h"
#include "UI/Shared/ViewServices.h"

LogsViewController::LogsViewController(QObject *parent)
    : LogsController(ViewServices::clock(), Clipboard::current(), parent), m_state(ViewServices::appState())
{
    // With no application state the controller gets no store at all.
    if (m_state) {
        setStore(&m_state->connection().logStore());
        connect(m_state, &AppState::languageChanged, this, &LogsViewController::languageChanged);
    }
}

LogsTexts LogsViewController::texts() const
{
    return LogsTexts::in(ViewServices::languageOf(m_state));
}
