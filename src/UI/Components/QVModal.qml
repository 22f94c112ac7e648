import QtQuick
import Quorvane.UI.Components

// A pop-up over the whole of its parent: a scrim and, centred on it, the `modal` component, loaded only
// while shown so it starts afresh each time. Declare it after the screen's content; a later QVModal lies
// above an earlier one. The owner holds `isPresented`; a scrim click (when allowed) emits dismissed()
// and the owner sets it false. The shown pop-up takes the keyboard focus, so Tab and Shift+Tab walk its
// controls round and round, and gives it back when it closes; Escape closes it as a scrim click would, or
// through its card's close button where the scrim does not close it.
Item {
    id: root

    property bool isPresented: false
    property bool dismissOnScrimTap: true
    property Component modal

    signal dismissed

    // 0 hidden, 1 shown; the scrim and the card follow it.
    property real presence: isPresented ? 1 : 0
    property bool closingFromScrim: false
    // Where the keyboard focus was before the pop-up took it.
    property Item focusBefore: null

    // Whether the item lies in a shown pop-up, this one or another.
    function inPopUp(item) {
        for (let at = item; at; at = at.parent) {
            if (at.objectName === "modalPopup")
                return true;
        }
        return false;
    }

    function inThisPopUp(item) {
        for (let at = item; at; at = at.parent) {
            if (at === popup)
                return true;
        }
        return false;
    }

    // Whether a control outside every pop-up has taken the focus meanwhile: then it keeps it.
    function holdsFocusElsewhere() {
        const focused = Window.activeFocusItem;
        return !!focused && focused.activeFocusOnTab && !inPopUp(focused);
    }

    // While shown, the focus stays in a pop-up: a focus that strayed under the scrim comes back to the
    // first control.
    function keepFocus() {
        if (!isPresented || !visible || inPopUp(Window.activeFocusItem))
            return;
        enterControls(true);
    }

    // Focuses the pop-up's first control, or with forward false its last; with none, the pop-up itself
    // holds the focus. Its controls lie between tabStart and tabEnd.
    function enterControls(forward) {
        const item = forward ? tabStart.nextItemInFocusChain(true) : tabEnd.nextItemInFocusChain(false);
        const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason;
        if (item && item !== tabStart && item !== tabEnd && inThisPopUp(item))
            item.forceActiveFocus(reason);
        else
            popup.forceActiveFocus(reason);
    }

    function closeFromKeyboard() {
        if (dismissOnScrimTap)
            dismissed();
        else if (loader.item && loader.item.closable === true)
            loader.item.close();
    }

    anchors.fill: parent
    z: 50
    visible: presence > 0

    onIsPresentedChanged: {
        if (isPresented) {
            closingFromScrim = false;
            focusBefore = Window.activeFocusItem;
            popup.forceActiveFocus();
        } else if (focusBefore && !holdsFocusElsewhere()) {
            focusBefore.forceActiveFocus();
        }
    }
    // An item takes the focus only once it is visible, which an animated opening makes it a moment later.
    onVisibleChanged: if (visible && isPresented) popup.forceActiveFocus()
    Component.onCompleted: if (isPresented) popup.forceActiveFocus()

    Connections {
        target: root.Window.window
        enabled: root.isPresented
        function onActiveFocusItemChanged() {
            root.keepFocus();
        }
    }

    Behavior on presence {
        enabled: !Motion.instant
        NumberAnimation {
            duration: root.closingFromScrim ? Motion.scrimDismiss.duration : Motion.modalSpring.duration
            easing: root.closingFromScrim ? Motion.scrimDismiss.easing : Motion.modalSpring.easing
        }
    }

    Rectangle {
        objectName: "modalScrim"
        anchors.fill: parent
        color: Qt.rgba(Theme.color.ink.r, Theme.color.ink.g, Theme.color.ink.b, 0.45)
        opacity: Math.min(1, root.presence)

        // Takes every click and the hover, so nothing beneath reacts while the pop-up is open.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onClicked: {
                if (root.dismissOnScrimTap && root.isPresented) {
                    root.closingFromScrim = true;
                    root.dismissed();
                }
            }
            onWheel: wheel => wheel.accepted = true
        }
    }

    FocusScope {
        id: popup
        objectName: "modalPopup"
        anchors.centerIn: parent
        width: loader.width
        height: loader.height
        opacity: Math.min(1, root.presence)
        scale: 0.97 + 0.03 * root.presence
        Keys.onEscapePressed: root.closeFromKeyboard()
        // While the pop-up itself holds the focus (as it does when it opens), Tab and Shift+Tab go into it
        // from either end.
        Keys.onTabPressed: event => root.enterControls(!(event.modifiers & Qt.ShiftModifier))
        Keys.onBacktabPressed: root.enterControls(false)

        // Clicks and hover on the card's empty parts stop here instead of reaching the scrim.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
        }

        // The two ends of the pop-up's tab chain: Tab past the last control reaches tabEnd and comes round
        // to the first, Shift+Tab before the first reaches tabStart and goes round to the last.
        Item {
            id: tabStart
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) root.enterControls(false)
        }

        Loader {
            id: loader
            objectName: "modalLoader"
            active: root.visible
            sourceComponent: root.modal
            width: Math.min(implicitWidth, Math.max(0, root.width - 48))
            height: implicitHeight
        }

        Item {
            id: tabEnd
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) root.enterControls(true)
        }
    }
}
