import QtQuick 2.3
import "../misc"
import "../target"

// A job in the job manager: its target icon, an on/off toggle that enables or
// disables the job, and its targets, name and camera. A tool bar (move, edit,
// duplicate, delete) shows while the mouse is over the tile. The tile asks its
// page (parentItem) for everything it does.
Item {
    id: tile

    property var parentItem: null
    property string jobName: ""
    property string cameraModel: ""
    property url icon: ""
    property int targetsCount: 0
    property bool isC1InsteadOfDCP: false
    property bool isEnabled: true
    property bool isCurrent: false
    property bool isMoving: false
    property bool moveInProgress: false
    property bool sortingAuto: true
    property int visualIndex: -1
    // The moving tile keeps its tool bar: the move icon holds the mouse until the drop.
    readonly property bool toolsShown: (tileArea.containsMouse && !moveInProgress) || isMoving
    readonly property alias toggle: toggle
    readonly property alias tools: tools

    width: props.u280
    height: props.u280

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: props.u5
        color: tile.isMoving ? "#3B404C" : (tile.isCurrent ? "#D0D0D0" : "transparent")
        border.color: tileArea.containsMouse && !tile.isMoving ? "#D0D0D0" : "transparent"
    }

    // Everything sits inside the tile's mouse area, so the tile counts as
    // hovered while the mouse is over its toggle or tool bar.
    MouseArea {
        id: tileArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPressed: tile.parentItem.tilePressed()
        onClicked: tile.parentItem.tileClicked(tile.jobName)

        TargetIcon {
            x: (tile.width - width) / 2
            y: props.u20
            ticon: tile.icon
            iconOpacity: tile.isEnabled ? 1 : 0.4
        }

        OnOffToggle {
            id: toggle
            objectName: "enableToggle"
            superItem: toggle
            x: props.u20
            y: props.u175
            state: tile.isEnabled ? "ENABLED" : "DISABLED"
            function stateChanged(newState) {
                var enabled = newState === "ENABLED";
                if (enabled === tile.isEnabled)
                    return;
                if (enabled)
                    ombrelQt.jobEnabled(tile.jobName);
                else
                    ombrelQt.jobDisabled(tile.jobName);
            }
        }

        TargetSummary {
            objectName: "summary"
            x: props.u20
            y: tile.height - height - props.u10
            width: tile.width - props.u40
            count: tile.targetsCount
            jobName: tile.jobName
            model: tile.cameraModel
            isC1InsteadOfDCP: tile.isC1InsteadOfDCP
        }

        Rectangle {
            id: tools
            objectName: "tileTools"
            visible: tile.toolsShown
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: props.u5
            width: toolRow.width + props.u10
            height: props.u40
            radius: props.u5
            color: "white"
            border.color: "#E3E7EC"

            Row {
                id: toolRow
                x: props.u5
                anchors.verticalCenter: parent.verticalCenter

                TileToolButton {
                    id: moveTool
                    objectName: "moveTool"
                    visible: !tile.sortingAuto
                    iconName: "move"
                    onDragStarted: {
                        tile.parentItem.tilePressed();
                        tile.parentItem.beginMove(tile.jobName, tile.visualIndex);
                    }
                    onDragMoved: tile.parentItem.dragAt(windowX, windowY)
                    onDragEnded: tile.parentItem.endMove()
                }
                TileToolButton {
                    objectName: "editTool"
                    iconName: "edit"
                    onClicked: tile.parentItem.editJob(tile.jobName)
                }
                TileToolButton {
                    objectName: "duplicateTool"
                    iconName: "duplicate"
                    onClicked: tile.parentItem.askDuplicate(tile.jobName)
                }
                TileToolButton {
                    objectName: "deleteTool"
                    iconName: "delete"
                    onClicked: tile.parentItem.askDelete(tile.jobName)
                }
            }
        }
    }
}
