import QtQuick
import QtQuick.Templates as T
import Quorvane.UI.Components

// The primary button: white text on a green capsule with a green glow; pressed, the capsule darkens,
// the glow weakens and the button fades a little, easing out over 0.12 s. No disabled or hover look.
T.Button {
    id: root

    property string iconName

    readonly property real glow: down ? 0.2 : 0.35

    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 24
    rightPadding: 24
    topPadding: 12
    bottomPadding: 12
    // Controls take their font from the platform theme, not the application; keep ours.
    font.family: Qt.application.font.family
    font.pixelSize: 14
    font.weight: Font.DemiBold
    focusPolicy: Qt.TabFocus
    KeyActivation.onActivated: root.clicked()
    opacity: down ? 0.95 : 1
    Behavior on opacity {
        enabled: !Motion.instant
        NumberAnimation {
            duration: Motion.pillPress.duration
            easing: Motion.pillPress.easing
        }
    }

    contentItem: PillLabel {
        text: root.text
        iconName: root.iconName
        font: root.font
        color: "white"
    }

    QVFocusRing {
        cornerRadius: root.height / 2
    }

    background: Rectangle {
        radius: height / 2
        color: root.down ? Theme.color.greenDark : Theme.color.green
        Behavior on color {
            enabled: !Motion.instant
            ColorAnimation {
                duration: Motion.pillPress.duration
                easing: Motion.pillPress.easing
            }
        }
        QVShadow {
            z: -1
            shadowColor: Theme.color.green
            opacity: root.glow
            blurRadius: 14
            offsetY: 4
            cornerRadius: parent.radius
            Behavior on opacity {
                enabled: !Motion.instant
                NumberAnimation {
                    duration: Motion.pillPress.duration
                    easing: Motion.pillPress.easing
                }
            }
        }
    }
}
