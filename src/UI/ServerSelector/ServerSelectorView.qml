import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quorvane.App
import Quorvane.UI.Components

// Where the next connection goes: "auto" or one server of the service's list, ranked so that reachable
// and fast servers come first. A choice only stores the preferred server; nothing here reconnects. The
// rows, notices and refresh come from ServerSelectorSource, made afresh each time the view is shown.
Item {
    id: root

    // True: the selector draws its own card and title; false: plain content for its owner's card.
    property bool chromed: false
    // Whether the footer offers a "done" button, which emits done().
    property bool showsDone: false

    signal done

    readonly property ServerSelectorController controller: source.controller
    readonly property real padding: chromed ? 20 : 0

    width: parent ? parent.width : implicitWidth
    implicitWidth: 480
    implicitHeight: stack.implicitHeight + 2 * padding

    ServerSelectorSource {
        id: source
        controller.hasDone: root.showsDone
    }

    Rectangle {
        objectName: "serverSelectorCard"
        anchors.fill: parent
        visible: root.chromed
        radius: 20
        color: Theme.color.card

        QVCardShadow {
            z: -1
            cornerRadius: 20
        }
    }

    // Centred in a frame taller than it needs.
    Column {
        id: stack
        x: root.padding
        y: Math.max(root.padding, (root.height - implicitHeight) / 2)
        width: root.width - 2 * root.padding
        spacing: 14

        Item {
            objectName: "serverSelectorHeader"
            width: parent.width
            height: Math.max(refreshButton.height, root.chromed ? title.implicitHeight : 0)

            QVText {
                id: title
                objectName: "serverSelectorTitle"
                visible: root.chromed
                anchors.verticalCenter: parent.verticalCenter
                text: root.controller.title
                color: Theme.color.muted3
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Rectangle {
                id: refreshButton
                objectName: "serverSelectorRefresh"
                // Off while a refresh runs, so a second press does nothing.
                enabled: !root.controller.isRefreshing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                radius: 11
                color: Theme.color.torrelLeft
                Accessible.role: Accessible.Button
                Accessible.name: root.controller.refreshText
                Accessible.onPressAction: root.controller.refresh()
                activeFocusOnTab: enabled
                KeyActivation.onActivated: root.controller.refresh()

                QVFocusRing {
                    cornerRadius: 11
                }

                QVProgressSpinner {
                    objectName: "serverSelectorSpinner"
                    visible: root.controller.isRefreshing
                    anchors.centerIn: parent
                    size: 10
                    lineWidth: 2
                    color: Theme.color.muted2
                    language: AppState.language
                }
                QVIcon {
                    visible: !root.controller.isRefreshing
                    anchors.centerIn: parent
                    name: "arrow.clockwise"
                    size: 11
                    color: Theme.color.muted2
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.controller.refresh()
                }
            }
        }

        QVText {
            objectName: "serverSelectorEmpty"
            visible: source.model.count === 0
            width: parent.width
            topPadding: 8
            bottomPadding: 8
            wrapMode: Text.Wrap
            text: root.controller.emptyText
            color: Theme.color.muted
            font.pixelSize: 13
        }

        ListView {
            id: list
            objectName: "serverSelectorList"
            visible: count > 0
            width: parent.width
            height: Math.min(contentHeight, 360)
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            FocusReveal.enabled: true
            model: source.model
            ScrollBar.vertical: QVScrollIndicator {
                id: listIndicator
            }

            // Tab and Shift+Tab follow the rows' order. The list makes and drops rows as it scrolls and
            // moves them when the ranking changes, so the order of its items, which the focus chain
            // follows, is not the rows' order.
            function tabFrom(index, forward) {
                const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason;
                const next = index + (forward ? 1 : -1);
                if (next >= 0 && next < list.count) {
                    list.positionViewAtIndex(next, ListView.Contain);
                    list.itemAtIndex(next).forceActiveFocus(reason);
                    return;
                }
                // Past either end: on to the first control outside the list that way.
                const from = list.itemAtIndex(index);
                let after = from.nextItemInFocusChain(forward);
                while (after && after !== from && list.holds(after))
                    after = after.nextItemInFocusChain(forward);
                if (after && after !== from)
                    after.forceActiveFocus(reason);
            }
            function holds(item) {
                for (let at = item; at; at = at.parent) {
                    if (at === list.contentItem)
                        return true;
                }
                return false;
            }

            delegate: ServerRow {
                id: delegateRow
                // Clear of the indicator, so it never covers a row's pills.
                width: list.width - (listIndicator.size < 1 ? listIndicator.width : 0)
                onTapped: delegateRow.isAuto ? root.controller.selectAutomatic()
                                             : root.controller.selectServer(delegateRow.serverId)
                Keys.onTabPressed: event => list.tabFrom(delegateRow.index, !(event.modifiers & Qt.ShiftModifier))
                Keys.onBacktabPressed: list.tabFrom(delegateRow.index, false)
            }
        }

        Rectangle {
            objectName: "serverSelectorFooter"
            visible: root.controller.footerShown
            width: parent.width
            height: footerRow.implicitHeight + 20
            radius: 14
            color: Theme.color.torrelLeft

            RowLayout {
                id: footerRow
                x: 12
                width: parent.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                QVIcon {
                    objectName: "serverSelectorFooterSymbol"
                    name: root.controller.footerSymbol
                    size: 13
                    color: Theme.color.greenDark
                }
                // Left-aligned in all the width the row can give, so it wraps only when it must.
                QVText {
                    objectName: "serverSelectorFooterMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: root.controller.footerMessage
                    color: Theme.color.muted2
                    font.pixelSize: 12
                }
                // The least room before the button.
                Item {
                    Layout.preferredWidth: 8
                }
                GreenPillButtonStyle {
                    objectName: "serverSelectorDone"
                    visible: root.showsDone
                    text: root.controller.doneText
                    onClicked: root.done()
                }
            }
        }
    }

    // The ring of a row's choice, filled while chosen.
    component RadioDot: Item {
        id: dot

        property bool selected: false

        width: 18
        height: 18

        Rectangle {
            anchors.fill: parent
            radius: 9
            color: "transparent"
            border.width: 1.6
            border.color: dot.selected ? Theme.color.green : Theme.color.line
        }
        Rectangle {
            visible: dot.selected
            anchors.centerIn: parent
            width: 9
            height: 9
            radius: 4.5
            color: Theme.color.green
        }
    }

    // A small capsule label: a text, after a dot of colour `dot` when `dotSize` is above 0.
    component Capsule: Rectangle {
        id: capsule

        property alias text: label.text
        property alias textColor: label.color
        property real fontSize: 10
        property int fontWeight: Font.DemiBold
        // Empty: the interface font.
        property string fontFamily
        property color dot: "transparent"
        property real dotSize: 0
        property real spacing: 0
        property real horizontalPadding: 0
        property real verticalPadding: 0

        implicitWidth: content.implicitWidth + 2 * horizontalPadding
        implicitHeight: content.implicitHeight + 2 * verticalPadding
        width: implicitWidth
        height: implicitHeight
        radius: height / 2

        Row {
            id: content
            anchors.centerIn: parent
            spacing: capsule.dotSize > 0 ? capsule.spacing : 0

            Rectangle {
                visible: capsule.dotSize > 0
                anchors.verticalCenter: parent.verticalCenter
                width: capsule.dotSize
                height: capsule.dotSize
                radius: capsule.dotSize / 2
                color: capsule.dot
            }
            QVText {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: capsule.fontSize
                font.weight: capsule.fontWeight
                font.family: capsule.fontFamily !== "" ? capsule.fontFamily : Qt.application.font.family
            }
        }
    }

    // One row of the list: the automatic row (first) or a server, each under a hairline but the first.
    // The list only tells a row what changed, so a row, its hover and its tool tip outlive new samples.
    component ServerRow: Item {
        id: row

        required property int index
        required property bool isAuto
        required property string serverId
        required property string name
        required property string region
        required property string subtitle
        required property string recommendedText
        required property string healthText
        required property color healthColor
        required property string healthTooltip
        required property string pingText
        required property color pingColor
        required property bool selected

        readonly property bool hovering: rowHover.hovered
        readonly property string key: isAuto ? "auto" : serverId

        signal tapped

        objectName: "serverRow-" + key
        implicitHeight: separator.height + body.height
        height: implicitHeight
        Accessible.role: Accessible.RadioButton
        Accessible.name: name
        Accessible.description: subtitle
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.onPressAction: row.tapped()
        activeFocusOnTab: true
        KeyActivation.onActivated: row.tapped()

        QVFocusRing {
            anchors.margins: 0
            cornerRadius: 8
        }

        HoverHandler {
            id: rowHover
            enabled: !row.isAuto
        }

        Rectangle {
            id: separator
            width: parent.width
            height: row.isAuto ? 0 : 1
            color: Theme.color.lineSoft
        }

        Item {
            id: body
            y: separator.height
            width: parent.width
            height: Math.max(radio.height, texts.implicitHeight, trailing.implicitHeight) + 20
            opacity: row.hovering ? 0.92 : 1

            RadioDot {
                id: radio
                objectName: "serverRadio-" + row.key
                anchors.verticalCenter: parent.verticalCenter
                selected: row.selected
            }

            Column {
                id: texts
                x: radio.width + 12
                width: Math.max(0, trailing.x - 12 - x)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Row {
                    width: parent.width
                    spacing: 6

                    QVText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - (regionChip.visible ? regionChip.width + 6 : 0))
                        elide: Text.ElideRight
                        text: row.name
                        color: Theme.color.ink
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Capsule {
                        id: regionChip
                        objectName: "serverRegion-" + row.key
                        visible: row.region !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.region
                        textColor: Theme.color.muted
                        fontSize: 9
                        fontWeight: Font.ExtraBold
                        horizontalPadding: 5
                        verticalPadding: 1
                        color: Theme.color.torrelLeft
                    }
                }
                QVText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.subtitle
                    color: Theme.color.muted3
                    font.pixelSize: 11
                }
            }

            Row {
                id: trailing
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Capsule {
                    objectName: "serverRecommended"
                    visible: row.recommendedText !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.recommendedText
                    textColor: Theme.color.greenDark
                    fontSize: 10
                    fontWeight: Font.DemiBold
                    horizontalPadding: 6
                    verticalPadding: 2
                    color: Qt.rgba(Theme.color.green.r, Theme.color.green.g, Theme.color.green.b, 0.15)
                }
                Capsule {
                    objectName: "serverHealth-" + row.key
                    visible: row.healthText !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.healthText
                    textColor: Theme.color.muted2
                    fontSize: 10
                    fontWeight: Font.DemiBold
                    dot: row.healthColor
                    dotSize: 7
                    spacing: 4
                    horizontalPadding: 6
                    verticalPadding: 3
                    color: Theme.color.torrelLeft

                    readonly property bool showsToolTip: healthHover.hovered
                    readonly property alias toolTipText: healthTip.text

                    HoverHandler {
                        id: healthHover
                    }
                    QVToolTip {
                        id: healthTip
                        visible: parent.showsToolTip
                        text: row.healthTooltip
                    }
                }
                Capsule {
                    objectName: "serverPing-" + row.key
                    visible: !row.isAuto
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.pingText
                    textColor: Theme.color.muted2
                    fontSize: 11
                    fontWeight: Font.Medium
                    fontFamily: Theme.monospaceFamily
                    dot: row.pingColor
                    dotSize: 8
                    spacing: 6
                    horizontalPadding: 8
                    verticalPadding: 4
                    color: Theme.color.torrelLeft
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            onClicked: row.tapped()
        }
    }
}
