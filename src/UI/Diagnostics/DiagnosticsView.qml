import QtQuick
import QtQuick.Controls.Basic
import Quorvane.UI.Components

// The facts of the diagnostics report as grouped rows, a note on redaction, and copy and export of the
// report. Content only: the dashboard's pop-up gives the title and the close button.
Item {
    id: root

    implicitWidth: 480
    implicitHeight: 320

    DiagnosticsViewController {
        id: diagnostics
    }

    // Reaches into the card's padding, so the sections' shadows are not cut off at their sides.
    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.leftMargin: -16
        anchors.right: parent.right
        anchors.rightMargin: -16
        anchors.top: parent.top
        anchors.bottom: note.top
        anchors.bottomMargin: 16
        contentWidth: width
        contentHeight: sections.height
        boundsBehavior: Flickable.StopAtBounds
        FocusReveal.enabled: true
        clip: true
        ScrollBar.vertical: QVScrollIndicator {}

        Column {
            id: sections
            x: 16
            width: scroller.width - 32
            topPadding: 4
            bottomPadding: 4
            spacing: 14

            Repeater {
                model: diagnostics.sectionList

                QVSection {
                    id: section

                    required property var modelData

                    objectName: "diagnosticsSection"
                    width: sections.width
                    title: modelData.title

                    LabeledValueRow {
                        rows: section.modelData.rows
                        index: 0
                    }
                    LabeledValueRow {
                        rows: section.modelData.rows
                        index: 1
                    }
                    LabeledValueRow {
                        rows: section.modelData.rows
                        index: 2
                    }
                    LabeledValueRow {
                        rows: section.modelData.rows
                        index: 3
                    }
                    LabeledValueRow {
                        rows: section.modelData.rows
                        index: 4
                    }
                }
            }
        }
    }

    QVText {
        id: note
        objectName: "redactionNote"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 16
        text: diagnostics.note
        color: Theme.color.muted3
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: exportMessage.visible ? exportMessage.top : parent.bottom
        anchors.bottomMargin: exportMessage.visible ? 16 : 0
        spacing: 8

        OutlinePillButtonStyle {
            objectName: "copyReportButton"
            text: diagnostics.copied ? diagnostics.texts.copied : diagnostics.texts.copyReport
            onClicked: diagnostics.copyReport()
        }
        GreenPillButtonStyle {
            objectName: "exportButton"
            text: diagnostics.texts.exportReport
            onClicked: diagnostics.exportReport()
        }
    }

    QVText {
        id: exportMessage
        objectName: "exportMessage"
        visible: diagnostics.exportMessage !== ""
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: diagnostics.exportMessage
        horizontalAlignment: Text.AlignRight
        color: Theme.color.muted2
        font.pixelSize: 11
        wrapMode: Text.Wrap
    }
}
