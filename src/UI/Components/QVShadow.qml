import QtQuick
import Quorvane.UI.Components

// One drop shadow under its parent's rounded outline, from a pre-blurred nine-patch. Give it z: -1 so
// it draws beneath the parent.
BorderImage {
    id: root

    property color shadowColor: "transparent"
    property real blurRadius: 0
    property real offsetX: 0
    property real offsetY: 0
    property real cornerRadius: 0

    readonly property int margin: Shadows.margin(blurRadius)
    readonly property int corner: Math.max(0, Math.round(Math.min(cornerRadius, Math.min(parent.width, parent.height) / 2)))

    x: offsetX - margin
    y: offsetY - margin
    width: parent.width + 2 * margin
    height: parent.height + 2 * margin
    // Nothing to shade until the parent has a size.
    source: parent.width > 0 && parent.height > 0 ? Shadows.source(corner, blurRadius, shadowColor) : ""
    border.left: margin + corner
    border.right: margin + corner
    border.top: margin + corner
    border.bottom: margin + corner
}
