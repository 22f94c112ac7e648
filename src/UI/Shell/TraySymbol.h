#pragma once

#include "App/AppLanguage.h"
#include "Core/Tunnel/ConnectionState.h"

#include <QColor>
#include <QString>

// What the tray item shows for a connection state: a small circle symbol in one colour.
struct TraySymbol
{
    // The symbols' names in the icon table, as the design calls them.
    enum class Shape { circleFill, circleDotted, exclamationmarkCircleFill, circle };

    Shape shape = Shape::circle;
    QColor color{};

    bool operator==(const TraySymbol &) const = default;

    static TraySymbol forState(ConnectionState::Kind kind);
    // The item's only text: the state's label, in the interface language (system resolved here).
    static QString toolTip(const ConnectionState &state, AppLanguage language);
};
