import QtQuick
import Quorvane.App
import Quorvane.UI
import Quorvane.UI.Components

// The server selector as the dashboard shows it: plain content with done in the "servers" pop-up card.
Rectangle {
    property string language: "english"

    color: Theme.color.bg

    QVModal {
        isPresented: true
        modal: QVModalCard {
            title: AppState.t("servers", "服务器")
            closable: true

            ServerSelectorView {
                objectName: "selector"
                showsDone: true
            }
        }
    }
}
