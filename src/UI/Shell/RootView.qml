import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// The window's content: the sign-in screen or the dashboard, with the application's pop-ups over either.
// A later pop-up lies above an earlier one.
Item {
    id: root

    // The window is on screen with this view in it: the start-up work runs at each appearance.
    readonly property bool appeared: Window.window !== null && Window.window.visible

    // One of the two screens, made afresh each time it comes: it slides up from the bottom edge while
    // fading in, and goes back down while fading out. Screens are named by file, so that neither is
    // loaded before it first shows (the sign-in screen's first frame does not wait for the dashboard).
    component ScreenSlot: Loader {
        property bool shown
        property url screen
        property real presence: shown ? 1 : 0

        width: parent.width
        height: parent.height
        y: (1 - presence) * height
        opacity: presence
        active: shown || presence > 0
        source: active ? screen : ""

        Behavior on presence {
            enabled: !Motion.instant
            NumberAnimation {
                duration: Motion.easeInOut(250).duration
                easing: Motion.easeInOut(250).easing
            }
        }
    }

    // The bug-report sheet, asked for by the settings screen, shows above every other card.
    property bool showsBugReport: false

    objectName: "rootView"
    onAppearedChanged: if (appeared) controller.startUp()
    Component.onCompleted: if (appeared) controller.startUp()

    RootViewController {
        id: controller
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color.bg
    }

    ScreenSlot {
        objectName: "loginSlot"
        shown: !AppState.isLoggedIn
        screen: "LoginView.qml"
    }

    ScreenSlot {
        objectName: "dashboardSlot"
        shown: AppState.isLoggedIn
        screen: "DashboardView.qml"
    }

    QVModal {
        id: settingsModal
        objectName: "settingsModal"
        isPresented: controller.showsSettings
        onDismissed: controller.closeSettings()
        // By file, loaded when the card first opens.
        modal: Component {
            Loader {
                id: settingsCardLoader
                source: "SettingsCard.qml"

                Binding {
                    target: settingsCardLoader.item
                    property: "availableHeight"
                    value: settingsModal.height
                    when: settingsCardLoader.item !== null
                }
                Connections {
                    target: settingsCardLoader.item
                    function onClose() {
                        controller.closeSettings()
                    }
                    function onBugReportRequested() {
                        root.showsBugReport = true
                    }
                }
            }
        }
    }

    QVModal {
        objectName: "onboardingModal"
        isPresented: controller.showsOnboarding
        dismissOnScrimTap: false
        modal: Component {
            FirstRunOnboardingCard {}
        }
    }

    QVModal {
        objectName: "approvalModal"
        isPresented: controller.showSystemExtensionApproval
        dismissOnScrimTap: false
        modal: Component {
            SystemExtensionApprovalCard {
                onClose: controller.closeSystemExtensionApproval()
                onRetry: controller.retrySystemExtensionApproval()
            }
        }
    }

    QVModal {
        objectName: "quitModal"
        isPresented: AppState.pendingTerminationConfirmation
        dismissOnScrimTap: false
        modal: Component {
            QuitConfirmationCard {}
        }
    }

    QVModal {
        objectName: "upgradeModal"
        isPresented: AppState.clientUpgradeRequired
        dismissOnScrimTap: false
        modal: Component {
            UpgradeRequiredCard {
                language: AppState.language
            }
        }
    }

    QVModal {
        objectName: "storageModal"
        isPresented: AppState.sessionStorageErrorMessage !== ""
        onDismissed: AppState.dismissStorageWarning()
        modal: Component {
            StorageWarningCard {
                language: AppState.language
                message: AppState.sessionStorageErrorMessage
                onClose: AppState.dismissStorageWarning()
            }
        }
    }

    // Last, so that it lies above the settings card and every other pop-up. Loaded by file when first
    // asked for, and kept, so that it can slide away.
    Loader {
        id: bugReportLoader
        objectName: "bugReportSheet"
        anchors.fill: parent
        z: 100
        // Out of the way of look-ups while the sheet does not show, as the sheet itself is.
        visible: item !== null && item.presence > 0
        active: false
        source: active ? "BugReportSheet.qml" : ""

        Binding {
            target: bugReportLoader.item
            property: "isPresented"
            value: root.showsBugReport
            when: bugReportLoader.item !== null
        }
        Connections {
            target: bugReportLoader.item
            function onClosed() {
                root.showsBugReport = false
            }
        }
    }
    onShowsBugReportChanged: if (showsBugReport) bugReportLoader.active = true
}
