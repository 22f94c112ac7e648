#pragma once

#include <QUrl>

class AppState;
class QQmlEngine;

// Readies an engine for the interface's QML: registers the C++ types of Quorvane.UI.Components,
// installs the fonts, the qrc import root and the shadow image provider. The application, the tests
// and the screenshot tool all go through here.
namespace InterfaceEngine {

void prepare(QQmlEngine &engine);
// The application state that screens reach as the singleton AppState of "import Quorvane.App". Engines
// prepared afterwards see it; it stays owned by the caller, who keeps it alive longer than those engines.
void setAppState(AppState *state);
// The state handed over last; null before any. Views' C++ helpers made from QML take their services here.
AppState *appState();
// qrc:/qt/qml/Quorvane/UI/<file> and qrc:/qt/qml/Quorvane/UI/Components/<file>.
QUrl screenUrl(const QString &file);
QUrl componentUrl(const QString &file);

} // namespace InterfaceEngine
