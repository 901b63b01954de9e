import QtQuick 2.3

// One part of an alert's button strip: a click anywhere on it acts.
Rectangle {
    id: part

    property string label: ""
    property url icon: ""
    property bool wrapLabel: false
    signal clicked()

    height: props.u70
    color: "#3B404C"

    Row {
        anchors.centerIn: parent
        spacing: props.u10
        Image {
            visible: part.icon.toString() !== ""
            source: part.icon
            width: props.u20
            height: props.u20
            sourceSize.width: width
            sourceSize.height: height
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            width: part.wrapLabel ? part.width - props.u20 : implicitWidth
            text: part.label
            color: "white"
            wrapMode: part.wrapLabel ? Text.WordWrap : Text.NoWrap
            horizontalAlignment: Text.AlignHCenter
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_14
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: part.clicked()
    }
}
