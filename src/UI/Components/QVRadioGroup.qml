import QtQuick
import Quorvane.UI.Components

// Mutually exclusive rows, each a round marker, a title and an optional subtitle, with hairlines
// between them. `options` is a list of { value, title, subtitle }. A click anywhere in a row emits
// activated(value), also on the chosen row; the owner writes `selection`.
Column {
    id: root

    property var options: []
    property var selection

    signal activated(var value)

    readonly property int selectedIndex: ChoiceSelection.selectedIndex(options.map(option => option.value), selection)

    spacing: 0

    Repeater {
        model: root.options

        Column {
            id: entry

            required property var modelData
            required property int index
            readonly property bool chosen: index === root.selectedIndex

            width: root.width

            Item {
                objectName: "radioRow" + entry.index
                width: parent.width
                height: texts.height + 20
                Accessible.role: Accessible.RadioButton
                Accessible.name: entry.modelData.title
                Accessible.checkable: true
                Accessible.checked: entry.chosen
                Accessible.onPressAction: root.activated(entry.modelData.value)
                activeFocusOnTab: true
                KeyActivation.onActivated: root.activated(entry.modelData.value)

                QVFocusRing {
                    cornerRadius: 10
                }

                Item {
                    id: dot
                    objectName: "radioDot" + entry.index
                    property bool selected: entry.chosen
                    x: 0
                    y: 12
                    width: 18
                    height: 18

                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: "transparent"
                        border.width: 1.6
                        border.color: dot.selected ? Theme.color.green : Theme.color.line
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: 9
                        height: 9
                        radius: 4.5
                        color: Theme.color.green
                        scale: dot.selected ? 1 : 0
                        visible: scale > 0
                        Behavior on scale {
                            enabled: !Motion.instant
                            NumberAnimation {
                                duration: Motion.radioSpring.duration
                                easing: Motion.radioSpring.easing
                            }
                        }
                    }
                }

                Column {
                    id: texts
                    x: 30
                    y: 10
                    width: parent.width - 30
                    spacing: 2

                    QVText {
                        width: parent.width
                        text: entry.modelData.title
                        color: Theme.color.ink
                        font.pixelSize: 13
                        font.weight: Font.Medium
                    }
                    QVText {
                        objectName: "radioSubtitle" + entry.index
                        visible: !!entry.modelData.subtitle
                        width: parent.width
                        text: entry.modelData.subtitle || ""
                        color: Theme.color.muted3
                        font.pixelSize: 11
                        wrapMode: Text.Wrap
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: root.activated(entry.modelData.value)
                }
            }

            Rectangle {
                objectName: "radioHairline"
                visible: entry.index < root.options.length - 1
                width: parent.width
                height: 1
                color: Theme.color.lineSoft
            }
        }
    }
}
