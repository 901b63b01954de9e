import QtQuick 2.3

// A value under its caption: gray, bold, elided at the right.
Text {
    color: "#A0A0A0"
    font.family: robotoBold.name
    font.bold: true
    font.pointSize: props.FT_18
    elide: Text.ElideRight
}
