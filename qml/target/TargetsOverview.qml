import QtQuick 2.3
import "../bottom"

// The targets of one job. The window's navigation sets jobName,
// isC1InsteadOfDCP and tCount before it shows the page; the band and the
// grid of target tiles come with the target pages. CLOSE returns to the
// target selection.
Rectangle {
    id: targetsOverview

    property real usableHeight: height + props.u50
    property string jobName: ""
    property bool isC1InsteadOfDCP: false
    property int tCount: 0

    visible: false
    color: "#E3E7EC"

    Text {
        anchors.centerIn: parent
        text: qsTr("Targets Overview")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }

    CloseBottomBar {
        objectName: "closeBar"
        y: targetsOverview.usableHeight - props.u125
    }
}
