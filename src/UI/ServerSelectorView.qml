import QtQuick

// Stands in for the server selector its owner builds. chromed: draws its own card and title;
// showsDone: its footer offers "done", which emits done().
Item {
    property bool chromed: true
    property bool showsDone: false

    signal done

    implicitWidth: 480
    implicitHeight: 380
}
