import QtQuick
import Quorvane.UI.Components

// A numbered instruction of the tunnel-approval card: the number on a green disc, then the text.
Row {
    id: root

    property int number
    property string text

    spacing: 9

    Item {
        width: 21
        height: 21

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.13)
        }
        QVText {
            anchors.centerIn: parent
            text: root.number
            font.pixelSize: 11
            font.weight: Font.ExtraBold
            color: Theme.color.greenDark
        }
    }

    QVText {
        width: root.width - 21 - root.spacing
        wrapMode: Text.Wrap
        text: root.text
        font.pixelSize: 12
        color: Theme.color.ink
    }
}
