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
    activeFocusOnTab: true
    KeyActivation.onActivated: root.tapped()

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

    // The fill runs corner to corner of the square, fillStart at the top left: a picture drawn once,
    // whose edge stays smooth under every renderer.
    Image {
        objectName: "connectionDisc"
        anchors.fill: parent
        sourceSize: Qt.size(width, height)
        source: Discs.source(root.look.fillStart, root.look.fillEnd)
        smooth: true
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

    QVFocusRing {
        cornerRadius: root.diameter / 2
    }

    MouseArea {
        objectName: "connectionTapArea"
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
