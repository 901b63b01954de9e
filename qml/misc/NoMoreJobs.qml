import QtQuick 2.3

// The end of a job list: the small owl and "NO MORE JOBS".
Row {
    property alias text: caption.text

    spacing: props.u10

    Image {
        source: "qrc:/images/owl_small.svg"
        width: props.u25
        height: props.u25
        sourceSize.width: width
        sourceSize.height: height
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        id: caption
        text: qsTr("NO MORE JOBS")
        color: "#A0A0A0"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_14
        anchors.verticalCenter: parent.verticalCenter
    }
}
