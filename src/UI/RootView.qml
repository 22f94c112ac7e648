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
    // fading in, and goes back down while fading out.
    component ScreenSlot: Loader {
        property bool shown
        property real presence: shown ? 1 : 0

        width: parent.width
        height: parent.height
        y: (1 - presence) * height
        opacity: presence
        active: shown || presence > 0

        Behavior on presence {
            enabled: !Motion.instant
            NumberAnimation {
                duration: Motion.easeInOut(250).duration
                easing: Motion.easeInOut(250).easing
            }
        }
    }

    function t(english, chinese) {
        return Localized.text(AppState.language, english, chinese);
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
        sourceComponent: Component {
            LoginView {}
        }
    }

    ScreenSlot {
        objectName: "dashboardSlot"
        shown: AppState.isLoggedIn
        sourceComponent: Component {
            DashboardView {
                objectName: "dashboardView"
            }
        }
    }

    QVModal {
        id: settingsModal
        objectName: "settingsModal"
        isPresented: controller.showsSettings
        onDismissed: controller.closeSettings()
        modal: Component {
            SettingsCard {
                availableHeight: settingsModal.height
                onClose: controller.closeSettings()
                onBugReportRequested: root.showsBugReport = true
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

    // Last, so that it lies above the settings card and every other pop-up.
    BugReportSheet {
        objectName: "bugReportSheet"
        isPresented: root.showsBugReport
        onClosed: root.showsBugReport = false
    }
}
