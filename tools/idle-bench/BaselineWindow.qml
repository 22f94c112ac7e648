import QtQuick

// The yardstick: the least a Qt Quick window can do while showing something alive.
Window {
    width: 480
    height: 320
    visible: true
    title: "idle-bench baseline"

    Text {
        id: clock
        anchors.centerIn: parent
        font.pixelSize: 24
        text: new Date().toLocaleTimeString()
    }
    Timer {
        interval: 1000
        repeat: true
        running: true
        onTriggered: clock.text = new Date().toLocaleTimeString()
    }
}
