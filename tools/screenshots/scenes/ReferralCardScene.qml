import QtQuick
import Quorvane.UI
import Quorvane.UI.Components

// The referral card in a slot of the account tab's width.
Rectangle {
    property string language: "english"

    color: Theme.color.bg

    ReferralCardView {
        objectName: "referralCard"
        x: 24
        y: 24
        width: parent.width - 48
    }
}
