import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// Every connection state's button; the looks come from the C++ presenter.
Rectangle {
    id: root

    property string language: "english"
    property var looks: []
    property var names: []

    color: Theme.color.bg

    Grid {
        anchors.centerIn: parent
        columns: 4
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
