import QtQuick
import Quorvane.UI.Components

// The navigation rail: icons at rest, widening under the pointer to show titles and badges. `items` is
// a list of { title, icon, destructive, badge, action, isDivider }; a click calls the item's action.
// Rows are keyed by position, so a fresh list with the same length keeps each row's hover and tooltip.
Item {
    id: root

    property var items: []
    property real collapsedWidth: 56
    property real expandedWidth: 196

    readonly property bool hovering: railHover.hovered

    width: hovering ? expandedWidth : collapsedWidth
    Accessible.role: Accessible.List

    Behavior on width {
        enabled: !Motion.instant
        NumberAnimation {
            duration: Motion.sidebarSpring.duration
            easing: Motion.sidebarSpring.easing
        }
    }

    HoverHandler {
        id: railHover
    }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 18
        color: Theme.color.card
        border.width: 1
        border.color: Theme.color.line

        QVCardShadow {
            z: -1
            cornerRadius: card.radius
        }
    }

    Column {
        y: 12
        width: parent.width
        spacing: 4
        clip: true

        Repeater {
            model: root.items.length

            Item {
                id: entry

                required property int index
                readonly property var item: root.items[index] || ({})

                width: parent.width
                height: entry.item.isDivider ? 9 : row.height

                Rectangle {
                    objectName: "sidebarDivider"
                    visible: !!entry.item.isDivider
                    x: 10
                    y: 4
                    width: parent.width - 20
                    height: 1
                    color: Theme.color.lineSoft
                }
                QVSidebarRow {
                    id: row
                    objectName: "sidebarRow" + entry.index
                    visible: !entry.item.isDivider
                    width: parent.width
                    item: entry.item
                    expanded: root.hovering
                }
            }
        }
    }
}
