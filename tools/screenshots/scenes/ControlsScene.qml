import QtQuick
import Quorvane.UI.Components

// The small controls: spinners, switches, tab bars, form field, pill buttons and icons; in a window
// narrower or lower than the gallery, it scrolls.
Rectangle {
    id: root

    property string language: "english"

    function t(english, chinese) {
        return language === "chinese" ? chinese : english;
    }

    color: Theme.color.bg

    Flickable {
        anchors.fill: parent
        contentWidth: gallery.width + 64
        contentHeight: gallery.height + 56
        clip: true

        Column {
            id: gallery
            x: 32
            y: 28
            spacing: 22

            Row {
                spacing: 24
                QVProgressSpinner { size: 12; lineWidth: 2; color: Theme.color.greenDark; language: root.language }
                QVProgressSpinner { size: 10; lineWidth: 2; color: Theme.color.muted2; language: root.language }
                Rectangle {
                    width: 40; height: 24; radius: 12; color: Theme.color.green
                    QVProgressSpinner { anchors.centerIn: parent; size: 14; lineWidth: 2; color: "white"; language: root.language }
                }
                QVProgressSpinner { size: 40; lineWidth: 4; color: Theme.color.ink; language: root.language }
            }

            Row {
                spacing: 20
                QVSwitch { isOn: true }
                QVSwitch { isOn: false }
                QVSwitch { isOn: true; size: "small" }
                QVSwitch { isOn: false; size: "small" }
            }

            QVTabBar {
                selection: "advanced"
                items: [
                    { value: "general", label: root.t("general", "通用"), icon: "gearshape" },
                    { value: "advanced", label: root.t("advanced", "高级"), icon: "slider.horizontal.3" },
                    { value: "billing", label: root.t("billing", "账单"), icon: "creditcard" },
                    { value: "account", label: root.t("account", "账号"), icon: "person.crop.circle" }
                ]
            }
            QVTabBar {
                selection: "none"
                items: [
                    { value: "a", label: root.t("no icon", "无图标") },
                    { value: "b", label: root.t("nothing chosen", "未选择") }
                ]
            }

            Column {
                spacing: 6
                width: 320
                FieldLabel { text: root.t("email", "邮箱") }
                QVTextFieldStyle { width: parent.width; placeholderText: "you@example.com" }
                FieldLabel { text: root.t("password", "密码") }
                QVTextFieldStyle { width: parent.width; text: "correct horse"; echoMode: TextInput.Password }
            }

            Row {
                spacing: 10
                GreenPillButtonStyle { text: root.t("start setup", "开始设置") }
                OutlinePillButtonStyle { text: root.t("choose server", "选择服务器") }
                GreenPillButtonStyle { text: root.t("done", "完成"); iconName: "checkmark.circle.fill" }
                OutlinePillButtonStyle { text: root.t("disabled", "已停用"); enabled: false }
            }

            Flow {
                width: 700
                spacing: 10
                Repeater {
                    model: ["power", "bolt.horizontal.fill", "stop.fill", "arrow.triangle.2.circlepath",
                            "exclamationmark.triangle.fill", "xmark", "chevron.right", "house.fill", "server.rack",
                            "gearshape", "stethoscope", "text.alignleft", "arrow.clockwise",
                            "rectangle.portrait.and.arrow.right", "info.circle.fill", "checkmark.circle.fill",
                            "lock.shield", "creditcard", "person.crop.circle", "square.and.arrow.up"]
                    QVIcon { required property string modelData; name: modelData; size: 16; color: Theme.color.ink }
                }
            }
        }
    }
}
