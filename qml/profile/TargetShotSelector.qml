import QtQuick 2.3
import QtQuick.XmlListModel 2.0
import "../target"
import "../script.js" as Script

// The job's targets side by side, the selected one on a light background.
// Clicking a target makes it the one to work on; a target with several shots
// shows their number, and clicking that number on the selected target lists
// its shots instead, from which one is chosen (then the targets return). In
// a dual-illuminant job each target says which shot it wants.
Item {
    id: selector

    property bool measuring: false
    property bool isC1InsteadOfDCP: currentJob.isC1InsteadOfDCP === true
    property int selectedIndex: 0
    property bool showingShots: false
    readonly property int targetCount: Number(currentJob.targetCount) || 0
    readonly property alias targetModel: targetModel
    readonly property alias shotModel: shotModel
    readonly property alias list: list

    function isFirstTargetSelected() {
        return selectedIndex === 0;
    }

    function isLastTargetSelected() {
        return selectedIndex + 1 >= targetCount;
    }

    // The corrections are set up again for the newly chosen target.
    function selectTarget(index) {
        ombrelQt.setSetupColorCorrectionsAllowed();
        ombrelQt.selectTarget4Profiling(index);
        ombrelQt.emitSignalCorrectionEnabledChanged();
        selectedIndex = index;
    }

    function selectNextTarget() {
        if (selectedIndex + 1 < targetCount)
            selectTarget(selectedIndex + 1);
    }

    function selectPreviousTarget() {
        if (selectedIndex > 0)
            selectTarget(selectedIndex - 1);
    }

    function shotClicked(index) {
        ombrelQt.loadShot4Profiling(index);
        showingShots = false;
    }

    XmlListModel {
        id: targetModel
        xml: currentJob.targets === undefined ? "" : currentJob.targets
        query: "/targets/target"
        XmlRole { name: "targetName"; query: "name/string()" }
        XmlRole { name: "_index"; query: "index/string()" }
        XmlRole { name: "isClone"; query: "isClone/string()" }
        XmlRole { name: "targetIcon"; query: "targetIcon/string()" }
        XmlRole { name: "_shotsCount"; query: "shotsCount/string()" }
        XmlRole { name: "_isCurrent"; query: "boolean(@current)" }
        // The controller marks the target it made current.
        onStatusChanged: {
            if (status !== XmlListModel.Ready)
                return;
            for (var i = 0; i < count; ++i) {
                if (get(i)._isCurrent) {
                    selector.selectedIndex = i;
                    break;
                }
            }
        }
    }

    XmlListModel {
        id: shotModel
        xml: currentJob.currentTargetShots === undefined ? "" : currentJob.currentTargetShots
        query: "/shots/shot"
        XmlRole { name: "_index"; query: "index/string()" }
        XmlRole { name: "path"; query: "path/string()" }
        XmlRole { name: "targetIcon"; query: "targetIcon/string()" }
        XmlRole { name: "_isCurrent"; query: "boolean(@current)" }
    }

    ListView {
        id: list
        objectName: "selectorList"
        anchors.fill: parent
        orientation: ListView.Horizontal
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: selector.showingShots ? shotModel : targetModel
        delegate: Rectangle {
            id: cell
            readonly property bool isShot: selector.showingShots
            readonly property bool isCurrent: isShot ? model._isCurrent === true : index === selector.selectedIndex
            readonly property int shotsCount: Number(model._shotsCount) || 0
            readonly property string tint: isShot ? "" : ombrelQt.getTargetTint(currentJob.name, Number(model._index))
            objectName: (isShot ? "shot" : "target") + index
            width: props.u115
            height: list.height
            color: isCurrent ? "#E0E0E0" : "transparent"

            function numberClicked() {
                if (isShot)
                    selector.shotClicked(index);
                else if (isCurrent)
                    selector.showingShots = true;
                else
                    selector.selectTarget(index);
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    if (cell.isShot)
                        selector.shotClicked(index);
                    else
                        selector.selectTarget(index);
                }
            }
            TargetIcon {
                id: icon
                objectName: "icon"
                x: (cell.width - props.u60) / 2
                y: (cell.height - props.u40) / 2 - (light.visible ? props.u10 : 0)
                icon_w: props.u60
                icon_h: props.u40
                iconOpacity: 0.5
                ticon: model.targetIcon
                isC1InsteadOfDCP: selector.isC1InsteadOfDCP
                showShots: cell.isShot || (cell.shotsCount > 1 && !selector.measuring)
                shotsCount: cell.isShot ? Number(model._index) : cell.shotsCount
                parentItem: cell
            }
            Text {
                id: light
                objectName: "shotWanted"
                visible: text !== ""
                anchors.horizontalCenter: icon.horizontalCenter
                y: icon.y + icon.height + props.u5
                width: cell.width - props.u10
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                text: Script.shotWanted(cell.tint, true)
                color: "#1C1F27"
                font.family: robotoMedium.name
                font.pointSize: props.FT_12
            }
            Rectangle {
                x: cell.width - width
                y: props.u15
                width: 1
                height: cell.height - 2 * props.u15
                color: "#C0C0C0"
            }
        }
    }
}
