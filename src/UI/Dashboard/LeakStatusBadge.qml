import QtQuick
import Quorvane.UI.Components

// The slim row telling whether the public address is hidden: a dot, a label and a detail, tinted in
// the system's colours. A hidden badge takes no space.
Rectangle {
    id: root

    // A LeakBadge value.
    property var badge

    visible: !!badge && badge.visible
    implicitHeight: visible ? row.implicitHeight + 16 : 0
    radius: 10
    color: badge ? badge.fill : "transparent"
    border.width: 0.5
    border.color: badge ? badge.stroke : "transparent"

    Row {
        id: row
        x: 12
        y: 8
        width: root.width - 24
        spacing: 8

        Rectangle {
            objectName: "leakDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: root.badge ? root.badge.tint : "transparent"
        }
        QVText {
            id: label
            objectName: "leakLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, row.width - 16))
            elide: Text.ElideRight
            text: root.badge ? root.badge.label : ""
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.systemColor.label
        }
        QVText {
            id: separator
            anchors.verticalCenter: parent.verticalCenter
            visible: !!root.badge && root.badge.hasDetail
            text: "·"
            font.pixelSize: 12
            color: Theme.systemColor.tertiaryLabel
        }
        QVText {
            objectName: "leakDetail"
            anchors.verticalCenter: parent.verticalCenter
            // What is left of the row; a long address or failure reason is cut short.
            width: Math.max(0, row.width - 8 - label.width - separator.width - 3 * row.spacing)
            elide: Text.ElideRight
            visible: !!root.badge && root.badge.hasDetail
            text: root.badge ? root.badge.detail : ""
            font.pixelSize: 12
            font.family: Theme.monospaceFamily
            color: Theme.systemColor.secondaryLabel
        }
    }
}
