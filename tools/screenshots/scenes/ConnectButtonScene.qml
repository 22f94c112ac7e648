import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// Every connection state's button; the looks come from the C++ presenter. As many to a row as the
// window holds, scrolling when they do not all fit.
Rectangle {
    id: root

    property string language: "english"
    property var looks: []
    property var names: []

    color: Theme.color.bg

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, grid.height + 48)
        clip: true

        Grid {
            id: grid
            x: Math.max(24, (parent.width - width) / 2)
            y: 24
            columns: Math.max(1, Math.min(4, Math.floor((root.width - 24) / 192)))
            columnSpacing: 24
            rowSpacing: 18

            Repeater {
                model: root.looks.length

                Column {
                    required property int index
                    spacing: 10

                    ConnectionButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        look: root.looks[index]
                    }
                    QVText {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.names[index]
                        color: Theme.color.muted3
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
