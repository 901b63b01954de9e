import QtQuick 2.3
import QtQuick.XmlListModel 2.0
import "../misc"
import "../bottom"

// The targets of one job: a band with the job's target summary, and below it
// one tile per target, tinted by its illuminant. The window's navigation sets
// jobName, isC1InsteadOfDCP and tCount before it shows the page; CLOSE
// returns to the target selection.
Rectangle {
    id: targetsOverview

    property real usableHeight: height + props.u50
    property string jobName: ""
    property bool isC1InsteadOfDCP: false
    property int tCount: 0
    readonly property alias tiles: tiles

    visible: false
    color: "#E3E7EC"

    XmlListModel {
        id: targetModel
        xml: targetsOverview.visible && currentJob.targets !== undefined ? currentJob.targets : ""
        query: "/targets/target"
        XmlRole { name: "targetIndex"; query: "index/string()" }
        XmlRole { name: "name"; query: "name/string()" }
        XmlRole { name: "model"; query: "model/string()" }
        XmlRole { name: "targetIcon"; query: "targetIcon/string()" }
    }

    Rectangle {
        id: band
        objectName: "band"
        width: parent.width
        height: props.u150
        color: "#EDF1F2"

        TargetSummary {
            objectName: "summary"
            x: props.u40
            anchors.verticalCenter: parent.verticalCenter
            count: targetsOverview.tCount
            jobName: targetsOverview.jobName
            isC1InsteadOfDCP: targetsOverview.isC1InsteadOfDCP
            showName: false
        }
    }

    GridView {
        id: tiles
        objectName: "tiles"
        x: props.u40
        y: band.height + props.u20
        width: parent.width - props.u80
        height: closeBar.y - y
        clip: true
        cellWidth: props.u280
        cellHeight: props.u330
        boundsBehavior: Flickable.StopAtBounds
        model: targetModel
        delegate: TargetTileView {
            objectName: "tile" + index
            targetName: name
            jobModel: model
            jobIcon: targetIcon
            iconTint: {
                var tint = ombrelQt.getTargetTint(targetsOverview.jobName, Number(targetIndex));
                return tint === "" ? "transparent" : tint;
            }
            isC1InsteadOfDCP: targetsOverview.isC1InsteadOfDCP
        }
    }

    ScrollBar {
        flickable: tiles
    }

    CloseBottomBar {
        id: closeBar
        objectName: "closeBar"
        y: targetsOverview.usableHeight - props.u125
    }
}
