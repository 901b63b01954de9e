import QtQuick 2.3

// The number of targets still to shoot, on green, or on blue for a job that
// makes Capture One profiles.
Rectangle {
    property int count: 0
    property bool isC1InsteadOfDCP: false

    width: props.u25
    height: props.u25
    radius: width / 2
    color: isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"

    Text {
        objectName: "countText"
        anchors.centerIn: parent
        text: parent.count
        color: "white"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_12
    }
}
