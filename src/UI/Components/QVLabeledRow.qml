import QtQuick
import Quorvane.UI.Components

// A read-only row: label at the leading edge, value at the trailing edge (wrapping, lines aligned right).
Item {
    id: root

    property string label
    property string value
    property bool monospaced: false

    implicitWidth: labelText.implicitWidth + 8 + valueText.implicitWidth
    implicitHeight: Math.max(labelText.implicitHeight, valueText.height)
    Accessible.role: Accessible.StaticText
    Accessible.name: label + " " + value

    QVText {
        id: labelText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        color: Theme.color.muted2
        font.pixelSize: 12
    }
    QVText {
        id: valueText
        objectName: "labeledRowValue"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.width - labelText.implicitWidth - 8))
        text: root.value
        color: Theme.color.ink
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        font.pixelSize: 12
        font.weight: Font.Medium
        font.family: root.monospaced ? Theme.monospaceFamily : Qt.application.font.family
    }
}
