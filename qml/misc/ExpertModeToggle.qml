import QtQuick 2.3

// The profile-kind tabs over the expert settings. In process mode a kind is
// offered only when some of its settings are still open and the profile being
// named is of that kind (or of no kind yet). With infoTab a last tab ("INFO")
// leads to the job's custom information; init never chooses it.
Item {
    id: tabs

    property bool processMode: false
    property bool infoTab: false
    property real labelWidth: props.u300
    readonly property string kindTag: currentJob.profileNameTag === undefined ? "" : currentJob.profileNameTag
    readonly property bool allVisible: (!processMode || !currentJob.expertAllAllLocked) && !currentJob.expertRemoveAllTab
    readonly property bool cameraVisible: !processMode
        || (!currentJob.expertCameraAllLocked && (kindTag === "DCP" || kindTag === ""))
    readonly property bool c1Visible: !processMode
        || (!currentJob.expertC1AllLocked && (kindTag === "C1" || kindTag === ""))
    readonly property bool iccVisible: !processMode
        || (!currentJob.expertIccAllLocked && (kindTag === "ICC" || kindTag === ""))

    state: "ALL"
    height: props.u50

    Row {
        x: props.u15
        height: parent.height

        Repeater {
            model: [
                { state: "ALL", label: qsTr("All Profiles") },
                { state: "CAMERA", label: qsTr("Digital Camera Profiles (RAW)") },
                { state: "C1", label: qsTr("Capture One Profiles") },
                { state: "ICC", label: qsTr("ICC Profiles") },
                { state: "INFO", label: qsTr("Custom Information") }
            ]
            delegate: Rectangle {
                objectName: "tab" + modelData.state
                visible: tabs.tabVisible(modelData.state)
                width: visible ? tabs.labelWidth : 0
                height: tabs.height
                color: tabs.state === modelData.state ? "#C9D1DB" : "#E3E7EC"
                Text {
                    anchors.centerIn: parent
                    text: modelData.label
                    color: tabs.state === modelData.state ? "#66706B" : "#B9C1CB"
                    font.family: robotoBold.name
                    font.bold: true
                    font.pointSize: props.FT_14
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tabs.state = modelData.state
                }
            }
        }
    }

    function tabVisible(kind) {
        switch (kind) {
        case "ALL": return allVisible;
        case "CAMERA": return cameraVisible;
        case "C1": return c1Visible;
        case "INFO": return infoTab;
        default: return iccVisible;
        }
    }

    // The first tab the rules show, ICC when none.
    function init() {
        if (allVisible)
            state = "ALL";
        else if (cameraVisible)
            state = "CAMERA";
        else if (c1Visible)
            state = "C1";
        else
            state = "ICC";
    }

    states: [State { name: "ALL" }, State { name: "CAMERA" }, State { name: "C1" }, State { name: "ICC" },
             State { name: "INFO" }]
}
