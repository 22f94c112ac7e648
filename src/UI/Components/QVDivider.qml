import QtQuick
import Quorvane.UI.Components

// A stand-alone hairline across the width it is given.
Rectangle {
    implicitWidth: parent ? parent.width : 0
    implicitHeight: 1
    height: 1
    color: Theme.color.lineSoft
}
