import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// The server selector drawing its own card and title.
Rectangle {
    property string language: "english"

    color: Theme.color.bg

    ServerSelectorView {
        objectName: "selector"
        x: 40
        y: 40
        width: parent.width - 80
        chromed: true
    }
}
