import QtQuick

// Every text the interface shows: plain, whatever it contains. Names, messages and addresses come from
// services and lookups, and the default format would render their markup (and fetch an <img> source).
Text {
    textFormat: Text.PlainText
}
