import QtQuick
import Quorvane.UI.Components

// A numbered step of the first-run card: a green badge with the step's symbol and number, then its
// title and detail.
Row {
    id: root

    property int number
    property string icon
    property string title
    property string detail

    spacing: 10

    Item {
        width: 28
        height: 28

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.13)
        }
        QVIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 12
            color: Theme.color.greenDark
        }
        // On the badge's lower-right edge.
        QVText {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: 12
            anchors.verticalCenterOffset: 12
            text: root.number
            font.pixelSize: 9
            font.weight: Font.ExtraBold
            color: Theme.color.greenDark
        }
    }

    Column {
        width: root.width - 28 - root.spacing
        spacing: 2

        QVText {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.color.ink
        }
        QVText {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.detail
            font.pixelSize: 12
            color: Theme.color.muted3
        }
    }
}
