import QtQuick 2.3
import "../misc"

// The enabled jobs as a vertical list, each row a drop target of its own.
Rectangle {
    id: jobsSlide

    property real usableHeight: height + props.u50
    readonly property alias list: list
    readonly property alias jobsModel: jobsModel

    visible: false
    color: "#EDF1F2"

    JobsModel {
        id: jobsModel
        xml: allEnabledJobs.xml
    }

    ListView {
        id: list
        objectName: "jobList"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: jobsModel
        delegate: JobListRow {
            // The role "model" hides the delegate's model object: roles are read by name.
            jobName: jobname
            cameraModel: model
            referenceName: reference
            parameterSet: calculationSet
            icon: targetIcon
            targetsCount: parseInt(_targetsCount) || 0
            isC1InsteadOfDCP: _isC1InsteadOfDCP === "true"
            isEnabled: _isEnabled
        }
        footer: Item {
            width: list.width
            height: props.u100
            NoMoreJobs {
                objectName: "noMoreJobs"
                anchors.centerIn: parent
            }
        }
    }

    ScrollBar {
        flickable: list
    }
}
