import QtQuick
import Quorvane.UI.Components

// The body text of an application card: 13, muted, wrapping onto as many lines as it needs.
QVText {
    width: parent ? parent.width : implicitWidth
    wrapMode: Text.Wrap
    font.pixelSize: 13
    color: Theme.color.muted
}
