import QtQuick
import QtQuick.Controls.Basic
import Quorvane.UI.Components

// A hover hint on a small card in the Theme's colours, beside its target ("right") or under it
// ("below"), never over the row above. Declare it inside the target and bind `visible` to its hover.
ToolTip {
    id: root

    property string placement: "below"

    delay: 500
    x: placement === "right" ? parent.width + 8 : Math.round((parent.width - width) / 2)
    y: placement === "right" ? Math.round((parent.height - height) / 2) : parent.height + 6
    leftPadding: 8
    rightPadding: 8
    topPadding: 5
    bottomPadding: 5
    margins: 4

    contentItem: QVText {
        text: root.text
        color: Theme.color.ink
        font.pixelSize: 11
        font.weight: Font.Medium
    }
    background: Rectangle {
        radius: 8
        color: Theme.color.card
        border.width: 1
        border.color: Theme.color.line

        QVShadow {
            z: -1
            shadowColor: Theme.shadow.card.color
            blurRadius: 8
            offsetY: 2
            cornerRadius: 8
        }
    }
}
