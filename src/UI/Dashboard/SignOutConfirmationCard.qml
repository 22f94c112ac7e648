import QtQuick
import Quorvane.UI.Components

// Asks before signing out: the close button and the cancel button give cancel(), the confirm button gives
// confirm(). The owner hands in the title, the message and the buttons' texts.
QVModalCard {
    id: root

    property string message
    property string cancelText
    property string confirmText

    signal cancel
    signal confirm

    closable: true
    onClose: root.cancel()

    Column {
        width: parent.width
        spacing: 14

        QVText {
            objectName: "signOutMessage"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.message
            font.pixelSize: 13
            color: Theme.color.muted
        }
        Row {
            id: buttons
            width: parent.width
            spacing: 8

            OutlinePillButtonStyle {
                objectName: "signOutCancel"
                width: (buttons.width - buttons.spacing) / 2
                text: root.cancelText
                onClicked: root.cancel()
            }
            GreenPillButtonStyle {
                objectName: "signOutConfirm"
                width: (buttons.width - buttons.spacing) / 2
                text: root.confirmText
                onClicked: root.confirm()
            }
        }
    }
}
