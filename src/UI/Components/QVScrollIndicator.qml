import QtQuick
import QtQuick.Controls.Basic

// A scroll area's indicator: shown for as long as there is more than fits, so a cut-off last row
// reads as "scroll for more"; none when everything fits.
ScrollBar {
    policy: size < 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
}
