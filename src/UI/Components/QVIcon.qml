import QtQuick
import Quorvane.UI.Components

// A design symbol ("power", "chevron.right") drawn from the icon font, in a square of `size`.
QVText {
    id: root

    property string name
    property real size: 13

    text: Icons.glyph(name)
    font.family: Icons.family
    // The font's glyphs fill about five sixths of their em; this matches the design's symbol heights.
    font.pixelSize: Math.round(size * 1.2)
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: font.pixelSize
    height: font.pixelSize
    Accessible.ignored: true
}
