import QtQuick 2.7
import "../misc"

// The corrections of the profile under edit, one panel for the gray patches
// ("gray", over "grayCorrectionList") and one for the primaries ("prim",
// over "primCorrectionList"): a bar to switch them on or off and to reset
// them, a head naming the channels, and a row per patch. Opening the panel
// moves the chart half a panel width aside; closing moves it back.
Rectangle {
    id: panel

    property string type: "gray"
    property var entries: []
    property bool open: false
    property bool correctionEnabled: false
    property bool headDeltaLOnly: false
    property bool headIsLab: false
    // The controller's neutralisation range and reduction of gray
    // corrections; their sliders stay hidden.
    property real chromaMaxRange: 0
    property real chromaRange: 0
    property real chromaMaxReduction: 0
    property real chromaReduction: 0
    property bool syncing: false
    // The channels' columns, in the head and in every row: after the
    // swatch, three of them, and room on the right for the scroll bar, so
    // that every field and its + and - stay inside the panel.
    readonly property real columnsX: props.u55
    readonly property real columnWidth: (width - columnsX - props.u20) / 3
    readonly property alias toggle: toggle
    readonly property alias rows: rows

    width: props.u330
    visible: open
    color: "#F0F0F0"

    function updateCorrectionEnabled() {
        readEnabled();
        headDeltaLOnly = ombrelQt.allowDeltaLOnly(type, 0);
        headIsLab = ombrelQt.deltaIsLab(type, 0);
    }

    // Shows the controller's state without reporting it back.
    function readEnabled() {
        correctionEnabled = ombrelQt.isColorCorrectionEnabled(type);
        syncing = true;
        toggle.state = correctionEnabled ? "ENABLED" : "DISABLED";
        syncing = false;
    }

    onOpenChanged: {
        if (open) {
            chromaMaxRange = ombrelQt.getGrayCorrectionChromaMaxRange();
            chromaRange = ombrelQt.getGrayCorrectionChromaRange();
            chromaMaxReduction = ombrelQt.getGrayCorrectionChromaMaxReduction();
            chromaReduction = ombrelQt.getGrayCorrectionChromaReduction();
            ombrelQt.setMoveImage(-props.u330 / 2, 0);
        } else {
            ombrelQt.setMoveImage(props.u330 / 2, 0);
        }
    }

    Connections {
        target: ombrelQt
        enabled: panel.open
        function onSignalCorrectionEnabledChanged() { panel.readEnabled(); }
    }

    // The panel's area: leaving it takes the mark off the chart's patch.
    MouseArea {
        id: panelArea
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onExited: ombrelQt.hideHoverCenteredAtPatch()

        Rectangle {
            id: bar
            objectName: "correctionBar"
            width: parent.width
            height: props.u50
            color: "#E6ECEE"

            Text {
                x: props.u15
                anchors.verticalCenter: parent.verticalCenter
                text: panel.type === "gray" ? qsTr("Gray Edit") : qsTr("Color Edit")
                color: "#1C1F27"
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: props.FT_14
            }
            OnOffToggle {
                id: toggle
                objectName: "enableToggle"
                x: props.u140
                anchors.verticalCenter: parent.verticalCenter
                superItem: toggle
                function stateChanged(state) {
                    if (panel.syncing)
                        return;
                    panel.correctionEnabled = state === "ENABLED";
                    ombrelQt.enableColorCorrections(panel.type, panel.correctionEnabled);
                }
            }
            BasicButton {
                id: resetButton
                objectName: "resetButton"
                parentItem: resetButton
                x: parent.width - width - props.u15
                anchors.verticalCenter: parent.verticalCenter
                isCircle: true
                height: props.u40
                label: qsTr("RESET")
                fontSize: props.FT_10
                function onClicked() {
                    ombrelQt.resetColorCorrections(panel.type);
                }
            }
        }

        Item {
            id: head
            objectName: "correctionHead"
            y: bar.height
            width: parent.width
            height: props.u50

            Row {
                x: panel.columnsX
                anchors.verticalCenter: parent.verticalCenter
                Repeater {
                    model: panel.headDeltaLOnly ? [["L", "\u0394L"]]
                         : panel.headIsLab ? [["L", "\u0394L"], ["a", "\u0394a"], ["b", "\u0394b"]]
                         : [["L", "\u0394L"], ["C", "\u0394C"], ["H", "\u0394H"]]
                    delegate: Column {
                        objectName: "headColumn" + index
                        width: panel.columnWidth
                        Text {
                            text: modelData[0]
                            color: "#A0A0A0"
                            font.family: robotoMedium.name
                            font.pointSize: props.FT_12
                        }
                        Text {
                            text: modelData[1]
                            color: "#1C1F27"
                            font.family: robotoBold.name
                            font.bold: true
                            font.pointSize: props.FT_12
                        }
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "correctionRows"
            y: head.y + head.height
            width: parent.width
            height: parent.height - y
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.entries
            delegate: MouseArea {
                objectName: "correctionRow" + index
                width: rows.width
                height: props.u50
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                onEntered: ombrelQt.showHoverCenteredAtPatch(modelData.patchCol, modelData.patchRow)
                CorrectionRow {
                    width: parent.width
                    entry: modelData
                    fieldsX: panel.columnsX
                    fieldWidth: panel.columnWidth
                }
            }
        }

        ScrollBar {
            flickable: rows
        }
    }
}
