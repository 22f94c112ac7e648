#include "UI/Logs/LogsViewController.h"

#include "App/AppState.h"
#include "UI/Shared/ViewServices.h"

LogsViewController::LogsViewController(QObject *parent)
    : LogsController(ViewServices::clock(), Clipboard::current(), parent)
{
    if (AppState *state = ViewServices::appState()) {
        setStore(&state->connection().logStore());
    }
}
