import QtQuick 2.3
import QtQml.Models 2.2
import "../misc"
import "../bottom"
import "../script.js" as Script

// The job manager: every job as a tile, with the sort toggle and NEW below.
// With fixed sorting a tile can be dragged by its move icon to another place;
// the page reports the move to the controller as it happens (prepare) and at
// the drop (now), and the controller keeps the order.
Rectangle {
    id: manageJobs

    property real usableHeight: height + props.u50
    property string movingJob: ""
    property int movingIndex: -1
    readonly property bool sortingAuto: bottomBar.sortToggle.isAuto
    readonly property alias grid: grid
    readonly property alias jobsModel: jobsModel
    readonly property alias visualModel: visualModel
    readonly property alias duplicateAlert: duplicateAlert
    readonly property alias deleteAlert: deleteAlert
    readonly property real dragMargin: 15

    visible: false
    color: "#EDF1F2"

    function show() {
        visible = true;
        console.log("CURRENT INDEX:" + allJobs.currentIndex);
        if (allJobs.currentIndex !== undefined && allJobs.currentIndex >= 0)
            grid.positionViewAtIndex(allJobs.currentIndex, GridView.Contain);
    }

    function hide() {
        visible = false;
    }

    function tilePressed() {
        ombrelQt.movedJobReset();
    }

    function tileClicked(jobName) {
        if (ombrelQt.setCurrentJob(jobName, "tileView", false))
            ombrelQt.refreshCurrentJob4UI();
    }

    function editJob(jobName) {
        if (ombrelQt.setCurrentJob(jobName, "edit", false))
            ombrelQt.refreshCurrentJob4UI();
        Script.goSelectTargets();
    }

    function askDuplicate(jobName) {
        duplicateAlert.sourceJob = jobName;
        duplicateAlert.nameText = jobName + " " + qsTr("Copy");
        duplicateAlert.visible = true;
        duplicateAlert.focusName();
    }

    function askDelete(jobName) {
        deleteAlert.job = jobName;
        deleteAlert.titleText = qsTr("DELETE JOB") + " \"" + jobName + "\"";
        deleteAlert.visible = true;
    }

    // Moving a tile. Only with fixed sorting; the tile's visual place follows
    // the mouse over the other tiles (inside their inner margin).
    function beginMove(jobName, visualIndex) {
        if (sortingAuto)
            return false;
        movingJob = jobName;
        movingIndex = visualIndex;
        return true;
    }

    function moveTo(visualIndex) {
        if (movingJob === "" || visualIndex < 0 || visualIndex >= visualModel.items.count
                || visualIndex === movingIndex)
            return;
        ombrelQt.movedJobPrepare(movingJob, movingIndex, visualIndex);
        visualModel.items.move(movingIndex, visualIndex);
        movingIndex = visualIndex;
    }

    function dragAt(windowX, windowY) {
        if (movingJob === "")
            return;
        var p = grid.mapFromItem(null, windowX, windowY);
        if (p.y > grid.height - props.u200)
            grid.contentY = Math.min(grid.contentY + props.u25,
                                     Math.max(0, grid.contentHeight - grid.height));
        else if (p.y < 0)
            grid.contentY = Math.max(0, grid.contentY - props.u25);
        var cx = p.x + grid.contentX;
        var cy = p.y + grid.contentY;
        var index = grid.indexAt(cx, cy);
        if (index < 0)
            return;
        var column = Math.floor(cx / grid.cellWidth);
        var row = Math.floor(cy / grid.cellHeight);
        var inX = cx - column * grid.cellWidth;
        var inY = cy - row * grid.cellHeight;
        if (inX < dragMargin || inX > props.u280 - dragMargin || inY < dragMargin || inY > props.u280 - dragMargin)
            return;
        moveTo(index);
    }

    function endMove() {
        if (movingJob === "")
            return;
        ombrelQt.movedJobNow();
        movingJob = "";
        movingIndex = -1;
    }

    JobsModel {
        id: jobsModel
        xml: allJobs.xml
    }

    DelegateModel {
        id: visualModel
        model: jobsModel
        delegate: Item {
            id: cell
            width: grid.cellWidth
            height: grid.cellHeight
            JobTileView {
                // The role "model" hides the delegate's model object: roles are read by name.
                objectName: "tile_" + jobname
                x: (cell.width - width) / 2
                y: props.u25
                parentItem: manageJobs
                jobName: jobname
                cameraModel: model
                icon: targetIcon
                targetsCount: parseInt(_targetsCount) || 0
                isC1InsteadOfDCP: _isC1InsteadOfDCP === "true"
                isEnabled: _isEnabled
                isCurrent: jobname === currentJob.name
                isMoving: manageJobs.movingJob === jobname
                moveInProgress: manageJobs.movingJob !== ""
                sortingAuto: manageJobs.sortingAuto
                visualIndex: cell.DelegateModel.itemsIndex
            }
        }
    }

    GridView {
        id: grid
        objectName: "tileGrid"
        x: (parent.width - width) / 2
        width: Math.max(1, Math.floor((parent.width - props.u40) / cellWidth)) * cellWidth
        height: manageJobs.usableHeight - props.u150
        cellWidth: props.u280
        cellHeight: props.u330
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: manageJobs.movingJob === ""
        model: visualModel
    }

    ScrollBar {
        flickable: grid
        x: manageJobs.width - width - props.u5
    }

    JobManagerBottomBar {
        id: bottomBar
        objectName: "jobManagerBar"
        y: manageJobs.usableHeight - props.u125
    }

    AlertDuplicateJob {
        id: duplicateAlert
        objectName: "duplicateAlert"
        property string sourceJob: ""
        parentItem: duplicateAlert
        function duplicateJob(newName) {
            ombrelQt.duplicateJob(sourceJob, newName);
        }
    }

    AlertDeleteJob {
        id: deleteAlert
        objectName: "deleteAlert"
        property string job: ""
        parentItem: deleteAlert
        function deleteJob() {
            ombrelQt.deleteJob(job);
        }
    }
}
