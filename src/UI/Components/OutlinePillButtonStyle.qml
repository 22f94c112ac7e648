import QtQuick
import QtQuick.Templates as T
import Quorvane.UI.Components

// The secondary button: dark text on a white capsule with a hairline outline; pressed, it drops to
// 0.85 opacity at once. No shadow, no disabled or hover look.
T.Button {
    id: root

    property string iconName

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
    opacity: down ? 0.85 : 1

    contentItem: PillLabel {
        text: root.text
        iconName: root.iconName
        font: root.font
        color: Theme.color.ink
    }

    QVFocusRing {
        cornerRadius: root.height / 2
    }

    background: Rectangle {
        radius: height / 2
        color: Theme.color.card
        border.width: 1
        border.color: Theme.color.line
    }
}
