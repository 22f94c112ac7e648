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

    QVModalCard {
        x: 24
        y: 24
        width: root.width - 48
        title: AppState.language === "chinese" ? "设置" : "settings"
        closable: true

        SettingsView {
            width: parent.width
            height: root.height - 150
            tab: root.tab
        }
    }
}
