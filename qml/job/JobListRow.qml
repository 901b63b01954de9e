import QtQuick 2.3
import "../misc"

// One enabled job in the job list: its first target at half strength with the
// drop target over it, and its name, camera, reference and parameter set.
Item {
    id: row

    property string jobName: ""
    property string cameraModel: ""
    property string referenceName: ""
    property string parameterSet: ""
    property url icon: ""
    property int targetsCount: 0
    property bool isC1InsteadOfDCP: false
    property bool isEnabled: true
    property int remaining: targetsCount
    readonly property alias overlay: overlay

    visible: isEnabled
    width: ListView.view ? ListView.view.width : 0
    height: isEnabled ? props.u215 : 0

    Item {
        id: picture
        x: props.u60
        y: props.u20
        width: props.u300
        height: row.height - props.u40

        Image {
            anchors.fill: parent
            source: row.icon
            sourceSize.width: width
            sourceSize.height: height
            fillMode: Image.PreserveAspectFit
            opacity: 0.5
            asynchronous: true
        }
        DropOverlay {
            id: overlay
            objectName: "dropOverlay"
            anchors.centerIn: parent
            showTexts: false
            jobName: row.jobName
            remaining: row.remaining
            isC1InsteadOfDCP: row.isC1InsteadOfDCP
        }
    }

    Grid {
        x: picture.x + picture.width + props.u60
        anchors.verticalCenter: parent.verticalCenter
        columns: 2
        columnSpacing: props.u50
        rowSpacing: props.u20

        Column {
            width: props.u300
            LabelDesc { text: qsTr("JOBNAME") }
            LabelContent { objectName: "jobNameText"; width: parent.width; text: row.jobName; color: "#1C1F27" }
        }
        Column {
            width: props.u300
            LabelDesc { text: qsTr("MODEL") }
            LabelContent { width: parent.width; text: row.cameraModel }
        }
        Column {
            width: props.u300
            LabelDesc { text: qsTr("REFERENCE") }
            LabelContent { width: parent.width; text: row.referenceName }
        }
        Column {
            width: props.u300
            LabelDesc { text: qsTr("CALCULATION PARAMETER SET") }
            LabelContent { width: parent.width; text: row.parameterSet }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: "white"
    }

    Connections {
        target: ombrelQt
        function onCurrentJobReset() { row.remaining = row.targetsCount; }
        function onCurrentJobNameChanged() { row.remaining = row.targetsCount; }
        function onImagePreLoaded() {
            if (currentJob.name === row.jobName)
                row.remaining = currentJob.targetCount - currentJob.currentTarget;
        }
    }
}
