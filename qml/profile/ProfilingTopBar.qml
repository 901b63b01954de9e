import QtQuick 2.3

// The bar above the chart: the owl and the job's targets to choose from,
// and in the quality-control top bar also the delta-E group at the right
// (shown while the shot has an image profile; its choosers in
// quality-control mode only).
Rectangle {
    id: bar

    property bool withDeltaE: false
    property bool deltaEShown: false
    property bool qualityControl: false
    property bool measuring: false
    property var chartItem: null
    readonly property alias selector: selector
    readonly property alias deltaEGroup: deltaEGroup

    height: props.u75
    color: "white"

    Image {
        id: owl
        objectName: "owl"
        x: props.u25
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/images/owl_head.svg"
        width: props.u50
        height: props.u50
        sourceSize.width: width
        sourceSize.height: height
    }

    TargetShotSelector {
        id: selector
        objectName: "selector"
        x: props.u100
        width: (deltaEGroup.visible ? deltaEGroup.x : bar.width) - x - props.u20
        height: bar.height
        measuring: bar.measuring
    }

    DeltaEGroup {
        id: deltaEGroup
        objectName: "deltaEGroup"
        visible: bar.withDeltaE && bar.deltaEShown
        x: bar.width - width - props.u25
        chartItem: bar.chartItem
        qualityControl: bar.qualityControl
    }

    Rectangle {
        y: bar.height - 1
        width: bar.width
        height: 1
        color: "#E3E7EC"
    }
}
