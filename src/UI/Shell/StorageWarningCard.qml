import QtQuick
import Quorvane.UI.Components

// Shown when the encrypted login store could not be read, with the store's own message to copy. The owner
// clears the message on close().
QVModalCard {
    id: root

    // `language` (the card's): "english" or "chinese" (a raw value; system is resolved).
    property string message

    function t(english, chinese) {
        return Localized.text(language, english, chinese);
    }

    objectName: "storageCard"
    title: t("login storage issue", "登录存储问题")
    closable: true

    Column {
        width: parent.width
        spacing: 12

        CardBodyText {
            text: root.t("quorvane couldn't read the encrypted login store, so you're signed out until it can be recovered or replaced.",
                         "quorvane 无法读取加密登录存储，因此在恢复或替换之前你会处于退出登录状态。")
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
            text: root.t("okay", "好的")
            onClicked: root.close()
        }
    }
}
