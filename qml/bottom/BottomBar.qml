import QtQuick 2.3

// The band at the bottom of a page (height u75, full width) that holds its buttons.
Rectangle {
    width: parent ? parent.width : 0
    height: props.u75
    color: "#F0F0F0"

    Rectangle {
        width: parent.width
        height: 1
        color: "#E3E7EC"
    }
}
