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
    // The screen's texts in the current language, for the hosting card's title.
    property alias texts: settings.texts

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
        scroller.FocusReveal.reveal(item);
    }

    // The tabs share one scroll area; each opens at its top.
    onTabChanged: scroller.contentY = 0

    // The scroll area reaches into the card's padding, so the sections' shadows are not cut off at
    // their sides.
    Flickable {
        id: scroller
        objectName: "settingsScroll"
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
        FocusReveal.enabled: true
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
                    title: settings.texts.language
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
                    title: settings.texts.startup

                    QVSwitchRow {
                        objectName: "launchAtLoginRow"
                        title: settings.texts.launchAtLogin
                        subtitle: settings.launchAtLoginSubtitle
                        language: AppState.language
                        isOn: AppState.launchAtLogin
                        onToggled: value => AppState.launchAtLogin = value
                    }
                    QVSwitchRow {
                        objectName: "autoConnectRow"
                        title: settings.texts.autoConnect
                        subtitle: settings.texts.autoConnectSubtitle
                        language: AppState.language
                        isOn: AppState.autoConnectOnLaunch
                        onToggled: value => AppState.autoConnectOnLaunch = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: settings.texts.network

                    QVSwitchRow {
                        objectName: "autoReconnectRow"
                        title: settings.texts.autoReconnect
                        subtitle: settings.texts.autoReconnectSubtitle
                        language: AppState.language
                        isOn: AppState.autoReconnect
                        onToggled: value => AppState.autoReconnect = value
                    }
                    QVSwitchRow {
                        objectName: "killSwitchRow"
                        title: settings.texts.killSwitch
                        subtitle: settings.texts.killSwitchSubtitle
                        language: AppState.language
                        isOn: AppState.vpnManager.killSwitchEnabled
                        onToggled: value => AppState.vpnManager.killSwitchEnabled = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: settings.texts.logs
                    subtitle: settings.texts.logsSubtitle

                    QVSwitchRow {
                        objectName: "detailedLogsRow"
                        title: settings.texts.detailedLogs
                        language: AppState.language
                        isOn: AppState.showDetailedLogs
                        onToggled: value => AppState.showDetailedLogs = value
                    }
                }
                QVSection {
                    width: parent.width
                    title: settings.texts.help
                    subtitle: settings.texts.helpSubtitle

                    QVActionRow {
                        objectName: "reportBugRow"
                        title: settings.texts.reportBug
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
                    title: settings.texts.protocol
                    subtitle: settings.texts.protocolSubtitle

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
                    title: settings.texts.plan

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
                    subtitle: settings.texts.billingSubtitle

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
                    title: settings.texts.signedInAs

                    QVLabeledRow {
                        label: settings.texts.email
                        value: settings.signedInEmail
                    }
                }
                // The referral card's slot.
                ReferralCardView {
                    width: parent.width
                }
                QVSection {
                    width: parent.width
                    title: settings.texts.device

                    QVLabeledRow {
                        objectName: "deviceNameRow"
                        label: settings.texts.deviceName
                        value: settings.deviceName
                    }
                    QVActionRow {
                        objectName: "resetDeviceRow"
                        title: settings.resetRowTitle
                        subtitle: settings.texts.resetDeviceSubtitle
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
                        title: settings.texts.exportDiagnostics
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
