import QtQuick 2.3
import "../misc/Handlers.js" as Handlers

// One button of the chart's tool bar: a white icon, lighter under the mouse;
// a click calls onClicked on parentItem.
Rectangle {
    id: button

    property var parentItem: null
    property url icon: ""

    color: area.containsMouse ? "#3B3D46" : "transparent"

    Image {
        anchors.centerIn: parent
        source: button.icon
        width: props.u35
        height: props.u35
        sourceSize.width: width
        sourceSize.height: height
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: Handlers.call(button.parentItem, "onClicked")
    }
}
