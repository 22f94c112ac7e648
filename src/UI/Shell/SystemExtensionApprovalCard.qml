import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// Shown when a connect ended waiting for the system's approval of the tunnel: where to approve it and a
// way to try again. The owner closes it on close() and retries on retry().
QVModalCard {
    id: root

    readonly property var texts: cards.approvalContent(AppState.language)

    signal retry

    objectName: "approvalCard"
    title: texts.title
    closable: true
    language: AppState.language

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 14

        CardBodyText {
            text: root.texts.message
        }

        Column {
            width: parent.width
            spacing: 10

            Repeater {
                model: root.texts.instructions
                delegate: ApprovalInstructionRow {
                    required property var modelData
                    width: parent.width
                    number: modelData.number
                    text: modelData.text
                }
            }
        }

        Row {
            id: actions
            // Without a settings page to open, the retry spans the card.
            readonly property int buttonCount: root.texts.showsOpenSettings ? 2 : 1
            width: parent.width
            spacing: 8

            OutlinePillButtonStyle {
                objectName: "openSystemSettingsButton"
                visible: root.texts.showsOpenSettings
                width: (actions.width - actions.spacing) / 2
                text: cards.texts.openSettings
                onClicked: cards.openSystemExtensionSettings()
            }
            GreenPillButtonStyle {
                objectName: "retryApprovalButton"
                width: (actions.width - actions.spacing * (actions.buttonCount - 1)) / actions.buttonCount
                text: root.texts.retryLabel
                onClicked: root.retry()
            }
        }

        OutlinePillButtonStyle {
            objectName: "notNowButton"
            width: parent.width
            text: cards.texts.notNow
            onClicked: root.close()
        }
    }
}
