import QtQuick 2.3

// The caption of a value: black, bold, elided at the right.
Text {
    color: "black"
    font.family: robotoBold.name
    font.bold: true
    font.pointSize: props.FT_14
    elide: Text.ElideRight
}
