import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// The first-run card, shown after the first sign-in: the system's approval of the tunnel, explained
// once. Every button marks it as seen, which takes it away for good.
QVModalCard {
    id: root

    readonly property var texts: cards.onboardingContent(AppState.language)

    objectName: "onboardingCard"
    title: texts.title

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 16

        CardBodyText {
            text: root.texts.message
        }

        Column {
            width: parent.width
            spacing: 12

            Repeater {
                model: root.texts.steps
                delegate: SetupStepRow {
                    required property var modelData
                    width: parent.width
                    number: modelData.number
                    icon: modelData.icon
                    title: modelData.title
                    detail: modelData.detail
                }
            }
        }

        Row {
            width: parent.width
            spacing: 8

            GreenPillButtonStyle {
                objectName: "startSetupButton"
                width: (parent.width - parent.spacing) / 2
                text: cards.texts.startSetup
                onClicked: cards.startSetup()
            }
            OutlinePillButtonStyle {
                objectName: "chooseServerButton"
                width: (parent.width - parent.spacing) / 2
                text: cards.texts.chooseServer
                onClicked: cards.chooseServer()
            }
        }

        OutlinePillButtonStyle {
            objectName: "skipSetupButton"
            width: parent.width
            text: cards.texts.skipSetup
            onClicked: cards.skipSetup()
        }
    }
}
