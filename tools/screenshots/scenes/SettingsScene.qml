import QtQuick
import Quorvane.App
import Quorvane.UI
import Quorvane.UI.Components

// The settings card as the root view shows it, on the tab the scene names.
Rectangle {
    id: root

    // The scene's setup writes the language into the application state.
    property string language: "english"
    property string tab: "general"

    color: Theme.color.bg

    QVModal {
        id: modal
        isPresented: true
        modal: Component {
            SettingsCard {
                availableHeight: modal.height
                tab: root.tab
            }
        }
    }
}
