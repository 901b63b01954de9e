import QtQuick 2.3

// The progress of a profiling run; clientTarget is the chart item whose run
// it follows (set by the window's navigation before it shows the page).
Rectangle {
    id: profilingProgress

    property real usableHeight: height + props.u50
    property var clientTarget: null

    visible: false
    color: "#E6ECEE"

    Text {
        anchors.centerIn: parent
        text: qsTr("Creating Profile...")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }
}
