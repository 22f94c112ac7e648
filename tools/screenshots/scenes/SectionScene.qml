import QtQuick
import Quorvane.UI.Components

// Settings-style sections: radio group, switch rows, action rows and labeled rows.
Rectangle {
    id: root

    property string language: "english"

    function t(english, chinese) {
        return language === "chinese" ? chinese : english;
    }

    color: Theme.color.bg

    Column {
        x: 28
        y: 24
        width: parent.width - 56
        spacing: 18

        QVSection {
            width: parent.width
            title: root.t("language", "语言")
            subtitle: root.t("default follows your Linux preferred language", "默认跟随你的 Linux 首选语言")
            QVRadioGroup {
                selection: "english"
                options: [
                    { value: "system", title: root.t("system default", "跟随系统"), subtitle: root.t("uses your Linux preferred language", "使用 Linux 首选语言") },
                    { value: "english", title: "English", subtitle: root.t("always show English", "始终显示英文") },
                    { value: "chinese", title: "中文", subtitle: root.t("always show Simplified Chinese", "始终显示简体中文") }
                ]
            }
        }

        QVSection {
            width: parent.width
            title: root.t("network", "网络")
            QVSwitchRow {
                title: root.t("kill switch", "断网保护")
                subtitle: root.t("blocks traffic outside the tunnel while it reconnects", "重新连接期间阻止隧道外的流量")
                language: root.language
                isOn: true
            }
            QVSwitchRow {
                title: root.t("connect at launch", "启动时连接")
                language: root.language
                isOn: false
            }
        }

        QVSection {
            width: parent.width
            title: root.t("device", "设备")
            QVLabeledRow { label: root.t("device name", "设备名称"); value: "workstation" }
            QVLabeledRow { label: root.t("device id", "设备 ID"); value: "6F1C2A9E-0B7D-4E53-9A21-3C5D7E8F9012"; monospaced: true }
            QVActionRow {
                title: root.t("reset device registration", "重置设备注册")
                subtitle: root.t("signs out and creates a new device id on next sign-in", "会退出登录，并在下次登录时生成新的设备 ID")
                icon: "arrow.counterclockwise"
            }
            QVActionRow {
                title: root.t("tap again to sign out", "再次点击退出")
                icon: "rectangle.portrait.and.arrow.right"
                destructive: true
            }
            QVActionRow { title: root.t("a row without an icon", "没有图标的行") }
        }

        Rectangle {
            width: parent.width
            height: 90
            radius: 16
            color: Theme.color.card
            QVCardShadow { z: -1; cornerRadius: 16 }
            Column {
                x: 16; y: 16
                width: parent.width - 32
                spacing: 12
                QVLabeledRow { width: parent.width; label: root.t("plan", "套餐"); value: "pro" }
                QVDivider { width: parent.width }
                QVLabeledRow { width: parent.width; label: root.t("renews", "续订"); value: root.t("mar 3, 2027", "2027年3月3日") }
            }
        }
    }
}
