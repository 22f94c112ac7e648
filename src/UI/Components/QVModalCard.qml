import QtQuick
import Quorvane.UI.Components

// The standard pop-up card: heavy title, an optional round close button and the caller's content.
// At most 520 wide; a QVModal narrows it to the window less 24 on each side.
Rectangle {
    id: root

    property string title
    // Whether the close button shows; it emits close().
    property bool closable: false
    // For the close button's accessible name.
    property string language: "system"
    default property alias content: body.data

    signal close

    // What the card adds around its content: a caller that frames the content to the room a pop-up has
    // takes this off first.
    readonly property real chromeHeight: header.height + column.spacing + 40

    implicitWidth: 520
    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: Theme.color.card

    QVCardShadow {
        z: -1
        cornerRadius: root.radius
    }

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 16

        Item {
            id: header
            width: parent.width
            height: Math.max(titleText.implicitHeight, root.closable ? 26 : 0)

            QVText {
                id: titleText
                objectName: "modalCardTitle"
                anchors.left: parent.left
                anchors.right: root.closable ? closeButton.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.title
                color: Theme.systemColor.label
                elide: Text.ElideRight
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.4
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Rectangle {
                id: closeButton
                objectName: "modalCardClose"
                visible: root.closable
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 26
                height: 26
                radius: 13
                color: Theme.color.torrelLeft
                Accessible.role: Accessible.Button
                Accessible.name: ControlTexts.closeLabel(root.language)
                Accessible.onPressAction: root.close()
                activeFocusOnTab: root.closable
                KeyActivation.onActivated: root.close()

                QVFocusRing {
                    cornerRadius: 13
                }

                QVIcon {
                    anchors.centerIn: parent
                    name: "xmark"
                    size: 12
                    color: Theme.color.muted2
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.close()
                }
            }
        }

        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
    }
}
