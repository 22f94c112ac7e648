import QtQuick
import Quorvane.UI.Components

// A clickable settings row: optional icon, title, optional subtitle and a chevron. A click anywhere
// emits clicked(); the row dims to 0.85 under the pointer.
Item {
    id: root

    property string title
    property string subtitle
    // A symbol name; empty means no icon and no icon column.
    property string icon
    property bool destructive: false

    signal clicked

    readonly property bool hovering: rowHover.hovered
    readonly property color tint: destructive ? Theme.color.red : Theme.color.ink

    implicitWidth: 4 + (icon !== "" ? 30 : 0) + texts.implicitWidth + 32 + chevron.width + 4
    implicitHeight: Math.max(texts.implicitHeight, chevron.height)
    opacity: hovering ? 0.85 : 1
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: root.clicked()
    activeFocusOnTab: true
    KeyActivation.onActivated: root.clicked()

    QVFocusRing {
        cornerRadius: 8
    }

    HoverHandler {
        id: rowHover
    }

    QVIcon {
        id: leading
        objectName: "actionRowIcon"
        visible: root.icon !== ""
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        name: root.icon
        size: 13
        color: root.destructive ? Theme.color.red : Theme.color.muted2
    }

    Column {
        id: texts
        x: root.icon !== "" ? 34 : 4
        anchors.verticalCenter: parent.verticalCenter
        // Twelve on each side of a spacer of at least eight.
        width: Math.max(0, chevron.x - 32 - x)
        spacing: 2

        QVText {
            objectName: "actionRowTitle"
            width: parent.width
            text: root.title
            color: root.tint
            font.pixelSize: 13
            font.weight: Font.Medium
            wrapMode: Text.Wrap
        }
        QVText {
            objectName: "actionRowSubtitle"
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            color: Theme.color.muted3
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }

    QVIcon {
        id: chevron
        x: root.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.right"
        size: 11
        color: Theme.color.muted4
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.clicked()
    }
}
