import QtQuick

// Stands in for the settings screen until it lands: the root view's settings card hosts it.
Item {
    objectName: "settingsView"

    signal closeRequested

    implicitHeight: 380
}
