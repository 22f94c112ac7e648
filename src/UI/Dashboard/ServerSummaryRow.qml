import QtQuick
import Quorvane.UI.Components

// The row naming where the next connection goes; a click anywhere on it opens the server selector.
Rectangle {
    id: root

    property string currentLabel
    property string caption

    signal tapped

    implicitHeight: 28 + 32
    radius: 20
    color: Theme.color.card
    Accessible.role: Accessible.Button
    Accessible.name: caption + " " + currentLabel
    Accessible.onPressAction: root.tapped()
    activeFocusOnTab: true
    KeyActivation.onActivated: root.tapped()

    QVFocusRing {
        cornerRadius: root.radius
    }

    QVCardShadow {
        z: -1
        cornerRadius: root.radius
    }

    Rectangle {
        id: badge
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        radius: 14
        color: Theme.color.torrelLeft

        QVIcon {
            anchors.centerIn: parent
            name: "server.rack"
            size: 14
            color: Theme.color.muted2
        }
    }
    Column {
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        QVText {
            text: root.caption
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.letterSpacing: 0.6
            color: Theme.color.muted3
        }
        QVText {
            objectName: "serverRowLabel"
            width: parent.width
            text: root.currentLabel
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.color.ink
        }
    }
    QVIcon {
        id: chevron
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 11
        color: Theme.color.muted3
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
