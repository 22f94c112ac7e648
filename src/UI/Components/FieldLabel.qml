import QtQuick
import Quorvane.UI.Components

// The small caption above a form field; its letter case is kept as given.
QVText {
    color: Theme.color.muted2
    font.pixelSize: 11
    font.weight: Font.Medium
    font.letterSpacing: 0.4
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
