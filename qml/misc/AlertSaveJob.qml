import QtQuick 2.3
import "Handlers.js" as Handlers
import "../script.js" as Script

// Asks for the name a job is saved under. With saveOnly: CANCEL and SAVE
// (onOK when simplestSave, else saveAndStartClicked when startProfiling, else
// saveAndNewClicked on parentItem); otherwise CANCEL, START PROFILING
// (saveAndStartClicked) and ADD NEW JOB (saveAndNewClicked). While it shows,
// the main title reads "Save Job"; cancelling restores the previous title.
AlertNameBase {
    id: alert

    property var parentItem: null
    property bool saveOnly: true
    property bool simplestSave: false
    property bool startProfiling: false
    // Where the save continues (the window's rename alert keeps them here).
    property string nextUI: ""
    property var targetObj: null

    titleText: qsTr("TYPE JOBNAME TO SAVE")

    function show() {
        Script.setMainTitle("  " + qsTr("Save Job"), true);
        visible = true;
        focusName();
    }

    function hide(restoreTitle) {
        visible = false;
        if (restoreTitle)
            Script.resetMainTitle();
    }

    function save() {
        hide(false);
        if (simplestSave)
            Handlers.call(parentItem, "onOK");
        else if (startProfiling)
            Handlers.call(parentItem, "saveAndStartClicked");
        else
            Handlers.call(parentItem, "saveAndNewClicked");
    }

    Row {
        visible: alert.saveOnly
        x: alert.dialogLeft
        y: alert.buttonsTop
        AlertButton {
            objectName: "cancelButton"
            width: alert.dialogWidth / 2
            label: qsTr("CANCEL")
            icon: "qrc:/images/close_white.svg"
            onClicked: alert.hide(true)
        }
        AlertButton {
            objectName: "saveButton"
            width: alert.dialogWidth / 2
            color: "#7CBF6F"
            label: qsTr("SAVE")
            icon: "qrc:/images/save_white.svg"
            onClicked: alert.save()
        }
    }

    Row {
        visible: !alert.saveOnly
        x: alert.dialogLeft
        y: alert.buttonsTop
        AlertButton {
            objectName: "cancelThird"
            width: alert.dialogWidth / 3
            label: qsTr("CANCEL")
            wrapLabel: true
            onClicked: alert.hide(true)
        }
        AlertButton {
            objectName: "startProfilingThird"
            width: alert.dialogWidth / 3
            color: "#7CBF6F"
            label: qsTr("START PROFILING")
            wrapLabel: true
            onClicked: {
                alert.hide(false);
                Handlers.call(alert.parentItem, "saveAndStartClicked");
            }
        }
        AlertButton {
            objectName: "addNewJobThird"
            width: alert.dialogWidth / 3
            color: "#5C9F4F"
            label: qsTr("ADD NEW JOB")
            wrapLabel: true
            onClicked: {
                alert.hide(false);
                Handlers.call(alert.parentItem, "saveAndNewClicked");
            }
        }
    }
}
