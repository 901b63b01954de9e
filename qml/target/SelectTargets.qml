import QtQuick 2.3
import "../misc"
import "../bottom"
import "../job"
import "../script.js" as Script

// The target selection of the current job. The window's navigation calls
// show, hide and update; the list of targets, the multitargeting question and
// the reference button come with the target pages. What is here already: the
// target bar (BACK drops unsaved edits and returns to the job manager, EXPERT
// MODE opens the expert settings of the job, SAVE JOB asks for the job's name)
// and the expert-settings page, whose BACK returns here.
Rectangle {
    id: selectTargets

    property real usableHeight: height + props.u50
    readonly property alias expertPage: expertPage
    readonly property alias targetBar: targetBar

    visible: false
    color: "#EDF1F2"

    function show() {
        visible = true;
        expertPage.hide();
        update();
    }

    function hide() {
        visible = false;
    }

    function update() {
    }

    function showExpertMode() {
        Script.setMainTitle("  " + currentJob.name + " - " + qsTr("Expert Mode - Define your Custom Information"), false);
        expertPage.show();
    }

    // The target bar's buttons.
    function backClicked() {
        ombrelQt.reloadJob(currentJob.name);
        Script.goManageJobs();
    }

    function expertClicked() {
        showExpertMode();
    }

    function saveClicked() {
        saveAlert.open();
    }

    Text {
        anchors.centerIn: parent
        text: qsTr("Select your Target")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }

    TargetBottomBar {
        id: targetBar
        objectName: "targetBar"
        y: selectTargets.usableHeight - props.u125
        parentItem: selectTargets
    }

    JobSettings {
        id: expertPage
        objectName: "expertPage"
        anchors.fill: parent
        usableHeight: selectTargets.usableHeight
    }

    SaveJobAlert {
        id: saveAlert
        objectName: "saveJobAlert"
    }
}
