import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// One job of the front page's carousel: its drop view at the left and its
// name, camera, reference and parameter set at the right. A disabled job
// takes no room.
Item {
    id: jobView

    property string jobName: ""
    property string cameraModel: ""
    property string referenceName: ""
    property string parameterSet: ""
    property string qualitySet: ""
    property url icon: ""
    property string tint: ""
    property int targetsCount: 0
    property bool isC1InsteadOfDCP: false
    property bool isEnabled: true
    property real usableHeight: height
    property int remaining: targetsCount
    // The target the next shot is for.
    property int nextTarget: 0
    readonly property alias dropView: dropView

    visible: isEnabled
    width: isEnabled ? (ListView.view ? ListView.view.width : 0) : 0
    height: ListView.view ? ListView.view.height : 0

    function resetToJob() {
        remaining = targetsCount;
        nextTarget = 0;
        dropView.showJobIcon();
    }

    JobDropView {
        id: dropView
        anchors.fill: parent
        pageWidth: jobView.width
        usableHeight: jobView.usableHeight
        jobName: jobView.jobName
        jobIcon: jobView.icon
        jobTint: jobView.tint
        remaining: jobView.remaining
        shotWanted: jobView.isEnabled && jobView.jobName !== ""
                    ? Script.shotWanted(ombrelQt.getTargetTint(jobView.jobName, jobView.nextTarget)) : ""
        isC1InsteadOfDCP: jobView.isC1InsteadOfDCP
    }

    Column {
        x: jobView.width - props.u500
        y: props.u50
        width: props.u500 - props.u40
        spacing: props.u10

        LabelDesc { text: qsTr("JOBNAME") }
        // Made smaller to fit its place; a name longer still (or a word
        // longer than a line) is broken where it must and cut short.
        Text {
            objectName: "jobNameText"
            width: props.u500 - props.u40
            height: props.u80
            text: jobView.jobName
            color: "#1C1F27"
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            elide: Text.ElideRight
            fontSizeMode: Text.Fit
            minimumPointSize: props.FT_14
            verticalAlignment: Text.AlignTop
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_40
        }
        Item { width: 1; height: props.u10 }
        LabelDesc { text: qsTr("MODEL") }
        LabelContent { width: parent.width; text: jobView.cameraModel }
        Item { width: 1; height: props.u5 }
        LabelDesc { text: qsTr("REFERENCE") }
        LabelContent { width: parent.width; text: jobView.referenceName }
        Item { width: 1; height: props.u5 }
        LabelDesc { text: qsTr("CALCULATION PARAMETER SET") }
        LabelContent { width: parent.width; text: jobView.parameterSet }
        LabelDesc { visible: false; text: qsTr("QC-SET") }
        LabelContent { visible: false; width: parent.width; text: jobView.qualitySet }
    }

    Connections {
        target: ombrelQt
        function onCurrentJobLostFocus() { jobView.resetToJob(); }
        function onCurrentJobReset() { jobView.resetToJob(); }
        function onCurrentJobNameChanged() { jobView.resetToJob(); }
        function onImagePreLoaded() {
            if (currentJob.name !== jobView.jobName)
                return;
            jobView.remaining = currentJob.targetCount - currentJob.currentTarget;
            jobView.nextTarget = Number(currentJob.currentTarget) || 0;
            dropView.showTargets(currentJob.previousTint, currentJob.currentTint,
                                 currentJob.previousTargetIcon, currentJob.currentTargetIcon);
        }
        function onImageLoaded() {
            if (currentJob.name === jobView.jobName)
                dropView.targetLoaded();
        }
    }
}
