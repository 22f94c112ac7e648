import QtQuick
import QtQuick.Templates as T
import Quorvane.UI.Components

// The referral programme's block of the account tab: the user's own code, progress and share link, and
// a field to redeem a friend's code. It fills the width of the slot it is put in; its height follows its
// content. Its controller is made with it and goes with it.
Column {
    id: root

    // A text-only button: no background, its label in the given colour.
    component PlainButton: T.Button {
        id: plain

        property color tint: Theme.color.green

        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        padding: 0
        font.family: Qt.application.font.family
        font.pixelSize: 12
        font.weight: Font.DemiBold
        opacity: down ? 0.7 : 1
        Accessible.name: text
        KeyActivation.onActivated: plain.clicked()

        contentItem: QVText {
            text: plain.text
            font: plain.font
            color: plain.tint
        }

        QVFocusRing {
            cornerRadius: 4
        }
    }

    readonly property ReferralCardController controller: SupportControllers.referralCard(root)

    width: parent ? parent.width : implicitWidth
    spacing: 18

    QVSection {
        objectName: "inviteSection"
        width: root.width
        title: root.controller.texts.inviteTitle
        subtitle: root.controller.texts.inviteSubtitle

        QVLabeledRow {
            objectName: "referralCodeRow"
            visible: root.controller.hasCode
            label: root.controller.texts.codeLabel
            value: root.controller.code
            monospaced: true
        }
        QVLabeledRow {
            objectName: "referralProgressRow"
            visible: root.controller.hasStatus
            label: root.controller.texts.progressLabel
            value: root.controller.slotsLine
        }
        Item {
            objectName: "referralPayoutRow"
            visible: root.controller.hasStatus && root.controller.payoutLine !== ""
            height: Math.max(payoutMark.height, payoutText.implicitHeight)

            QVIcon {
                id: payoutMark
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark.seal.fill"
                size: 12
                color: Theme.color.green
            }
            QVText {
                id: payoutText
                anchors.left: payoutMark.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.payoutLine
                color: Theme.color.green
                wrapMode: Text.Wrap
                font.pixelSize: 12
                font.weight: Font.Medium
            }
        }
        Item {
            objectName: "referralLinkRow"
            visible: root.controller.shareURL !== ""
            height: Math.max(linkText.implicitHeight, copyButton.implicitHeight)

            QVText {
                id: linkText
                objectName: "referralLink"
                anchors.left: parent.left
                anchors.right: copyButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.shareURL
                color: Theme.color.muted2
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: 11
                font.family: Theme.monospaceFamily
            }
            PlainButton {
                id: copyButton
                objectName: "copyLinkButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.copyLinkLabel
                onClicked: root.controller.copyShareLink()
            }
        }
        QVText {
            objectName: "referralLoadError"
            visible: root.controller.showsLoadError
            text: root.controller.loadError
            color: Theme.color.red
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }
        QVText {
            objectName: "referralLoading"
            visible: root.controller.showsLoading
            text: root.controller.texts.loadingText
            color: Theme.color.muted3
            font.pixelSize: 12
        }
    }

    QVSection {
        objectName: "redeemSection"
        width: root.width
        title: root.controller.texts.redeemTitle
        subtitle: root.controller.texts.redeemSubtitle

        Item {
            height: Math.max(codeField.implicitHeight, redeemButton.implicitHeight)

            QVTextFieldStyle {
                id: codeField
                objectName: "redeemCodeField"
                caption: root.controller.texts.redeemTitle
                anchors.left: parent.left
                anchors.right: redeemButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 0
                leftPadding: 8
                rightPadding: 8
                topPadding: 5
                bottomPadding: 5
                font.pixelSize: 13
                font.family: Theme.monospaceFamily
                opacity: enabled ? 1 : 0.5
                enabled: !root.controller.isRedeeming
                placeholderText: root.controller.texts.codePlaceholder
                text: root.controller.redeemCode
                // The controller upper-cases what was typed and the binding above shows it; the caret
                // stays where the person left it.
                onTextEdited: {
                    const caret = cursorPosition;
                    root.controller.redeemCode = text;
                    cursorPosition = Math.min(caret, length);
                }

                background: Rectangle {
                    radius: 6
                    color: Theme.color.card
                    border.width: 1
                    border.color: Theme.color.line
                }
            }
            PlainButton {
                id: redeemButton
                objectName: "redeemButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                enabled: root.controller.canRedeem
                tint: root.controller.canRedeem ? Theme.color.green : Theme.color.muted3
                text: root.controller.redeemButtonLabel
                onClicked: root.controller.handleRedeem()
            }
        }
        QVText {
            objectName: "redeemMessage"
            visible: root.controller.redeemMessage !== ""
            text: root.controller.redeemMessage
            color: Theme.color.green
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.weight: Font.Medium
        }
        QVText {
            objectName: "redeemError"
            visible: root.controller.redeemError !== ""
            text: root.controller.redeemError
            color: Theme.color.red
            wrapMode: Text.Wrap
            font.pixelSize: 12
        }
    }
}
