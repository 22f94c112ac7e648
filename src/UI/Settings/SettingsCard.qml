import QtQuick
import Quorvane.App
import Quorvane.UI.Components

// The settings pop-up's card: the settings fill the height the pop-up has, never less than 380.
QVModalCard {
    id: root

    // The pop-up's height (its QVModal's): the card takes all of it.
    property real availableHeight: 560
    property alias tab: settingsView.tab

    signal bugReportRequested

    objectName: "settingsCard"
    title: settingsView.texts.title
    closable: true
    language: AppState.language

    SettingsView {
        id: settingsView
        objectName: "settingsView"
        width: parent.width
        height: Math.max(380, root.availableHeight - root.chromeHeight)
        onShowBugReportChanged: {
            if (showBugReport) {
                root.bugReportRequested();
                showBugReport = false;
            }
        }
        onCloseRequested: root.close()
    }
}
