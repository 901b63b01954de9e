import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// The delta-E figures of the shot: the formula, the delta-E at the quantile
// the slider sets, the quality-control method with its verdict, and REPORT,
// which writes the HTML report. In quality-control mode the formula and the
// method can be chosen; they are written to the chart item, which judges the
// patches again.
Row {
    id: group

    property var chartItem: null
    property bool qualityControl: false
    readonly property bool showQCPassed: ombrelQt.isShowQCPassed()
    readonly property bool methodChoosers: qualityControl && showQCPassed
    readonly property alias slider: slider
    readonly property alias formulaCombo: formulaCombo
    readonly property alias methodCombo: methodCombo
    // The method as the expert settings show it: the chart item holds the
    // stored value ("Custom"), the list's label is in the user's language.
    readonly property string methodLabel: chartItem ? Script.getLabelFromValue("cbqualityControl", chartItem.qcMethodValue) : ""

    spacing: props.u15
    height: props.u75

    // The slider shows the chart item's quantile.
    function takeSliderValue() {
        if (chartItem)
            slider.setZoom(chartItem.qaSliderValue);
    }

    Connections {
        target: group.chartItem
        ignoreUnknownSignals: true
        function onSignalDeltaEChanged() { group.takeSliderValue(); }
    }

    Text {
        objectName: "formulaLabel"
        visible: !group.qualityControl
        anchors.verticalCenter: parent.verticalCenter
        text: group.chartItem ? group.chartItem.qaMethodValue : ""
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_14
    }
    // The script's table sets the title and the height; these boxes sit in
    // a bar without either.
    ComboBoxLock {
        id: formulaCombo
        objectName: "formulaCombo"
        visible: group.qualityControl
        anchors.verticalCenter: parent.verticalCenter
        superItem: formulaCombo
        dataProvider: "cbprofileOptimization"
        // The box shows what the chart item judges by, the job's formula as a
        // run opens: a choice goes to the chart item and comes back here.
        currentSelection: group.chartItem ? group.chartItem.qaMethodValue : ""
        keepSelectionClear: true
        lockEnabled: false
        infoEnabled: false
        comboSelectionWidth: props.u120
        comboSelectorWidth: props.u35
        Component.onCompleted: {
            comboHeight = props.u35;
            title = "";
        }
        function valueChanged(value) {
            if (group.chartItem)
                group.chartItem.qaMethodValue = value;
        }
    }

    Text {
        objectName: "deltaEValue"
        width: props.u30
        anchors.verticalCenter: parent.verticalCenter
        text: group.chartItem ? group.chartItem.deltaEValue : ""
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_14
    }

    ZoomSlider {
        id: slider
        objectName: "qaSlider"
        width: 200
        anchors.verticalCenter: parent.verticalCenter
        maxpercent: 1
        showValue: false
        showMarkers: true
        function zoomChanged(value) {
            if (group.chartItem)
                group.chartItem.qaSliderValue = value;
        }
    }

    Rectangle {
        objectName: "verdict"
        visible: group.methodChoosers
        width: 12
        height: 12
        anchors.verticalCenter: parent.verticalCenter
        color: group.chartItem && group.chartItem.qualityControlPassed ? "#9BE08E" : "#E83613"
    }

    Text {
        objectName: "methodLabel"
        visible: !group.methodChoosers
        anchors.verticalCenter: parent.verticalCenter
        text: group.methodLabel
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_14
    }
    ComboBoxLock {
        id: methodCombo
        objectName: "methodCombo"
        visible: group.methodChoosers
        anchors.verticalCenter: parent.verticalCenter
        superItem: methodCombo
        dataProvider: "cbqualityControl"
        // Likewise the method: never one chosen for another job or run.
        currentSelection: group.methodLabel
        keepSelectionClear: true
        lockEnabled: false
        infoEnabled: false
        comboSelectionWidth: props.u200
        comboSelectorWidth: props.u35
        Component.onCompleted: {
            comboHeight = props.u35;
            title = "";
        }
        function valueChanged(value) {
            if (group.chartItem)
                group.chartItem.qcMethodValue = value;
        }
    }

    BasicButton {
        id: reportButton
        objectName: "reportButton"
        parentItem: reportButton
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("REPORT")
        function onClicked() {
            if (group.chartItem)
                group.chartItem.action = "writeReport";
        }
    }
}
