import QtQuick 2.3
import "../misc"
import "../misc/Handlers.js" as Handlers

// One target definition in the target selection: its picture, maker, model,
// default reference and patch layout. A target the job does not use shows,
// while the mouse is over it, a dark overlay with SELECT; a used target
// shows a green one whose left half takes it off the job (red while the
// mouse is there) and whose right half adds another instance of it. The
// reference button shows in both. The row reports to parentItem:
// selectClicked (name), deselectClicked (name) and
// referenceClicked (name, reference folder).
Item {
    id: row

    property var parentItem: null
    property string targetName: ""
    property string manufacturer: ""
    property string targetModel: ""
    property string reference: ""
    property string referenceFolder: ""
    property url targetIcon: ""
    property string patches: ""
    property string columns: ""
    property string rows: ""
    property bool marked: false

    readonly property bool hovered: area.containsMouse
    readonly property bool overLeftHalf: hovered && area.mouseX < width / 2
    // What the overlay says, and in which colour.
    readonly property string overlayText: !marked ? qsTr("SELECT")
        : !hovered ? qsTr("ALREADY SELECTED")
        : overLeftHalf ? qsTr("CLICK TO DESELECT / REMOVE INSTANCES") : qsTr("CLICK TO ADD MORE INSTANCES")
    readonly property color overlayColor: !marked ? "#111111" : (overLeftHalf ? "#9A615B" : "#7C9766")

    height: props.u270

    TargetIcon {
        objectName: "icon"
        x: props.u40
        anchors.verticalCenter: parent.verticalCenter
        ticon: row.targetIcon
    }

    Column {
        x: props.u300
        anchors.verticalCenter: parent.verticalCenter
        width: props.u360
        spacing: props.u5
        LabelDesc { width: parent.width; text: qsTr("MANUFACTURER") }
        LabelContent { objectName: "manufacturer"; width: parent.width; text: row.manufacturer }
        Item { width: 1; height: props.u10 }
        LabelDesc { width: parent.width; text: qsTr("MODEL") }
        LabelContent { objectName: "model"; width: parent.width; text: row.targetModel }
        Item { width: 1; height: props.u10 }
        LabelDesc { width: parent.width; text: qsTr("DEFAULT REFERENCE") }
        LabelContent { objectName: "reference"; width: parent.width; text: row.reference }
    }

    Column {
        x: props.u700
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(props.u150, row.width - x - props.u40)
        spacing: props.u5
        LabelDesc { width: parent.width; text: qsTr("PATCHES") }
        LabelContent { objectName: "patches"; width: parent.width; text: row.patches }
        Item { width: 1; height: props.u10 }
        LabelDesc { width: parent.width; text: qsTr("COLUMNS") }
        LabelContent { objectName: "columns"; width: parent.width; text: row.columns }
        Item { width: 1; height: props.u10 }
        LabelDesc { width: parent.width; text: qsTr("ROWS") }
        LabelContent { objectName: "rows"; width: parent.width; text: row.rows }
    }

    Rectangle {
        objectName: "separator"
        y: row.height - height
        width: row.width
        height: 2
        color: "white"
    }

    MouseArea {
        id: area
        objectName: "rowArea"
        width: row.width
        height: row.height - 2
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (row.marked && mouse.x < width / 2)
                Handlers.call(row.parentItem, "deselectClicked", row.targetName);
            else
                Handlers.call(row.parentItem, "selectClicked", row.targetName);
        }

        Item {
            id: overlay
            objectName: "overlay"
            anchors.fill: parent
            visible: row.marked || row.hovered

            Rectangle {
                objectName: "overlayColour"
                anchors.fill: parent
                color: row.overlayColor
                opacity: 0.9
            }

            Column {
                anchors.centerIn: parent
                spacing: props.u20
                Text {
                    objectName: "overlayText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: row.overlayText
                    color: "white"
                    font.family: robotoBold.name
                    font.bold: true
                    font.pointSize: props.FT_24
                }
                BasicButton {
                    id: referenceButton
                    objectName: "referenceButton"
                    parentItem: referenceButton
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: row.reference
                    buttonColor: "#3B404C"
                    function onClicked() {
                        Handlers.call(row.parentItem, "referenceClicked", row.targetName, row.referenceFolder);
                    }
                }
            }
        }
    }
}
