import QtQuick
import QtQuick.Controls.Basic
import Quorvane.App
import Quorvane.UI
import Quorvane.UI.Components

// The signed-in screen: the rail, the scrolling main column and the dashboard's pop-ups. Which of the
// logs, diagnostics and servers pop-ups is open lives in the application state; the sign-out card is
// this view's own. Made afresh at each sign-in.
Rectangle {
    id: root

    property bool showSignOutConfirmation: false

    objectName: "dashboardView"

    function perform(command) {
        switch (command) {
        case "servers":
        case "settings":
        case "diagnostics":
        case "logs":
            AppState.activeDashboardModal = command;
            break;
        case "refresh":
            AppState.startDashboardRefresh();
            break;
        case "signOut":
            root.showSignOutConfirmation = true;
            break;
        }
    }

    anchors.fill: parent
    color: Theme.color.bg

    WindowPresence {
        id: presence
        window: root.Window.window
    }

    DashboardController {
        id: controller
        shown: presence.onScreen
    }

    // The rail's place in the row is its collapsed width: widened under the pointer it is drawn over the
    // column's margin, so the column is neither squeezed nor moved.
    Item {
        id: railSlot
        x: 12
        width: rail.collapsedWidth
    }

    QVSidebar {
        id: rail
        objectName: "dashboardSidebar"
        z: 1
        x: 12
        y: 12
        height: root.height - 24
        collapsedWidth: 56
        expandedWidth: 196
        items: controller.sidebarEntries.map(entry => Object.assign({
            action: () => root.perform(entry.command)
        }, entry))
    }

    Flickable {
        id: scroller
        objectName: "dashboardScroll"
        anchors.left: railSlot.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: mainContent.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        FocusReveal.enabled: true
        clip: true
        ScrollBar.vertical: QVScrollIndicator {}

        DashboardMainContent {
            id: mainContent
            objectName: "dashboardMainContent"
            width: scroller.width
            height: implicitHeight
            controller: controller
            language: AppState.language
            onToggleConnection: AppState.startToggleConnection()
            onShowServers: AppState.activeDashboardModal = "servers"
            onOpenSystemSettings: AppState.openSystemExtensionSettings()
            onRefreshDashboard: AppState.startDashboardRefresh()
        }
    }

    // One pop-up per case of the application state; closing clears only its own case.
    component DashboardPopup: QVModal {
        id: popup

        property string name
        property string title
        property real minimumHeight
        // A scrolling content takes the pop-up's whole height; a fixed one its own, never less than the
        // minimum.
        property bool fillsHeight: true
        property Component content

        objectName: name + "Popup"
        isPresented: AppState.activeDashboardModal === name
        onDismissed: AppState.clearDashboardModal(name)
        modal: Component {
            QVModalCard {
                id: card
                objectName: popup.name + "PopupCard"
                title: popup.title
                closable: true
                language: AppState.language
                onClose: AppState.clearDashboardModal(popup.name)

                Loader {
                    width: parent.width
                    height: Math.max(popup.minimumHeight, popup.fillsHeight ? popup.height - card.chromeHeight : implicitHeight)
                    sourceComponent: popup.content
                }
            }
        }
    }

    DashboardPopup {
        name: "logs"
        title: controller.texts.logsTitle
        minimumHeight: 320
        content: LogsView {}
    }
    DashboardPopup {
        name: "diagnostics"
        title: controller.texts.diagnosticsTitle
        minimumHeight: 320
        content: DiagnosticsView {}
    }
    DashboardPopup {
        name: "servers"
        title: controller.texts.serversTitle
        minimumHeight: 380
        fillsHeight: false
        content: ServerSelectorView {
            chromed: false
            showsDone: true
            onDone: AppState.clearDashboardModal("servers")
        }
    }
    QVModal {
        objectName: "signOutPopup"
        isPresented: root.showSignOutConfirmation
        dismissOnScrimTap: false
        modal: Component {
            SignOutConfirmationCard {
                objectName: "signOutCard"
                language: AppState.language
                title: controller.texts.signOutTitle
                message: controller.texts.signOutMessage
                cancelText: controller.texts.signOutCancel
                confirmText: controller.texts.signOutConfirm
                onCancel: root.showSignOutConfirmation = false
                onConfirm: {
                    root.showSignOutConfirmation = false;
                    AppState.startLogout();
                }
            }
        }
    }

    Component.onCompleted: AppState.startDashboardLoad()
}
