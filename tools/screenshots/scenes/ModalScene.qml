import QtQuick
import Quorvane.UI.Components

// A screen with a pop-up card open over it.
Rectangle {
    id: root

    property string language: "english"

    function t(english, chinese) {
        return language === "chinese" ? chinese : english;
    }

    color: Theme.color.bg

    Column {
        x: 24
        y: 24
        spacing: 8
        QVText {
            text: root.t("dashboard", "主页")
            font.pixelSize: 28
            font.weight: Font.ExtraBold
            color: Theme.color.ink
        }
        QVText {
            text: root.t("the screen beneath the scrim", "遮罩下面的页面")
            font.pixelSize: 13
            color: Theme.color.muted
        }
    }

    QVModal {
        isPresented: true
        modal: QVModalCard {
            title: root.t("sign out?", "退出登录？")
            closable: true

            Column {
                width: parent.width
                spacing: 16

                QVText {
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.t("the tunnel will be disconnected and your saved login removed from this computer.",
                                 "隧道将断开，已保存的登录信息会从这台电脑删除。")
                    font.pixelSize: 13
                    color: Theme.color.muted
                }
                Row {
                    spacing: 8
                    GreenPillButtonStyle { text: root.t("sign out", "退出登录") }
                    OutlinePillButtonStyle { text: root.t("cancel", "取消") }
                }
            }
        }
    }
}
