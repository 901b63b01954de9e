import QtQuick 2.3
import "Handlers.js" as Handlers

// A square tool button with a centred icon; a click calls onClicked on parentItem.
Rectangle {
    id: button

    property var parentItem: null
    property url icon: ""
    property bool disabled: false
    property bool selected: true
    property bool rounded: false

    width: props.u75
    height: props.u75
    radius: rounded ? props.u10 : 0
    color: disabled ? "#E0E0E0" : (selected ? "#C0C0C0" : "#E0E0E0")

    Image {
        anchors.centerIn: parent
        source: button.icon
        width: props.u35
        height: props.u35
        sourceSize.width: width
        sourceSize.height: height
        opacity: button.disabled ? 0.4 : 1
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!button.disabled)
                Handlers.call(button.parentItem, "onClicked");
        }
    }
}
