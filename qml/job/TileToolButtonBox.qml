import QtQuick 2.3

// A tool icon in a light box, as the set bar shows its save, duplicate and delete tools.
Rectangle {
    id: box

    property string iconName: ""
    signal clicked()

    width: props.u40
    height: props.u40
    color: tool.hovered ? "#E3E7EC" : "white"
    border.color: "#D3D7DC"

    TileToolButton {
        id: tool
        anchors.centerIn: parent
        iconName: box.iconName
        onClicked: box.clicked()
    }
}
