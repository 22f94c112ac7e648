import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// Answers a quit held while the tunnel is up: disconnect and quit, keep running without the window,
// or stay. The close button cancels.
QVModalCard {
    id: root

    function t(english, chinese) {
        return Localized.text(AppState.language, english, chinese);
    }

    objectName: "quitCard"
    title: t("disconnect before quitting?", "退出前断开连接？")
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
            text: root.t("you're still connected. choose how to leave.", "你仍处于连接状态。请选择退出方式。")
        }

        Column {
            width: parent.width
            spacing: 8

            GreenPillButtonStyle {
                objectName: "disconnectAndQuitButton"
                width: parent.width
                text: root.t("disconnect and quit", "断开并退出")
                onClicked: cards.disconnectAndQuit()
            }
            OutlinePillButtonStyle {
                objectName: "keepRunningButton"
                width: parent.width
                text: root.t("keep running in the background", "在后台继续运行")
                onClicked: cards.keepRunningInBackground()
            }
            OutlinePillButtonStyle {
                objectName: "cancelQuitButton"
                width: parent.width
                text: root.t("cancel", "取消")
                onClicked: cards.cancelQuit()
            }
        }
    }
}
