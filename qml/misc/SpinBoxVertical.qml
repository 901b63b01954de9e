import QtQuick 2.3
import "Handlers.js" as Handlers

// "+" above "-": a click calls onClicked on parentItem with the step, 0.1 or
// 1.0 while Shift is held.
Column {
    id: spin

    property var parentItem: null

    width: props.u20
    height: props.u40

    Repeater {
        model: [1, -1]
        delegate: Rectangle {
            objectName: modelData > 0 ? "plus" : "minus"
            width: spin.width
            height: spin.height / 2
            color: area.pressed ? "#C9D1DB" : "#E3E7EC"
            border.color: "white"
            Text {
                anchors.centerIn: parent
                text: modelData > 0 ? "+" : "-"
                color: "#1C1F27"
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: props.FT_12
            }
            MouseArea {
                id: area
                anchors.fill: parent
                onClicked: Handlers.call(spin.parentItem, "onClicked",
                                         modelData * ((mouse.modifiers & Qt.ShiftModifier) ? 1.0 : 0.1))
            }
        }
    }
}
