import QtQuick
import Quorvane.UI.Components

// The keyboard focus ring: drawn just outside its parent while the parent has the active focus.
// Give it the parent's corner radius.
Rectangle {
    property real cornerRadius: 0

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    visible: parent.activeFocus
    color: "transparent"
    border.width: 2
    border.color: Theme.color.focusRing
}
