import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// The first-run card, shown after the first sign-in: the system's approval of the tunnel, explained
// once. Every button marks it as seen, which takes it away for good.
QVModalCard {
    id: root

    readonly property var texts: cards.onboardingContent(AppState.language)

    function t(english, chinese) {
        return Localized.text(AppState.language, english, chinese);
    }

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
                text: root.t("start setup", "开始设置")
                onClicked: cards.startSetup()
            }
            OutlinePillButtonStyle {
                objectName: "chooseServerButton"
                width: (parent.width - parent.spacing) / 2
                text: root.t("choose server", "选择服务器")
                onClicked: cards.chooseServer()
            }
        }

        OutlinePillButtonStyle {
            objectName: "skipSetupButton"
            width: parent.width
            text: root.t("skip for now", "暂时跳过")
            onClicked: cards.skipSetup()
        }
    }
}
