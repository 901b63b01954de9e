import QtQuick 2.3

// A round arrow button with its label beneath.
Item {
    id: button

    property bool pointsLeft: false
    property string label: ""
    signal clicked()

    width: Math.max(circle.width, caption.implicitWidth)
    height: circle.height + props.u10 + caption.height

    Rectangle {
        id: circle
        anchors.horizontalCenter: parent.horizontalCenter
        width: props.u60
        height: props.u60
        radius: width / 2
        color: area.containsMouse ? "#3B404C" : "#1C1F27"
        Image {
            anchors.centerIn: parent
            source: button.pointsLeft ? "qrc:/images/chevron_left_white.svg" : "qrc:/images/chevron_right_white.svg"
            width: props.u25
            height: props.u25
            sourceSize.width: width
            sourceSize.height: height
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.clicked()
        }
    }
    Rectangle {
        x: caption.x - props.u5
        y: caption.y - 2
        width: caption.width + props.u10
        height: caption.height + 4
        radius: height / 2
        color: "white"
        opacity: 0.9
    }
    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        y: circle.height + props.u10
        text: button.label
        color: "#1C1F27"
        font.family: robotoMedium.name
        font.pointSize: props.FT_13
    }
}
