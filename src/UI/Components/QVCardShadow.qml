import QtQuick
import Quorvane.UI.Components

// The card shadow pair: the wide soft shadow around, the tight edge shadow directly under the content.
// Place it in a card with z: -1 and the card's corner radius.
Item {
    id: root

    property real cornerRadius: 0

    anchors.fill: parent

    QVShadow {
        shadowColor: Theme.shadow.card.color
        blurRadius: Theme.shadow.card.radius
        offsetX: Theme.shadow.card.x
        offsetY: Theme.shadow.card.y
        cornerRadius: root.cornerRadius
    }
    QVShadow {
        shadowColor: Theme.shadow.cardEdge.color
        blurRadius: Theme.shadow.cardEdge.radius
        offsetX: Theme.shadow.cardEdge.x
        offsetY: Theme.shadow.cardEdge.y
        cornerRadius: root.cornerRadius
    }
}
