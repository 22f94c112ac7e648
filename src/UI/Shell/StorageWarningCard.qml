import QtQuick
import Quorvane.UI.Components

// Shown when the encrypted login store could not be read, with the store's own message to copy. The owner
// clears the message on close().
QVModalCard {
    id: root

    property string message

    objectName: "storageCard"
    title: cards.texts.storageTitle
    closable: true

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 12

        CardBodyText {
            text: cards.texts.storageMessage
        }

        // Selectable, so the user can copy it into a report.
        TextEdit {
            objectName: "storageMessage"
            width: parent.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            text: root.message
            textFormat: TextEdit.PlainText
            font.family: Theme.monospaceFamily
            font.pixelSize: 11
            color: Theme.color.red
            selectionColor: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.3)
            selectedTextColor: color
        }

        GreenPillButtonStyle {
            objectName: "storageOkayButton"
            width: parent.width
            text: cards.texts.storageOkay
            onClicked: root.close()
        }
    }
}
