import QtQuick
import Quorvane.UI.Components

// The plan card at the foot of the dashboard: the plan with its usage, expiry and devices; a failure
// with a retry; or a loading line before the first load was tried.
Rectangle {
    id: root

    // A SubscriptionCard value and its form ("contentCard", "failedLoadCard", "emptyCard").
    property var card
    property string form: "emptyCard"

    signal retry

    implicitHeight: (form === "contentCard" ? content.implicitHeight : form === "failedLoadCard"
                     ? failure.implicitHeight : loading.implicitHeight) + 40
    radius: 20
    color: Theme.color.card

    QVCardShadow {
        z: -1
        cornerRadius: root.radius
    }

    component Caption: QVText {
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
        color: Theme.color.muted3
    }

    component FactRow: Item {
        property string label
        property string value

        width: parent.width
        height: Math.max(factLabel.implicitHeight, factValue.implicitHeight)

        QVText {
            id: factLabel
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            font.pixelSize: 12
            color: Theme.color.muted2
        }
        QVText {
            id: factValue
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: parent.value
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.color.ink
        }
    }

    Column {
        id: content
        objectName: "subscriptionContent"
        visible: root.form === "contentCard"
        x: 20
        y: 20
        width: root.width - 40
        spacing: 14

        Item {
            width: parent.width
            height: Math.max(planText.implicitHeight, pill.height)

            QVText {
                id: planText
                objectName: "subscriptionPlan"
                anchors.left: parent.left
                anchors.right: pill.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.card ? root.card.planName : ""
                elide: Text.ElideRight
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.color.ink
            }
            Rectangle {
                id: pill
                readonly property color tone: root.card && root.card.isActive ? Theme.color.green : Theme.color.red

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.implicitWidth + 16
                height: pillText.implicitHeight + 6
                radius: height / 2
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)

                QVText {
                    id: pillText
                    objectName: "subscriptionStatus"
                    anchors.centerIn: parent
                    text: root.card ? root.card.statusText : ""
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: root.card && root.card.isActive ? Theme.color.greenDark : Theme.color.red
                }
            }
        }

        Column {
            width: parent.width
            spacing: 6

            FactRow {
                objectName: "subscriptionUsage"
                label: root.card ? root.card.usageLabel : ""
                value: root.card ? root.card.usageText : ""
            }
            Item {
                objectName: "subscriptionBar"
                width: parent.width
                height: 6

                Rectangle {
                    anchors.fill: parent
                    radius: 3
                    color: Theme.color.lineSoft
                }
                Rectangle {
                    objectName: "subscriptionBarFill"
                    width: Math.max(6, parent.width * (root.card ? root.card.progress : 0))
                    height: 6
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.color.green }
                        GradientStop { position: 1; color: Theme.color.greenDark }
                    }
                }
            }
            QVText {
                objectName: "subscriptionRemaining"
                text: root.card ? root.card.remainingText : ""
                font.pixelSize: 11
                color: Theme.color.muted3
            }
        }

        QVDivider {
            width: parent.width
        }
        FactRow {
            objectName: "subscriptionExpires"
            label: root.card ? root.card.expiresLabel : ""
            value: root.card ? root.card.expiresText : ""
        }
        FactRow {
            objectName: "subscriptionDevices"
            label: root.card ? root.card.devicesLabel : ""
            value: root.card ? root.card.devicesText : ""
        }
    }

    Column {
        id: failure
        objectName: "subscriptionFailure"
        visible: root.form === "failedLoadCard"
        x: 20
        y: 20
        width: root.width - 40
        spacing: 10

        Caption {
            text: root.card ? root.card.caption : ""
        }
        QVText {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.card ? root.card.title : ""
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.color.ink
        }
        QVText {
            width: parent.width
            wrapMode: Text.Wrap
            text: root.card ? root.card.message : ""
            font.pixelSize: 12
            color: Theme.color.muted3
        }
        OutlinePillButtonStyle {
            objectName: "subscriptionRetry"
            visible: !!root.card && root.card.showsRetry
            width: parent.width
            text: root.card ? root.card.retryLabel : ""
            onClicked: root.retry()
        }
    }

    Column {
        id: loading
        objectName: "subscriptionLoading"
        visible: root.form === "emptyCard"
        x: 20
        y: 20
        width: root.width - 40
        spacing: 8

        Caption {
            text: root.card ? root.card.caption : ""
        }
        QVText {
            text: root.card ? root.card.title : ""
            font.pixelSize: 14
            color: Theme.color.muted
        }
    }
}
