import QtQuick
import Quorvane.UI.Components

// A settings row with a title, an optional subtitle and a regular switch at the trailing end. A click
// anywhere in the row, the switch included, emits toggled(!isOn) exactly once.
Item {
    id: root

    property string title
    property string subtitle
    property string language: "system"
    property bool isOn: false

    signal toggled(bool value)

    implicitWidth: texts.implicitWidth + 32 + control.implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, control.implicitHeight)

    MouseArea {
        objectName: "switchRowHitArea"
        anchors.fill: parent
        onClicked: root.toggled(!root.isOn)
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: control.left
        // Twelve on each side of a spacer of at least eight.
        anchors.rightMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        QVText {
            objectName: "switchRowTitle"
            width: parent.width
            text: root.title
            color: Theme.color.ink
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        QVText {
            objectName: "switchRowSubtitle"
            visible: root.subtitle !== ""
            width: parent.width
            text: root.subtitle
            color: Theme.color.muted3
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }

    QVSwitch {
        id: control
        objectName: "switchRowSwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        isOn: root.isOn
        language: root.language
        Accessible.name: root.title
        onToggled: value => root.toggled(value)
    }
}
