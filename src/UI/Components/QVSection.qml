import QtQuick
import Quorvane.UI.Components

// A grouped settings section: optional caption, a white card holding the rows with hairlines between
// them, and an optional footnote. A row whose visible is false takes no room and no hairline; the
// last visible row never has one.
Column {
    id: root

    // undefined: no caption; an empty text still takes its place.
    property var title
    property string subtitle
    default property list<Item> rows

    readonly property int lastVisibleIndex: {
        let last = -1;
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].visible)
                last = i;
        }
        return last;
    }

    spacing: 8

    QVText {
        objectName: "sectionTitle"
        visible: root.title !== undefined && root.title !== null
        leftPadding: 4
        rightPadding: 4
        text: root.title === undefined || root.title === null ? "" : root.title
        color: Theme.color.muted3
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Rectangle {
        id: card
        width: root.width
        height: rowColumn.height + 8
        radius: 20
        color: Theme.color.card

        QVCardShadow {
            z: -1
            cornerRadius: card.radius
        }

        Column {
            id: rowColumn
            x: 16
            y: 4
            width: parent.width - 32

            Repeater {
                model: root.rows.length

                Column {
                    id: slot

                    required property int index
                    readonly property Item row: root.rows[index]
                    readonly property bool shown: row ? row.visible : false

                    width: rowColumn.width

                    Item {
                        id: holder
                        width: parent.width
                        height: slot.shown ? slot.row.height + 24 : 0

                        Component.onCompleted: {
                            slot.row.parent = holder;
                            slot.row.y = 12;
                            slot.row.width = Qt.binding(() => holder.width);
                        }
                    }
                    Rectangle {
                        objectName: "sectionHairline"
                        visible: slot.shown && slot.index < root.lastVisibleIndex
                        width: parent.width
                        height: 1
                        color: Theme.color.lineSoft
                    }
                }
            }
        }
    }

    QVText {
        objectName: "sectionFootnote"
        visible: root.subtitle !== ""
        width: root.width
        leftPadding: 4
        rightPadding: 4
        text: root.subtitle
        color: Theme.color.muted3
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
