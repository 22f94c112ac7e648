import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// The dashboard's middle column, at most 460 wide: name and e-mail, the refresh banner, the balloon,
// the connect button, the approval guide, the status card, the leak badge, the server row and the plan.
// It shows only the controller's published values, so the pollers' ticks reach only the cards they feed.
Item {
    id: root

    required property DashboardController controller
    // The interface language in force, for the components' own texts.
    property string language: "english"

    signal toggleConnection
    signal showServers
    signal openSystemSettings
    signal refreshDashboard

    readonly property var column: controller.column

    implicitHeight: stack.implicitHeight + 48

    Column {
        id: stack
        objectName: "dashboardColumn"
        y: 24
        width: Math.min(460, root.width) - 40
        x: (root.width - width) / 2
        spacing: 18

        Column {
            objectName: "topBar"
            width: parent.width
            spacing: 2

            QVText {
                text: "quorvane"
                font.pixelSize: 18
                font.weight: Font.ExtraBold
                font.letterSpacing: -0.4
                color: Theme.color.ink
            }
            QVText {
                objectName: "userEmail"
                width: parent.width
                elide: Text.ElideRight
                visible: root.column.hasUserEmail
                text: root.column.userEmail
                font.pixelSize: 11
                color: Theme.color.muted3
            }
        }

        DashboardFeedbackBanner {
            objectName: "feedbackBanner"
            visible: root.column.banner.visible
            width: parent.width
            banner: root.column.banner
            language: root.language
        }

        Torrel {
            objectName: "heroTorrel"
            width: parent.width - 8
            text: root.column.heroText
            side: "right"
        }

        Item {
            width: parent.width
            height: button.height + 16

            ConnectionButton {
                id: button
                objectName: "connectionButton"
                anchors.centerIn: parent
                look: root.controller.buttonLook
                onTapped: root.toggleConnection()
            }
        }

        SystemExtensionInlineGuide {
            objectName: "systemExtensionGuide"
            visible: root.column.showsSystemExtensionGuide
            width: parent.width
            guide: root.controller.guide
            onOpenSettings: root.openSystemSettings()
            onRetry: root.toggleConnection()
        }

        StatusCardView {
            objectName: "statusCard"
            width: parent.width
            card: root.controller.statusCard
            detail: root.controller.statusDetail
            dotTone: root.controller.statusDotTone
            sinceValue: root.controller.sinceValue
        }

        LeakStatusBadge {
            objectName: "leakBadge"
            width: parent.width
            badge: root.controller.leakBadge
        }

        ServerSummaryRow {
            objectName: "serverRow"
            width: parent.width
            currentLabel: root.column.currentServerLabel
            caption: root.controller.texts.serverCaption
            onTapped: root.showServers()
        }

        SubscriptionCardView {
            objectName: "subscriptionCard"
            width: parent.width
            card: root.controller.subscriptionCard
            form: root.controller.subscriptionForm
            onRetry: root.refreshDashboard()
        }
    }
}
