import QtQuick 2.3

// One half of a two-way switch: its text on the marked or the unmarked colour.
Rectangle {
    id: half

    property string text: ""
    property bool marked: false
    property color markedColor: "#9C9FA7"
    property color unmarkedColor: "#E0E0E0"
    property color markedTextColor: "white"
    property color unmarkedTextColor: "#1C1F27"
    signal clicked()

    width: caption.implicitWidth + props.u30
    height: props.u35
    color: marked ? markedColor : unmarkedColor

    Text {
        id: caption
        anchors.centerIn: parent
        text: half.text
        color: half.marked ? half.markedTextColor : half.unmarkedTextColor
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_12
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: half.clicked()
    }
}
