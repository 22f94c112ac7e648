import QtQuick
import QtQuick.Controls.Basic
import Quorvane.UI.Components

// The application's log as it grows, oldest first and newest at the bottom, following new lines; copy
// and clear below it. Content only: the dashboard's pop-up gives the title and the close button.
Item {
    id: root

    readonly property bool isEmpty: logs.model.count === 0

    implicitWidth: 480
    implicitHeight: 320

    LogsViewController {
        id: logs
        onScrollToNewest: animated => list.showNewest(animated)
    }

    Rectangle {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bar.top
        anchors.bottomMargin: 12
        radius: 20
        color: Theme.color.bg
        clip: true

        ListView {
            id: list
            objectName: "logList"

            // Brings the newest row to the bottom edge: a short ease-out, or at once within a burst.
            function showNewest(animated) {
                scroll.stop();
                const from = contentY;
                positionViewAtEnd();
                const to = contentY;
                if (!animated || Motion.instant || from === to)
                    return;
                contentY = from;
                scroll.to = to;
                scroll.start();
            }

            anchors.fill: parent
            topMargin: 16
            bottomMargin: 16
            leftMargin: 16
            rightMargin: 16
            spacing: 4
            boundsBehavior: Flickable.StopAtBounds
            FocusReveal.enabled: true
            model: logs.model
            ScrollBar.vertical: QVScrollIndicator {}

            NumberAnimation {
                id: scroll
                target: list
                property: "contentY"
                duration: Motion.easeOut(150).duration
                easing: Motion.easeOut(150).easing
            }

            delegate: Item {
                id: row

                required property string time
                required property string level
                required property string source
                required property string message
                required property color levelColor

                objectName: "logRow"
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                height: Math.max(timeText.height, badge.height, sourceText.height, messageText.height)

                QVText {
                    id: timeText
                    text: row.time
                    color: Theme.color.muted3
                    font.family: Theme.monospaceFamily
                    font.pixelSize: 11
                }
                Rectangle {
                    id: badge
                    objectName: "levelBadge"
                    anchors.left: timeText.right
                    anchors.leftMargin: 8
                    width: badgeText.implicitWidth + 10
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Qt.rgba(row.levelColor.r, row.levelColor.g, row.levelColor.b, 0.16)

                    QVText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: row.level.toUpperCase()
                        color: row.levelColor
                        font.family: Theme.monospaceFamily
                        font.pixelSize: 10
                        font.weight: Font.Black
                    }
                }
                QVText {
                    id: sourceText
                    anchors.left: badge.right
                    anchors.leftMargin: 8
                    text: row.source
                    color: Theme.color.muted2
                    font.family: Theme.monospaceFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
                TextEdit {
                    id: messageText
                    objectName: "logMessage"
                    anchors.left: sourceText.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    text: row.message
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    color: Theme.color.ink
                    selectionColor: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.3)
                    selectedTextColor: Theme.color.ink
                    font.family: Theme.monospaceFamily
                    font.pixelSize: 12
                }
            }
        }

        QVText {
            objectName: "emptyLogText"
            visible: root.isEmpty
            x: 16
            y: 16 + 12
            width: parent.width - 32
            text: logs.texts.empty
            color: Theme.color.muted3
            font.pixelSize: 12
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.max(note.height, buttons.height)

        QVText {
            id: note
            objectName: "redactionNote"
            anchors.left: parent.left
            anchors.right: buttons.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: logs.texts.redactionNote
            color: Theme.color.muted3
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            OutlinePillButtonStyle {
                objectName: "copyButton"
                text: logs.copied ? logs.texts.copied : logs.texts.copy
                enabled: !root.isEmpty
                onClicked: logs.copy()
            }
            OutlinePillButtonStyle {
                objectName: "clearButton"
                text: logs.texts.clear
                enabled: !root.isEmpty
                onClicked: logs.clear()
            }
        }
    }
}
