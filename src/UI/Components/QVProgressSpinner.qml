import QtQuick
import Quorvane.UI.Components

// The busy ring: 78 % of a circle, round ends, turning clockwise once every 0.9 s while shown.
Item {
    id: root

    property real size: 12
    property real lineWidth: 2
    property color color: Theme.color.greenDark
    property string language: "system"

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Animation
    Accessible.name: ControlTexts.spinnerLabel(language)

    Canvas {
        id: ring
        anchors.fill: parent
        antialiasing: true
        onPaint: {
            const context = getContext("2d");
            context.reset();
            context.lineWidth = root.lineWidth;
            context.lineCap = "round";
            context.strokeStyle = root.color;
            const radius = (Math.min(width, height) - root.lineWidth) / 2;
            context.beginPath();
            context.arc(width / 2, height / 2, radius, 0, 0.78 * 2 * Math.PI, false);
            context.stroke();
        }
        Connections {
            target: root
            function onColorChanged() { ring.requestPaint(); }
            function onLineWidthChanged() { ring.requestPaint(); }
        }
    }

    RotationAnimator {
        target: ring
        from: 0
        to: 360
        duration: Motion.spinnerTurn.duration
        easing: Motion.spinnerTurn.easing
        loops: Animation.Infinite
        running: root.visible && !Motion.instant
    }
}
