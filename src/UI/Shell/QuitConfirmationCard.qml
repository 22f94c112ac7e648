import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// Answers a quit held while the tunnel is up: disconnect and quit, keep running without the window,
// or stay. The close button cancels.
QVModalCard {
    id: root

    objectName: "quitCard"
    title: cards.texts.quitTitle
    closable: true
    language: AppState.language
    onClose: cards.cancelQuit()

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 12

        CardBodyText {
            text: cards.texts.quitMessage
        }

        Column {
            width: parent.width
            spacing: 8

            GreenPillButtonStyle {
                objectName: "disconnectAndQuitButton"
                width: parent.width
                text: cards.texts.disconnectAndQuit
                onClicked: cards.disconnectAndQuit()
            }
            OutlinePillButtonStyle {
                objectName: "keepRunningButton"
                width: parent.width
                text: cards.texts.keepRunning
                onClicked: cards.keepRunningInBackground()
            }
            OutlinePillButtonStyle {
                objectName: "cancelQuitButton"
                width: parent.width
                text: cards.texts.cancelQuit
                onClicked: cards.cancelQuit()
            }
        }
    }
}
