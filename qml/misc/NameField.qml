import QtQuick 2.9
import "Handlers.js" as Handlers

// A one-line field for a name that becomes a file name: the characters
// \ / : * ? " < > | cannot be typed, and a paste that holds one is refused.
TextInput {
    id: field

    color: "#1C1F27"
    selectByMouse: true
    clip: true
    font.family: robotoBold.name
    font.bold: true
    font.pointSize: props.FT_18
    selectionColor: "#7CBF6F"
    selectedTextColor: "white"
    validator: RegExpValidator { regExp: Handlers.nameCharacters }
}
