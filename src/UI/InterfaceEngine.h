#pragma once

#include <QUrl>

class QQmlEngine;

// Readies an engine for the interface's QML: registers the C++ types of Quorvane.UI.Components,
// installs the fonts, the qrc import root and the shadow image provider. The application, the tests
// and the screenshot tool all go through here.
namespace InterfaceEngine {

void prepare(QQmlEngine &engine);
// qrc:/qt/qml/Quorvane/UI/<file> and qrc:/qt/qml/Quorvane/UI/Components/<file>.
QUrl screenUrl(const QString &file);
QUrl componentUrl(const QString &file);

} // namespace InterfaceEngine
