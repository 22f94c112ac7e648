import QtQuick
import Quorvane.UI

// The dashboard over the application state the scene's setup prepared; made only once it is ready,
// so that its first look is the prepared one.
Item {
    id: root

    property string language: "english"
    property bool ready: false

    Loader {
        anchors.fill: parent
        active: root.ready
        sourceComponent: DashboardView {
            objectName: "dashboardView"
        }
    }
}
