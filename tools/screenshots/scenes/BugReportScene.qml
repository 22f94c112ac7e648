import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// The bug-report sheet over a window.
Rectangle {
    id: root

    property string language: "english"

    color: Theme.color.bg

    QVText {
        x: 24
        y: 24
        text: root.language === "chinese" ? "设置" : "settings"
        font.pixelSize: 28
        font.weight: Font.ExtraBold
        color: Theme.color.ink
    }

    BugReportSheet {
        isPresented: true
    }
}
