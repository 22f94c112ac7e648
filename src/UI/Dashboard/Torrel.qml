import QtQuick
import Quorvane.UI.Components

// The speech balloon: white on green hugging the trailing edge ("right"), ink on grey hugging the
// leading edge ("left").
Item {
    id: root

    property string text
    property string side: "right"

    implicitHeight: balloon.height

    Rectangle {
        id: balloon
        objectName: "torrel"
        x: root.side === "right" ? root.width - width : 0
        width: Math.min(root.width, words.implicitWidth + 28)
        height: words.implicitHeight + 16
        radius: 20
        color: root.side === "right" ? Theme.color.green : Theme.color.torrelLeft

        QVText {
            id: words
            objectName: "torrelText"
            x: 14
            y: 8
            width: balloon.width - 28
            wrapMode: Text.Wrap
            text: root.text
            font.pixelSize: 14
            color: root.side === "right" ? "white" : Theme.color.ink
        }
    }
}
