import QtQuick
import Quorvane.UI.Components

// The on/off switch: a green or grey track with a white knob. A click emits toggled(!isOn); the owner
// writes isOn. `size` is "regular" (44 × 26) or "small" (36 × 22).
Item {
    id: root

    property bool isOn: false
    property string size: "regular"
    property string language: "system"

    signal toggled(bool value)

    readonly property switchMetrics metrics: SwitchSizes.metrics(size)

    implicitWidth: metrics.trackWidth
    implicitHeight: metrics.trackHeight
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: isOn
    Accessible.description: ControlTexts.switchValue(isOn, language)
    Accessible.onToggleAction: root.toggled(!root.isOn)
    Accessible.onPressAction: root.toggled(!root.isOn)
    activeFocusOnTab: true
    KeyActivation.onActivated: root.toggled(!root.isOn)

    QVFocusRing {
        cornerRadius: root.metrics.cornerRadius
    }

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: root.metrics.cornerRadius
        color: root.isOn ? Theme.color.green : Theme.color.line
        Behavior on color {
            enabled: !Motion.instant
            ColorAnimation {
                duration: Motion.switchSpring.duration
                easing: Motion.switchSpring.easing
            }
        }
    }

    Rectangle {
        id: knob
        objectName: "switchKnob"
        width: root.metrics.knobDiameter
        height: width
        radius: width / 2
        antialiasing: true
        y: 2
        x: root.isOn ? root.width - width - 2 : 2
        color: "white"

        Behavior on x {
            enabled: !Motion.instant
            NumberAnimation {
                duration: Motion.switchSpring.duration
                easing: Motion.switchSpring.easing
            }
        }
        QVShadow {
            z: -1
            shadowColor: Qt.rgba(0, 0, 0, 0.18)
            blurRadius: 2
            offsetY: 1
            cornerRadius: knob.radius
        }
    }

    MouseArea {
        objectName: "switchHitArea"
        anchors.fill: parent
        onClicked: root.toggled(!root.isOn)
    }
}
