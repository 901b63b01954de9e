import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// The job manager's bar: the sort toggle, and NEW, which starts a new job on
// the target selection page.
BottomBar {
    id: bar

    readonly property alias sortToggle: sortToggle

    SortToggle {
        id: sortToggle
        objectName: "sortToggle"
        x: props.u60
        y: props.u20
    }

    BasicButton {
        id: newButton
        objectName: "newButton"
        parentItem: newButton
        x: bar.width - props.u200
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("NEW")
        function onClicked() {
            Script.goNewJob();
        }
    }

    Connections {
        target: ombrelQt
        function onSortingJobsChanged() { sortToggle.isAuto = ombrelQt.isSortingJobsAuto(); }
    }
}
