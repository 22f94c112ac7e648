import QtQuick
import Quorvane.UI.Components

// The notice over the dashboard while it refreshes (with a spinner) or after (with an information
// symbol), showing a FeedbackBanner value.
Rectangle {
    id: root

    property var banner
    property string language: "system"

    implicitHeight: Math.max(16, message.implicitHeight) + 18
    radius: 14
    color: Theme.color.torrelLeft
    border.width: 1
    border.color: Theme.color.lineSoft

    Row {
        x: 12
        width: root.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        QVProgressSpinner {
            objectName: "bannerSpinner"
            visible: !!root.banner && root.banner.isLoading
            anchors.verticalCenter: parent.verticalCenter
            size: 12
            lineWidth: 2
            color: Theme.color.greenDark
            language: root.language
        }
        QVIcon {
            objectName: "bannerInfo"
            visible: !root.banner || !root.banner.isLoading
            anchors.verticalCenter: parent.verticalCenter
            name: "info.circle.fill"
            size: 13
            color: Theme.color.greenDark
        }
        QVText {
            id: message
            objectName: "bannerText"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 26
            wrapMode: Text.Wrap
            text: root.banner ? root.banner.text : ""
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.color.ink
        }
    }
}
