import QtQuick
import Quorvane.UI

// The sign-in screen as the window shows it while nobody is signed in.
Item {
    property string language: "english"

    LoginView {
        anchors.fill: parent
    }
}
