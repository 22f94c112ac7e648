import QtQuick
import Quorvane.UI.Components

// A capsule of tabs; the chosen one sits on a green capsule that slides between tabs (not on the first
// layout). `items` is a list of { value, label, icon }. Every click emits activated(value), also on the
// chosen tab; the owner writes `selection`. Where the tabs would not fit in `maximumWidth`, they drop
// their icons and half their padding.
Rectangle {
    id: root

    property var items: []
    property var selection
    property real maximumWidth: Infinity

    signal activated(var value)

    // The tabs' width with icons and full padding; the label widths do not depend on the choice.
    readonly property real fullWidth: {
        let width = 8 + Math.max(0, tabs.count - 1) * row.spacing;
        for (let i = 0; i < tabs.count; ++i) {
            const tab = tabs.itemAt(i);
            width += tab ? tab.fullWidth : 0;
        }
        return width;
    }
    readonly property bool compact: fullWidth > maximumWidth

    readonly property int selectedIndex: ChoiceSelection.selectedIndex(items.map(item => item.value), selection)
    // count is read so the binding runs again once the tabs exist.
    readonly property Item selectedTab: selectedIndex >= 0 && selectedIndex < tabs.count ? tabs.itemAt(selectedIndex) : null
    property bool laidOut: false

    implicitWidth: row.implicitWidth + 8
    implicitHeight: row.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Theme.color.torrelLeft
    Accessible.role: Accessible.PageTabList

    Component.onCompleted: Qt.callLater(() => root.laidOut = true)

    Rectangle {
        id: capsule
        objectName: "tabCapsule"
        visible: root.selectedTab !== null
        x: root.selectedTab ? row.x + root.selectedTab.x : 0
        y: 4
        width: root.selectedTab ? root.selectedTab.width : 0
        height: root.height - 8
        radius: height / 2
        color: Theme.color.green

        Behavior on x {
            enabled: root.laidOut && !Motion.instant
            NumberAnimation {
                duration: Motion.tabSpring.duration
                easing: Motion.tabSpring.easing
            }
        }
        Behavior on width {
            enabled: root.laidOut && !Motion.instant
            NumberAnimation {
                duration: Motion.tabSpring.duration
                easing: Motion.tabSpring.easing
            }
        }
        QVShadow {
            z: -1
            shadowColor: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.3)
            blurRadius: 8
            offsetY: 3
            cornerRadius: capsule.radius
        }
    }

    Row {
        id: row
        x: 4
        y: 4
        spacing: 4

        Repeater {
            id: tabs
            model: root.items

            Item {
                id: tab

                required property var modelData
                required property int index
                readonly property bool chosen: index === root.selectedIndex
                readonly property color tint: chosen ? "white" : Theme.color.muted2

                readonly property bool showsIcon: !!modelData.icon && !root.compact
                readonly property real fullWidth: label.implicitWidth + (modelData.icon ? icon.size + content.spacing : 0) + 28

                objectName: "tab" + index
                implicitWidth: content.implicitWidth + (root.compact ? 14 : 28)
                implicitHeight: content.implicitHeight + 16
                width: implicitWidth
                height: implicitHeight
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: chosen
                Accessible.onPressAction: root.activated(tab.modelData.value)
                activeFocusOnTab: true
                KeyActivation.onActivated: root.activated(tab.modelData.value)

                QVFocusRing {
                    cornerRadius: tab.height / 2
                }

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6

                    QVIcon {
                        id: icon
                        visible: tab.showsIcon
                        anchors.verticalCenter: parent.verticalCenter
                        name: tab.modelData.icon || ""
                        size: 12
                        color: tab.tint
                    }
                    QVText {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        text: tab.modelData.label
                        color: tab.tint
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.activated(tab.modelData.value)
                }
            }
        }
    }
}
