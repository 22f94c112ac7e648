import QtQuick
import QtQuick.Templates as T
import Quorvane.UI.Components

// The bug-report sheet: a card over the whole window, above every other card, that only its own buttons
// close (a click beside it does nothing). It fills its parent: the host declares it as the last child of
// the window's root item, holds isPresented and sets it false on closed(). Each presentation starts
// afresh with its own controller, which goes when the card does; a report still being sent then ends
// unseen.
Item {
    id: root

    property bool isPresented: false
    // 0 hidden, 1 shown, between while it slides in or away.
    readonly property alias presence: sheetModal.presence

    signal closed

    anchors.fill: parent
    // Well above the pop-ups and application cards (a QVModal lies at 50).
    z: 100
    // Out of the way of clicks and look-ups while nothing shows (the card's own presence, not the
    // effective visibility, which would follow this one).
    visible: sheetModal.presence > 0

    QVModal {
        id: sheetModal

        isPresented: root.isPresented
        dismissOnScrimTap: false
        modal: Component {
            Rectangle {
                id: card

                readonly property BugReportSheetController sheet: SupportControllers.bugReportSheet(card)

                objectName: "bugReportCard"
                implicitWidth: 460
                implicitHeight: column.implicitHeight + 40
                radius: 20
                color: Theme.color.card

                Component.onCompleted: editor.forceActiveFocus()

                QVCardShadow {
                    z: -1
                    cornerRadius: card.radius
                }

                // While editing Escape presses "cancel" (not while sending); once sent Return presses
                // "done".
                Shortcut {
                    sequence: "Escape"
                    enabled: root.isPresented && cancelButton.visible && cancelButton.enabled
                    onActivated: cancelButton.clicked()
                }
                Shortcut {
                    sequences: ["Return", "Enter"]
                    enabled: root.isPresented && doneButton.visible
                    onActivated: doneButton.clicked()
                }

                Column {
                    id: column
                    x: 20
                    y: 20
                    width: card.width - 40
                    spacing: 16

                    Item {
                        width: parent.width
                        height: Math.max(titleText.implicitHeight, closeButton.height)

                        QVText {
                            id: titleText
                            objectName: "bugReportTitle"
                            anchors.left: parent.left
                            anchors.right: closeButton.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.sheet.texts.title
                            color: Theme.systemColor.label
                            elide: Text.ElideRight
                            font.pixelSize: 18
                            font.weight: Font.Bold
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                        T.Button {
                            id: closeButton
                            objectName: "bugReportClose"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 24
                            height: 24
                            opacity: down ? 0.7 : 1
                            KeyActivation.onActivated: closeButton.clicked()
                            onClicked: root.closed()

                            contentItem: QVIcon {
                                name: "xmark"
                                size: 12
                                color: Theme.color.muted3
                            }

                            QVFocusRing {
                                cornerRadius: 12
                            }
                        }
                    }

                    QVText {
                        objectName: "bugReportPrompt"
                        width: parent.width
                        text: card.sheet.texts.prompt
                        color: Theme.color.muted2
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                    }

                    Rectangle {
                        objectName: "bugReportEditorBox"
                        visible: !card.sheet.sentOK
                        width: parent.width
                        height: 140
                        radius: 12
                        color: Theme.color.bg
                        border.width: 1
                        border.color: Theme.color.line

                        // A hidden editor would keep the keys, Return included. Not when the whole sheet
                        // goes: the focus has gone back where it was before.
                        onVisibleChanged: if (!visible && root.isPresented) card.forceActiveFocus()

                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 1
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            FocusReveal.enabled: true

                            T.TextArea.flickable: T.TextArea {
                                id: editor
                                objectName: "bugReportEditor"
                                padding: 8
                                enabled: !card.sheet.submitting
                                wrapMode: TextEdit.Wrap
                                font.family: Qt.application.font.family
                                font.pixelSize: 13
                                color: enabled ? Theme.systemColor.label : Theme.systemColor.secondaryLabel
                                selectionColor: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.3)
                                selectedTextColor: color
                                text: card.sheet.message
                                textFormat: TextEdit.PlainText
                                onTextChanged: card.sheet.message = text
                            }
                        }
                    }

                    QVText {
                        objectName: "bugReportThanks"
                        visible: card.sheet.sentOK
                        width: parent.width
                        topPadding: 8
                        bottomPadding: 8
                        text: card.sheet.texts.thankYou
                        color: Theme.color.greenDark
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }

                    Item {
                        width: parent.width
                        height: Math.max(infoMark.height, contextText.implicitHeight)

                        QVIcon {
                            id: infoMark
                            anchors.verticalCenter: parent.verticalCenter
                            name: "info.circle"
                            size: 10
                            color: Theme.color.muted4
                        }
                        QVText {
                            id: contextText
                            objectName: "bugReportContext"
                            anchors.left: infoMark.right
                            anchors.leftMargin: 6
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: card.sheet.attachLine
                            color: Theme.color.muted4
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 11
                            font.family: Theme.monospaceFamily
                        }
                    }

                    QVText {
                        objectName: "bugReportError"
                        visible: card.sheet.error !== ""
                        width: parent.width
                        text: card.sheet.error
                        color: Theme.color.red
                        wrapMode: Text.Wrap
                        font.pixelSize: 12
                    }

                    Row {
                        anchors.right: parent.right
                        spacing: 8

                        OutlinePillButtonStyle {
                            id: cancelButton
                            objectName: "bugReportCancel"
                            visible: !card.sheet.sentOK
                            enabled: !card.sheet.submitting
                            text: card.sheet.texts.cancel
                            onClicked: root.closed()
                        }
                        GreenPillButtonStyle {
                            objectName: "bugReportSend"
                            visible: !card.sheet.sentOK
                            enabled: card.sheet.canSend
                            text: card.sheet.sendLabel
                            onClicked: card.sheet.submit()
                        }
                        OutlinePillButtonStyle {
                            id: doneButton
                            objectName: "bugReportDone"
                            visible: card.sheet.sentOK
                            text: card.sheet.texts.done
                            onClicked: root.closed()
                        }
                    }
                }
            }
        }
    }
}
