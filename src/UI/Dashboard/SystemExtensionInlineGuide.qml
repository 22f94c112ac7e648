import QtQuick
import Quorvane.UI.Components

// Shown under the connect button while a connect waits for the tunnel's first approval: where to
// approve it, and a retry. `guide` is a SystemExtensionGuide value.
Rectangle {
    id: root

    property var guide

    signal openSettings
    signal retry

    implicitHeight: column.implicitHeight + 28
    radius: 16
    color: Theme.color.card
    border.width: 1
    border.color: Theme.color.lineSoft

    QVCardShadow {
        z: -1
        cornerRadius: root.radius
    }

    Column {
        id: column
        x: 14
        y: 14
        width: root.width - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 10

            Rectangle {
                width: 26
                height: 26
                radius: 13
                color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.13)

                QVIcon {
                    anchors.centerIn: parent
                    name: "gearshape.2.fill"
                    size: 14
                    color: Theme.color.greenDark
                }
            }
            Column {
                width: parent.width - 36
                spacing: 3

                QVText {
                    objectName: "guideTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.guide ? root.guide.title : ""
                    font.pixelSize: 13
                    font.weight: Font.ExtraBold
                    color: Theme.color.ink
                }
                QVText {
                    objectName: "guideInstruction"
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: root.guide ? root.guide.instruction : ""
                    font.pixelSize: 12
                    color: Theme.color.muted3
                }
            }
        }

        Row {
            id: buttons
            readonly property bool both: !!root.guide && root.guide.showsOpenSettings

            width: parent.width
            spacing: 8

            OutlinePillButtonStyle {
                objectName: "guideOpenSettings"
                visible: buttons.both
                width: (buttons.width - buttons.spacing) / 2
                text: root.guide ? root.guide.openSettingsLabel : ""
                onClicked: root.openSettings()
            }
            GreenPillButtonStyle {
                objectName: "guideRetry"
                width: buttons.both ? (buttons.width - buttons.spacing) / 2 : buttons.width
                text: root.guide ? root.guide.retryLabel : ""
                onClicked: root.retry()
            }
        }
    }
}
