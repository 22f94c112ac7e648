import QtQuick
import Quorvane.UI.Components

// One entry of QVSidebar: icon, and while the rail is expanded its title and badge.
Item {
    id: root

    property var item: ({})
    property bool expanded: false

    readonly property bool hovering: rowHover.hovered
    readonly property bool hasBadge: item.badge !== undefined && item.badge !== null && item.badge !== ""
    readonly property sidebarRowLook look: SidebarRows.look(!!item.destructive, hasBadge, expanded, hovering)

    implicitHeight: Math.max(20, titleText.implicitHeight) + 18
    height: implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: item.title || ""
    Accessible.onPressAction: if (root.item.action) root.item.action()
    activeFocusOnTab: !item.isDivider
    KeyActivation.onActivated: if (root.item.action) root.item.action()

    QVFocusRing {
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        cornerRadius: 12
    }

    HoverHandler {
        id: rowHover
    }

    Rectangle {
        x: 6
        width: parent.width - 12
        height: parent.height
        radius: 12
        color: root.look.fill
    }

    Item {
        x: 20
        width: parent.width - 40
        height: parent.height

        QVIcon {
            id: icon
            objectName: "sidebarIcon"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            name: root.item.icon || ""
            size: 14
            color: root.look.iconColor
        }
        QVText {
            id: titleText
            objectName: "sidebarTitle"
            anchors.left: icon.right
            // Slides in from the leading edge while it fades in, under the rail's spring.
            anchors.leftMargin: root.look.showsTitle ? 12 : 0
            anchors.right: badge.visible ? badge.left : parent.right
            anchors.rightMargin: badge.visible ? 8 : 0
            anchors.verticalCenter: parent.verticalCenter
            visible: opacity > 0
            opacity: root.look.showsTitle ? 1 : 0
            text: root.item.title || ""
            color: root.look.titleColor
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 13
            font.weight: Font.Medium

            Behavior on opacity {
                enabled: !Motion.instant
                NumberAnimation {
                    duration: Motion.sidebarSpring.duration
                    easing: Motion.sidebarSpring.easing
                }
            }
            Behavior on anchors.leftMargin {
                enabled: !Motion.instant
                NumberAnimation {
                    duration: Motion.sidebarSpring.duration
                    easing: Motion.sidebarSpring.easing
                }
            }
        }
        Rectangle {
            id: badge
            objectName: "sidebarBadge"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: root.look.showsBadge
            width: badgeText.implicitWidth + 12
            height: badgeText.implicitHeight + 4
            radius: height / 2
            color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.18)

            QVText {
                id: badgeText
                anchors.centerIn: parent
                text: root.hasBadge ? String(root.item.badge) : ""
                color: Theme.color.greenDark
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (root.item.action) root.item.action()
    }

    QVToolTip {
        visible: root.hovering && !!root.item.title
        text: root.item.title || ""
        placement: "right"
    }
}
