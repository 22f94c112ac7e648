import QtQuick
import Quorvane.UI.Components

// The rail at rest and, under the pointer, expanded.
Rectangle {
    id: root

    property string language: "english"

    function t(english, chinese) {
        return language === "chinese" ? chinese : english;
    }

    readonly property var items: [
        { title: t("dashboard", "主页"), icon: "house.fill" },
        { title: t("servers", "服务器"), icon: "server.rack", badge: "12" },
        { title: t("settings", "设置"), icon: "gearshape" },
        { title: t("diagnostics", "诊断"), icon: "stethoscope" },
        { title: t("logs", "日志"), icon: "text.alignleft" },
        { title: t("refresh", "刷新"), icon: "arrow.triangle.2.circlepath", badge: t("sync", "同步") },
        { title: "", icon: "circle", isDivider: true },
        { title: t("sign out", "退出登录"), icon: "rectangle.portrait.and.arrow.right", destructive: true }
    ]

    color: Theme.color.bg

    QVSidebar {
        x: 24
        y: 24
        height: parent.height - 48
        items: root.items
    }
    QVSidebar {
        objectName: "expandedRail"
        x: 200
        y: 24
        height: parent.height - 48
        items: root.items
    }
}
