import QtQuick
import QtQuick.Controls.Basic
import Quorvane.App
import Quorvane.UI.Components

// The settings card's content: a tab bar over a scrolling column with the chosen tab's sections. Every
// switch and radio writes the settings (or the kill switch) at once; the account and billing actions run
// through the application state.
Item {
    id: root

    // For the hosting card; nothing in the screen closes it.
    signal closeRequested

    // The shown tab's raw value: "general", "advanced", "billing" or "account".
    property string tab: "general"
    // The bug-report sheet's hook: the "report a bug" row sets it; the root view takes the request and
    // shows the sheet at window level.
    property bool showBugReport: false

    // Reads the language, so that every text follows a switch at once.
    function t(english, chinese) {
        return AppState.language === "chinese" ? chinese : english;
    }

    // How far the scroll area reaches past the card's content on each side.
    readonly property real shadowRoom: 16

    implicitWidth: 480
    implicitHeight: 380

    SettingsViewController {
        id: settings
    }

    QVTabBar {
        id: tabBar
        objectName: "settingsTabBar"
        anchors.left: parent.left
        anchors.top: parent.top
        maximumWidth: root.width
        items: settings.tabItems
        selection: root.tab
        onActivated: value => root.tab = value
    }

    // Keeps an item that just appeared in view: the reset row's hint shows below it, maybe under the fold.
    // Asked again when the column has made room for it, since its place is known only then.
    property Item revealing: null
    function reveal(item) {
        if (!item || !item.visible)
            return;
        const top = item.mapToItem(content, 0, 0).y;
        const bottom = top + item.height + content.bottomPadding;
        if (bottom > scroller.contentY + scroller.height)
            scroller.contentY = Math.min(bottom - scroller.height, Math.max(0, scroller.contentHeight - scroller.height));
        else if (top < scroller.contentY)
            scroller.contentY = top;
    }

    // The scroll area reaches into the card's padding, so the sections' shadows are not cut off at
    // their sides.
    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.leftMargin: -root.shadowRoom
        anchors.right: parent.right
        anchors.rightMargin: -root.shadowRoom
        anchors.top: tabBar.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.height
        onContentHeightChanged: root.reveal(root.revealing)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: QVScrollIndicator {}

        Column {
            id: content
            x: root.shadowRoom
            width: scroller.width - 2 * root.shadowRoom
            topPadding: 4
            bottomPadding: 4

            Column {
                objectName: "generalTab"
                visible: root.tab === "general"
                width: parent.width
                spacing: 18

                QVSection {
                    width: parent.width
                    title: root.t("language", "语言")
                    subtitle: settings.languageSectionSubtitle

                    QVRadioGroup {
                        objectName: "languageOptions"
                        options: settings.languageOptions
                        selection: settings.languageSelection
                        onActivated: value => settings.chooseLanguage(value)
                    }
                }
                QVSection {
                    width: parent.width
                    title: root.t("startup", "启动")

                    QVSwitchRow {
                        objectName: "launchAtLoginRow"
                        title: root.t("launch at login", "登录时启动")
                        subtitle: settings.launchAtLoginSubtitle
                        language: AppState.language
                        isOn: AppState.launchAtLogin
                        onToggled: value => AppState.launchAtLogin = value
                    }
                    QVSwitchRow {
                        objectName: "autoConnectRow"
                        title: root.t("auto-connect on launch", "启动后自动连接")
                        subtitle: root.t("connect as soon as the app opens", "应用打开后立即连接")
                        language: AppState.language
                        isOn: AppState.autoConnectOnLaunch
                        onToggled: value => AppState.autoConnectOnLaunch = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: root.t("network", "网络")

                    QVSwitchRow {
                        objectName: "autoReconnectRow"
                        title: root.t("auto-reconnect on network change", "网络变化时自动重连")
                        subtitle: root.t("switch wifi to hotspot without breaking the tunnel", "从 Wi-Fi 切到热点时尽量保持隧道不中断")
                        language: AppState.language
                        isOn: AppState.autoReconnect
                        onToggled: value => AppState.autoReconnect = value
                    }
                    QVSwitchRow {
                        objectName: "killSwitchRow"
                        title: root.t("kill switch", "断网自锁")
                        subtitle: root.t("block all traffic when the tunnel drops. requires reconnect to resume.", "隧道断开时阻断所有网络。重连后才能恢复。")
                        language: AppState.language
                        isOn: AppState.vpnManager.killSwitchEnabled
                        onToggled: value => AppState.vpnManager.killSwitchEnabled = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: root.t("logs", "日志")
                    subtitle: root.t("logs are sanitized: tokens, passwords, and uuids are redacted before export.", "日志会先脱敏：导出前会隐藏令牌、密码和 UUID。")

                    QVSwitchRow {
                        objectName: "detailedLogsRow"
                        title: root.t("show detailed logs", "显示详细日志")
                        language: AppState.language
                        isOn: AppState.showDetailedLogs
                        onToggled: value => AppState.showDetailedLogs = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: root.t("help", "帮助")
                    subtitle: root.t("something not working? send a quick report and we'll take a look.", "有地方坏了？发一份简短报告，我们会看一下。")

                    QVActionRow {
                        objectName: "reportBugRow"
                        title: root.t("report a bug", "报告问题")
                        icon: "exclamationmark.bubble"
                        onClicked: root.showBugReport = true
                    }
                }
            }

            Column {
                objectName: "advancedTab"
                visible: root.tab === "advanced"
                width: parent.width
                spacing: 18

                QVSection {
                    width: parent.width
                    title: root.t("protocol", "协议")
                    subtitle: root.t("auto picks the fastest available route. only change this if you know what you're doing.", "自动模式会选择最快可用线路。只有在你明确知道需要时才更改。")

                    QVRadioGroup {
                        objectName: "protocolOptions"
                        options: settings.protocolOptions
                        selection: settings.protocolSelection
                        onActivated: value => settings.chooseProtocol(value)
                    }
                }
            }

            Column {
                objectName: "billingTab"
                visible: root.tab === "billing"
                width: parent.width
                spacing: 18

                QVSection {
                    width: parent.width
                    title: root.t("plan", "套餐")

                    LabeledValueRow {
                        rows: settings.planRows
                        index: 0
                    }
                    LabeledValueRow {
                        rows: settings.planRows
                        index: 1
                    }
                    LabeledValueRow {
                        rows: settings.planRows
                        index: 2
                    }
                }
                QVSection {
                    width: parent.width
                    subtitle: root.t("opens the customer portal in your browser. update payment, change plan, view invoices, or cancel.", "在浏览器中打开客户门户，可更新付款、更改套餐、查看发票或取消订阅。")

                    QVActionRow {
                        objectName: "billingRow"
                        title: settings.billingRowTitle
                        icon: settings.billingRowIcon
                        onClicked: settings.billing.handleOpenBillingPortal()
                    }
                }
                QVText {
                    objectName: "billingError"
                    visible: settings.billing.billingError !== ""
                    width: parent.width
                    leftPadding: 4
                    rightPadding: 4
                    text: settings.billing.billingError
                    color: Theme.color.red
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }

            Column {
                objectName: "accountTab"
                visible: root.tab === "account"
                width: parent.width
                spacing: 18

                QVSection {
                    objectName: "signedInSection"
                    visible: settings.signedInEmail !== ""
                    width: parent.width
                    title: root.t("signed in as", "当前登录")

                    QVLabeledRow {
                        label: root.t("email", "邮箱")
                        value: settings.signedInEmail
                    }
                }
                // The referral card's slot.
                ReferralCardView {
                    width: parent.width
                }
                QVSection {
                    width: parent.width
                    title: root.t("device", "设备")

                    QVLabeledRow {
                        objectName: "deviceNameRow"
                        label: root.t("device name", "设备名称")
                        value: settings.deviceName
                    }
                    QVActionRow {
                        objectName: "resetDeviceRow"
                        title: settings.resetRowTitle
                        subtitle: root.t("signs out and creates a new device id on next sign-in", "会退出登录，并在下次登录时生成新的设备 ID")
                        icon: "arrow.counterclockwise"
                        destructive: settings.account.resetConfirm
                        onClicked: settings.account.handleResetDevice()
                    }
                }
                QVSection {
                    width: parent.width

                    QVActionRow {
                        objectName: "clearSavedLoginRow"
                        title: settings.logoutRowTitle
                        subtitle: settings.clearSavedLoginSubtitle
                        icon: "rectangle.portrait.and.arrow.right"
                        destructive: settings.account.logoutConfirm
                        onClicked: settings.account.handleClearSavedLogin()
                    }
                    QVActionRow {
                        objectName: "exportDiagnosticsRow"
                        title: root.t("export diagnostics", "导出诊断")
                        icon: "square.and.arrow.up"
                        onClicked: settings.account.handleExport()
                    }
                }
                QVText {
                    id: accountMessage
                    objectName: "accountMessage"
                    visible: settings.account.accountMessage !== ""
                    width: parent.width
                    leftPadding: 4
                    rightPadding: 4
                    text: settings.account.accountMessage
                    color: Theme.color.muted2
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    // After layout, so its place is known.
                    onTextChanged: {
                        root.revealing = accountMessage.text !== "" ? accountMessage : null;
                        Qt.callLater(root.reveal, root.revealing);
                    }
                }
            }
        }
    }
}
