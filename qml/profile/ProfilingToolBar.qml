import QtQuick 2.3
import "../misc/Handlers.js" as Handlers

// The chart's tools, from the top: zoom in, zoom out, rotate left and
// right, the 4- or 9-point mask, the colour picker, the signal colours
// ("eye"), and the gray and primary corrections. In state GRID (grid
// placement) the rotation, mask and picker tools show and the corrections do
// not; in state QA (quality control) it is the other way round, each
// correction only when the job's expert settings choose it. The eye shows
// once the shot has an image profile. While measuring, rotate left starts
// the instrument and the other grid tools do nothing. The correction
// buttons call toggleCorrectionPanel (type) on parentItem.
Rectangle {
    id: toolBar

    property var chartItem: null
    property var parentItem: null
    property bool measuring: false
    property bool eyeShown: false
    property bool eyeOn: true
    property bool grayChosen: false
    property bool primChosen: false
    readonly property real buttonHeight: height / 9
    readonly property bool gridTools: state === "GRID"

    width: props.u100
    color: "#23242B"
    state: "GRID"

    function act(word) {
        if (chartItem)
            chartItem.action = word;
    }

    // Asked again each time the page shows.
    function refresh() {
        grayChosen = ombrelQt.isColorCorrectionChosen("gray");
        primChosen = ombrelQt.isColorCorrectionChosen("prim");
    }

    function correctionClicked(type) {
        if (ombrelQt.isColorEditAllowed())
            Handlers.call(parentItem, "toggleCorrectionPanel", type);
    }

    Connections {
        target: ombrelQt
        function onHasImageProfileChanged() {
            toolBar.eyeShown = ombrelQt.hasImageProfile();
            if (toolBar.eyeShown)
                toolBar.eyeOn = ombrelQt.getShowSignalPatchColors();
        }
    }

    Column {
        width: parent.width

        ToolBarButton {
            id: zoomInButton
            objectName: "zoomInButton"
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: zoomInButton
            icon: "qrc:/images/tool_zoom_in.svg"
            function onClicked() { toolBar.act("zoomIn"); }
        }
        ToolBarButton {
            id: zoomOutButton
            objectName: "zoomOutButton"
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: zoomOutButton
            icon: "qrc:/images/tool_zoom_out.svg"
            function onClicked() { toolBar.act("zoomOut"); }
        }
        ToolBarButton {
            id: rotateLeftButton
            objectName: "rotateLeftButton"
            visible: toolBar.gridTools
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: rotateLeftButton
            icon: toolBar.measuring ? "qrc:/images/tool_measure.svg" : "qrc:/images/tool_rotate_left.svg"
            function onClicked() {
                if (toolBar.measuring)
                    ombrelQt.initMeasure();
                else
                    toolBar.act("rotateCCW");
            }
        }
        ToolBarButton {
            id: rotateRightButton
            objectName: "rotateRightButton"
            visible: toolBar.gridTools
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: rotateRightButton
            icon: "qrc:/images/tool_rotate_right.svg"
            function onClicked() {
                if (!toolBar.measuring)
                    toolBar.act("rotateCW");
            }
        }
        ToolBarButton {
            id: maskButton
            objectName: "maskButton"
            visible: toolBar.gridTools
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: maskButton
            icon: toolBar.chartItem && toolBar.chartItem.isMaskExtended ? "qrc:/images/tool_mask_9.svg"
                                                                        : "qrc:/images/tool_mask_4.svg"
            function onClicked() {
                if (!toolBar.measuring)
                    toolBar.act("toggleMaskExtended");
            }
        }
        ToolBarButton {
            id: pickerButton
            objectName: "pickerButton"
            visible: toolBar.gridTools
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: pickerButton
            icon: "qrc:/images/tool_picker.svg"
            function onClicked() {
                if (!toolBar.measuring)
                    toolBar.act("togglePicker");
            }
        }
        ToolBarButton {
            id: eyeButton
            objectName: "eyeButton"
            visible: toolBar.eyeShown
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: eyeButton
            icon: toolBar.eyeOn ? "qrc:/images/tool_eye_on.svg" : "qrc:/images/tool_eye_off.svg"
            function onClicked() {
                toolBar.act("toggleEye");
                toolBar.eyeOn = ombrelQt.getShowSignalPatchColors();
            }
        }
        ToolBarButton {
            id: grayButton
            objectName: "grayButton"
            visible: !toolBar.gridTools && toolBar.grayChosen
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: grayButton
            icon: "qrc:/images/tool_gray_edit.svg"
            function onClicked() { toolBar.correctionClicked("gray"); }
        }
        ToolBarButton {
            id: primButton
            objectName: "primButton"
            visible: !toolBar.gridTools && toolBar.primChosen
            width: parent.width
            height: toolBar.buttonHeight
            parentItem: primButton
            icon: "qrc:/images/tool_color_edit.svg"
            function onClicked() { toolBar.correctionClicked("prim"); }
        }
    }

    states: [State { name: "GRID" }, State { name: "QA" }]
}
