import QtQuick 2.3
import "../misc"
import "../target"
import "../misc/Handlers.js" as Handlers

// The target selection's bar: BACK, the targets of the current job, and
// EXPERT MODE and SAVE JOB, which wait for a selected target. They call
// backClicked, expertClicked and saveClicked on parentItem.
BottomBar {
    id: bar

    property var parentItem: null
    property int selectedCount: currentJob.targetCount === undefined ? 0 : currentJob.targetCount

    BasicButton {
        id: backButton
        objectName: "backButton"
        parentItem: backButton
        x: props.u40
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("BACK")
        icon: "qrc:/images/chevron_left_white.svg"
        iconLeft: true
        function onClicked() {
            Handlers.call(bar.parentItem, "backClicked");
        }
    }

    TargetSummary {
        objectName: "summary"
        x: bar.width - props.u480
        anchors.verticalCenter: parent.verticalCenter
        count: bar.selectedCount
        jobName: currentJob.name
        model: ""
        isC1InsteadOfDCP: currentJob.isC1InsteadOfDCP === true
        showName: false
    }

    Row {
        x: bar.width - props.u40 - width
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u15

        BasicButton {
            id: expertButton
            objectName: "expertButton"
            parentItem: expertButton
            label: qsTr("EXPERT MODE")
            disabled: bar.selectedCount < 1
            function onClicked() {
                Handlers.call(bar.parentItem, "expertClicked");
            }
        }
        BasicButton {
            id: saveButton
            objectName: "saveButton"
            parentItem: saveButton
            label: qsTr("SAVE JOB")
            buttonColor: "#7CBF6F"
            disabled: bar.selectedCount < 1
            function onClicked() {
                Handlers.call(bar.parentItem, "saveClicked");
            }
        }
    }
}
