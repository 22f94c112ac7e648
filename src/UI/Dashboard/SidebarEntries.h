#pragma once

#include "App/AppLanguage.h"

#include <QList>
#include <QObject>
#include <QString>

// One entry of the dashboard's rail.
class SidebarEntry
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool isDestructive MEMBER isDestructive)
    Q_PROPERTY(QString badge MEMBER badge)
    Q_PROPERTY(bool isDivider MEMBER isDivider)
    Q_PROPERTY(Action action MEMBER action)

public:
    // What a click does; dashboard is clickable and does nothing, none is the divider's.
    enum class Action { none, dashboard, servers, settings, diagnostics, logs, refresh, signOut };
    Q_ENUM(Action)

    QString title{};
    // The symbol name of the icon table.
    QString icon{};
    bool isDestructive = false;
    // Empty for no badge.
    QString badge{};
    bool isDivider = false;
    Action action = Action::none;

    bool operator==(const SidebarEntry &) const = default;
};

// The rail's eight entries in order; the servers entry counts the list and the refresh entry shows a
// running refresh.
QList<SidebarEntry> sidebarEntries(qsizetype serverCount, bool isRefreshingDashboard, AppLanguage language);
