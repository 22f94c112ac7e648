#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionState.h"

#include <QKeySequence>
#include <QList>
#include <QString>

// One entry of the tray item's menu.
struct TrayMenuEntry
{
    // What choosing it does; none for the status line and the separators.
    enum class Action { none, toggleConnection, refreshDashboard, openMainWindow, openSettings, quit };

    QString title{};
    // Empty for no shortcut.
    QKeySequence keySequence{};
    Action action = Action::none;
    bool isEnabled = true;
    bool isSeparator = false;

    bool operator==(const TrayMenuEntry &) const = default;
};

// The whole menu, in order, for the connection state, the sign-in flag and the interface language
// (system is resolved here). Connect and refresh are offered only to a signed-in user.
QList<TrayMenuEntry> trayMenuEntries(const ConnectionState &state, bool isLoggedIn, AppLanguage language);
