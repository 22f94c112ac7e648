import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// Shown for the rest of the run once the service refuses this version: where to get the new one, or quit.
QVModalCard {
    id: root

    // `language` (the card's): "english" or "chinese" (a raw value; system is resolved).

    function t(english, chinese) {
        return Localized.text(language, english, chinese);
    }

    objectName: "upgradeCard"
    title: t("update required", "需要更新")

    ApplicationCards {
        id: cards
    }

    Column {
        width: parent.width
        spacing: 14

        CardBodyText {
            text: root.t("this version of quorvane is no longer supported by the server. download the latest from "
                         + AppState.websiteHost + " to keep going.",
                         "当前版本的 quorvane 已不再受服务器支持。请从 " + AppState.websiteHost + " 下载最新版后继续。")
        }

        Column {
            width: parent.width
            spacing: 8

            GreenPillButtonStyle {
                objectName: "downloadLatestButton"
                width: parent.width
                text: root.t("download the latest", "下载最新版")
                onClicked: cards.downloadLatest()
            }
            OutlinePillButtonStyle {
                objectName: "upgradeQuitButton"
                width: parent.width
                text: root.t("quit", "退出")
                onClicked: cards.quit()
            }
        }
    }
}
