import QtQuick
import Quorvane.UI.Components

// The card under the connect button: the state's name beside its dot, then the connected rows, the
// failure or the step's hint. It shows a StatusCard value; the "since" row's value ticks on its own.
Rectangle {
    id: root

    // A StatusCard value, with its detail ("none", "connectedRows", "error", "hint") and dot tone
    // ("green", "red", "muted4") as keys.
    property var card
    property string detail: "none"
    property string dotTone: "muted4"
    property string sinceValue
    // Read once per card; the rows below are keyed by position, so a new reading (each second while
    // traffic flows) updates their texts instead of making them again.
    readonly property var rows: detail === "connectedRows" && card ? card.rows : []

    readonly property color dotColor: {
        const base = dotTone === "red" ? Theme.color.red : dotTone === "green" ? Theme.color.green : Theme.color.muted4;
        return Qt.rgba(base.r, base.g, base.b, root.card ? root.card.dotOpacity : 1);
    }

    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: Theme.color.card

    QVCardShadow {
        z: -1
        cornerRadius: root.radius
    }

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Item {
            width: parent.width
            height: headerText.implicitHeight

            QVText {
                id: headerText
                objectName: "statusHeader"
                text: root.card ? root.card.header : ""
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                color: Theme.color.muted3
            }
            Item {
                objectName: "statusDot"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8

                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    color: root.dotColor
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 4
                    scale: 2
                    color: "transparent"
                    border.width: 4
                    border.color: Qt.rgba(root.dotColor.r, root.dotColor.g, root.dotColor.b, root.dotColor.a * 0.25)
                }
            }
        }

        QVText {
            objectName: "statusTitle"
            width: parent.width
            text: root.card ? root.card.title : ""
            font.pixelSize: 28
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.7
            color: Theme.color.ink
            elide: Text.ElideRight
        }

        QVText {
            objectName: "statusMessage"
            visible: root.detail === "error" || root.detail === "hint"
            width: parent.width
            wrapMode: Text.Wrap
            text: root.card ? root.card.message : ""
            font.pixelSize: 13
            color: root.detail === "error" ? Theme.color.red : Theme.color.muted
        }

        QVDivider {
            visible: root.detail === "connectedRows"
            width: parent.width
        }

        Repeater {
            model: root.rows.length

            StatusCardRow {
                required property int index

                objectName: "statusRow"
                width: column.width
                label: index < root.rows.length ? root.rows[index].label : ""
                value: index < root.rows.length ? root.rows[index].value : ""
            }
        }

        StatusCardRow {
            objectName: "statusSinceRow"
            visible: root.detail === "connectedRows" && !!root.card && root.card.showsSince
            width: parent.width
            label: root.card ? root.card.since.label : ""
            value: root.sinceValue
        }
    }

    component StatusCardRow: Item {
        property string label
        property string value

        height: Math.max(labelText.implicitHeight, valueText.implicitHeight)

        QVText {
            id: labelText
            objectName: "statusRowLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            font.pixelSize: 12
            color: Theme.color.muted2
        }
        QVText {
            id: valueText
            objectName: "statusRowValue"
            anchors.right: parent.right
            width: Math.min(implicitWidth, Math.max(0, parent.width - labelText.implicitWidth - 12))
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
            text: parent.value
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.color.ink
        }
    }
}
