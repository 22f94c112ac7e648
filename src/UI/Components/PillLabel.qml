import QtQuick
import Quorvane.UI.Components

// A pill button's label: an optional symbol before the text, centred in whatever width it is given.
Item {
    id: root

    property string text
    property string iconName
    property font font
    property color color

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        QVIcon {
            visible: root.iconName !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: root.font.pixelSize
            color: root.color
        }
        QVText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font: root.font
            color: root.color
        }
    }
}
