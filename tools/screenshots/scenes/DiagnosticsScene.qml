import QtQuick
import Quorvane.App
import Quorvane.UI
import Quorvane.UI.Components

// The diagnostics pop-up's card as the dashboard shows it.
Rectangle {
    id: root

    // The scene's setup writes the language into the application state.
    property string language: "english"

    color: Theme.color.bg

    QVModalCard {
        x: 24
        y: 24
        width: root.width - 48
        title: AppState.language === "chinese" ? "诊断" : "diagnostics"
        closable: true

        DiagnosticsView {
            width: parent.width
            height: root.height - 150
        }
    }
}
