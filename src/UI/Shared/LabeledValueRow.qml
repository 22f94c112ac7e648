import Quorvane.UI.Components

// One row of a list of { label, value } maps, as the presenters give them; past the list's end it takes
// no room, so a section can declare as many as its longest list has.
QVLabeledRow {
    property var rows: []
    property int index

    visible: index < rows.length
    label: visible ? rows[index].label : ""
    value: visible ? rows[index].value : ""
}
