import QtQuick
import QtQuick.Templates as T
import Quorvane.UI.Components

// The form's text field: borderless text on a light rounded box with a hairline outline. It has no
// disabled or error look of its own; keyboard focus shows the Theme's ring. A screen reader reads it by
// its `caption` (the label shown above it), not by the placeholder.
T.TextField {
    id: root

    property string caption

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    leftPadding: 12
    rightPadding: 12
    topPadding: 10
    bottomPadding: 10
    // Controls take their font from the platform theme, not the application; keep ours.
    font.family: Qt.application.font.family
    font.pixelSize: 14
    color: Theme.systemColor.label
    placeholderTextColor: Theme.systemColor.tertiaryLabel
    selectionColor: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.3)
    selectedTextColor: color
    verticalAlignment: TextInput.AlignVCenter
    Accessible.name: caption !== "" ? caption : placeholderText

    QVFocusRing {
        cornerRadius: 12
    }

    QVText {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        visible: !root.length && !root.preeditText
        text: root.placeholderText
        font: root.font
        color: root.placeholderTextColor
        verticalAlignment: root.verticalAlignment
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 12
        color: Theme.color.bg
        border.width: 1
        border.color: Theme.color.line
    }
}
