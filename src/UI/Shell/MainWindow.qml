import QtQuick
import Quorvane.UI.Components

// The application's one window. It is shown, hidden and brought forward by the application shell;
// closing it never ends the client.
Window {
    objectName: "mainWindow"
    title: "Quorvane"
    minimumWidth: 420
    minimumHeight: 560
    width: 420
    height: 560
    color: Theme.color.bg

    RootView {
        anchors.fill: parent
    }
}
