import QtQuick
import Quorvane.UI.Components

// The dashboard's round connect button. It draws a ConnectionButtonLook and reports taps; the owner
// runs the action and hands in a new look when the state changes.
Item {
    id: root

    property connectionButtonLook look

    signal tapped

    readonly property real diameter: 168

    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.role: Accessible.Button
    Accessible.name: look.label
    Accessible.onPressAction: root.tapped()

    Item {
        id: discShadowHolder
        anchors.fill: parent

        QVShadow {
            shadowColor: Qt.rgba(root.look.tint.r, root.look.tint.g, root.look.tint.b, 0.45)
            blurRadius: 28
            offsetY: 10
            cornerRadius: root.diameter / 2
        }
    }

    // The fill runs corner to corner of the square, fillStart at the top left. Such a diagonal gradient
    // is the even mix of a horizontal and a vertical one, so it is drawn as two unrotated discs, whose
    // edges stay smooth under every renderer (a rotated one is jagged under the software renderer).
    Rectangle {
        objectName: "connectionDisc"
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.look.fillStart }
            GradientStop { position: 1; color: root.look.fillEnd }
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            antialiasing: true
            opacity: 0.5
            gradient: Gradient {
                GradientStop { position: 0; color: root.look.fillStart }
                GradientStop { position: 1; color: root.look.fillEnd }
            }
        }
    }

    Rectangle {
        id: ring
        objectName: "pulseRing"
        anchors.fill: parent
        radius: width / 2
        antialiasing: true
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.6)
        scale: 1
        opacity: 0

        ParallelAnimation {
            objectName: "pulseAnimation"
            running: root.look.busy && !Motion.instant
            loops: Animation.Infinite
            onRunningChanged: if (!running) { ring.scale = 1; ring.opacity = 0; }
            NumberAnimation { target: ring; property: "scale"; from: 1; to: 1.08; duration: Motion.pulse.duration; easing: Motion.pulse.easing }
            NumberAnimation { target: ring; property: "opacity"; from: 0.6; to: 0; duration: Motion.pulse.duration; easing: Motion.pulse.easing }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 6

        QVIcon {
            objectName: "connectionIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.look.iconName
            size: 38
            color: "white"
            font.weight: Font.Medium
        }
        QVText {
            objectName: "connectionCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.look.label
            color: Qt.rgba(1, 1, 1, 0.9)
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        objectName: "connectionTapArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
