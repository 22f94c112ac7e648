import QtQuick
import Quorvane.UI.Components

// Asks before signing out: the close button and "cancel" give cancel(), "sign out" gives confirm().
QVModalCard {
    id: root

    property string message

    signal cancel
    signal confirm

    function t(english, chinese) {
        return language === "chinese" ? chinese : english;
    }

    title: t("sign out?", "退出登录？")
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
                text: root.t("cancel", "取消")
                onClicked: root.cancel()
            }
            GreenPillButtonStyle {
                objectName: "signOutConfirm"
                width: (buttons.width - buttons.spacing) / 2
                text: root.t("sign out", "退出登录")
                onClicked: root.confirm()
            }
        }
    }
}
