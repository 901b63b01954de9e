import QtQuick 2.3

// The profiling page: grid placement with the chart item, and in
// quality-control mode the verdict, patch information and corrections. The
// window's navigation calls show (qa) and hide; the page body comes with the
// profiling pages.
Rectangle {
    id: profilingPage

    property real usableHeight: height + props.u50
    property bool qualityControl: false

    visible: false
    color: "#23242B"

    function show(qa) {
        qualityControl = qa;
        visible = true;
    }

    function hide() {
        visible = false;
    }

    Text {
        anchors.centerIn: parent
        text: profilingPage.qualityControl ? qsTr("Quality Control") : qsTr("Place the Grid")
        color: "#9C9FA7"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }
}
