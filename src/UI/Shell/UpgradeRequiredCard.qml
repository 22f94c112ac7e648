import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// Shown for the rest of the run once the service refuses this version: where to get the new one, or quit.
QVModalCard {
    id: root

    objectName: "upgradeCard"
    title: cards.texts.upgradeTitle

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 14

        CardBodyText {
            objectName: "upgradeMessage"
            text: cards.texts.upgradeMessage.arg(AppState.websiteHost)
        }

        Column {
            width: parent.width
            spacing: 8

            GreenPillButtonStyle {
                objectName: "downloadLatestButton"
                width: parent.width
                text: cards.texts.downloadLatest
                onClicked: cards.downloadLatest()
            }
            OutlinePillButtonStyle {
                objectName: "upgradeQuitButton"
                width: parent.width
                text: cards.texts.upgradeQuit
                onClicked: cards.quit()
            }
        }
    }
}
