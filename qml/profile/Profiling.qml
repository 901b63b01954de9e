import QtQuick 2.3

// The profiling page: grid placement with the chart item, and in
// quality-control mode the verdict, patch information and corrections. The
// window's navigation calls show (qa) and hide; measuring is on while the
// measuring page shows.
Rectangle {
    id: profilingPage

    property real usableHeight: height + props.u50
    property bool measuring: false
    readonly property alias gridPlacement: gridPlacement
    readonly property var chartItem: gridPlacement.chartItem

    visible: false
    color: "white"

    function show(qa) {
        visible = true;
        gridPlacement.show(qa);
    }

    function hide() {
        visible = false;
    }

    GridPlacement {
        id: gridPlacement
        objectName: "gridPlacement"
        anchors.fill: parent
        usableHeight: profilingPage.usableHeight
        measuring: profilingPage.measuring
    }
}
