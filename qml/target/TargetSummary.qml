import QtQuick 2.3
import "../script.js" as Script

// A job's targets at a glance: the targets glyph with the count badge, the
// job name (with showName) and the camera model. A click opens the targets
// overview of the job.
Item {
    id: summary

    property int count: 0
    property string jobName: ""
    property string model: ""
    property bool isC1InsteadOfDCP: false
    property bool showName: true

    width: props.u200
    height: props.u50

    Image {
        id: glyph
        source: "qrc:/images/targets.svg"
        width: props.u40
        height: props.u30
        sourceSize.width: width
        sourceSize.height: height
        anchors.verticalCenter: parent.verticalCenter
    }
    Rectangle {
        objectName: "countBadge"
        width: props.u20
        height: width
        radius: width / 2
        x: glyph.width - width / 2
        y: glyph.y - height / 3
        color: summary.isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"
        Text {
            anchors.centerIn: parent
            text: summary.count
            color: "white"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_10
        }
    }
    Column {
        x: glyph.width + props.u20
        width: summary.width - x
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: parent.width
            visible: summary.showName
            text: summary.jobName
            elide: Text.ElideRight
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_14
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: summary.model
            elide: Text.ElideRight
            color: "#A0A0A0"
            font.family: robotoMedium.name
            font.pointSize: props.FT_12
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            ombrelQt.setCurrentJob(summary.jobName, "summary", true);
            Script.goTargetOverview(summary.count);
        }
    }
}
