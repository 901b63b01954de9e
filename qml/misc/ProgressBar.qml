import QtQuick 2.3

// A rounded bar for a value 0..100 (a number or a number text): the left cap
// shows above 1, the middle and the right cap above 5, so a barely started
// task shows a dot rather than a sliver.
Item {
    id: bar

    property var progressValue: 0
    property color progressColor: "white"
    property bool hideCorners: false
    readonly property real value: Math.max(0, Math.min(100, Number(progressValue) || 0))
    readonly property real middleWidth: (width - height / 2) * value / 100

    height: props.u10

    Rectangle {
        id: leftCap
        objectName: "leftCap"
        visible: bar.value > 1 && !bar.hideCorners
        width: bar.height
        height: bar.height
        radius: height / 2
        color: bar.progressColor
    }
    Rectangle {
        id: middle
        objectName: "middle"
        visible: bar.value > 5
        x: bar.height / 2
        width: bar.middleWidth
        height: bar.height
        color: bar.progressColor
    }
    Rectangle {
        id: rightCap
        objectName: "rightCap"
        visible: bar.value > 5 && !bar.hideCorners
        x: Math.max(0, bar.height / 2 + bar.middleWidth - bar.height)
        width: bar.height
        height: bar.height
        radius: height / 2
        color: bar.progressColor
    }
}
