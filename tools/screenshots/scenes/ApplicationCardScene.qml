import QtQuick
import Quorvane.App
import Quorvane.UI
import Quorvane.UI.Components

// One of the application's cards over the dashboard, as the root view lays it.
Item {
    id: root

    property string language: "english"
    // "onboarding", "approval", "quit", "upgrade" or "storage".
    property string card
    property string storageMessage

    DashboardView {}

    QVModal {
        isPresented: root.card !== ""
        modal: {
            switch (root.card) {
            case "onboarding":
                return onboarding;
            case "approval":
                return approval;
            case "quit":
                return quit;
            case "upgrade":
                return upgrade;
            default:
                return storage;
            }
        }
    }

    Component {
        id: onboarding
        FirstRunOnboardingCard {}
    }
    Component {
        id: approval
        SystemExtensionApprovalCard {}
    }
    Component {
        id: quit
        QuitConfirmationCard {}
    }
    Component {
        id: upgrade
        UpgradeRequiredCard {
            language: AppState.language
        }
    }
    Component {
        id: storage
        StorageWarningCard {
            language: AppState.language
            message: root.storageMessage
        }
    }
}
