import QtQuick

// Stands in for the screen its owner builds; the dashboard's pop-up frame gives it a title and a close.
Item {
    implicitWidth: 480
    implicitHeight: 320
}
