import QtQuick

// Placeholder for the referral card of the settings screen's account tab; the card's own file replaces
// this one. It takes no room until then.
Item {
    implicitHeight: 0
}
