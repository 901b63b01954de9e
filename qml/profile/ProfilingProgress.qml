import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// The progress of a profiling run: three bars over a file image fill one
// after the other, a third of the run each, full bars in green; the share
// done as text; CANCEL until the run is nearly done. clientTarget is the
// chart item whose run it follows (set by the window's navigation). A
// finished run leads to quality control; its messages are shown here.
Rectangle {
    id: progressPage

    property real usableHeight: height + props.u50
    property var clientTarget: null
    // The controller publishes 0 or the share as a number text.
    readonly property real progress: Math.max(0, Math.min(100, Number(currentJob.progressValue) || 0))
    readonly property real bar1: progress < 33 ? 3 * progress : 100
    readonly property real bar2: progress < 33 ? 0 : (progress < 66 ? 3 * (progress - 33) : 100)
    readonly property real bar3: progress < 66 ? 0 : Math.min(100, 3 * (progress - 66))
    readonly property alias alerts: alerts

    visible: false
    color: "#E6ECEE"

    // ---- the stage alerts
    function warningConfirmed() { Script.goProfiling(false); }
    function criticalConfirmed() { Script.goProfiling(false); }
    function informationConfirmed() { Script.goProfiling(true); }

    Connections {
        target: ombrelQt
        function onSignalProfilingSuccess() { Script.goProfiling(true); }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -props.u50
        spacing: props.u30

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: props.u200
            height: props.u250

            Image {
                anchors.fill: parent
                source: "qrc:/images/file_progress.svg"
                sourceSize.width: width
                sourceSize.height: height
            }
            Column {
                x: props.u30
                y: props.u90
                spacing: props.u30
                Repeater {
                    model: [progressPage.bar1, progressPage.bar2, progressPage.bar3]
                    delegate: ProgressBar {
                        objectName: "bar" + (index + 1)
                        width: props.u140
                        height: props.u15
                        progressValue: modelData
                        progressColor: modelData >= 100 ? "#497B3F" : "white"
                    }
                }
            }
        }

        Text {
            objectName: "progressText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: Math.floor(progressPage.progress) + "% " + qsTr("complete")
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_24
        }

        BasicButton {
            id: cancelButton
            objectName: "cancelButton"
            parentItem: cancelButton
            anchors.horizontalCenter: parent.horizontalCenter
            visible: progressPage.progress < 99
            label: qsTr("CANCEL")
            icon: "qrc:/images/close_white.svg"
            iconLeft: true
            function onClicked() {
                if (progressPage.clientTarget)
                    progressPage.clientTarget.action = "cancelProfiling";
            }
        }
    }

    StageAlerts {
        id: alerts
        objectName: "stageAlerts"
        parentItem: progressPage
    }
}
