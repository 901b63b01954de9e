import QtQuick 2.3

// One correction entry: its patch colour and the channels it corrects, L
// and, unless only lightness may change, a and b (gray patches) or C and h.
// The mouse on the row marks its patch on the chart.
Item {
    id: row

    property var entry: null
    // Where the channels' fields begin, and the width of each.
    property real fieldsX: props.u55
    property real fieldWidth: props.u85
    readonly property bool deltaLOnly: entry ? entry.allowDeltaLOnly === true : false
    readonly property bool isLab: entry ? entry.deltaIsLab === true : false

    height: props.u50

    Rectangle {
        objectName: "swatch"
        x: props.u10
        anchors.verticalCenter: parent.verticalCenter
        width: props.u40
        height: props.u40
        color: row.entry ? row.entry.color : "transparent"
        border.color: "#D3D7DC"
    }

    Row {
        x: row.fieldsX
        DeltaField {
            objectName: "fieldL"
            width: row.fieldWidth
            entry: row.entry
            channel: "L"
            limit: 100
        }
        DeltaField {
            objectName: row.isLab ? "fielda" : "fieldC"
            width: row.fieldWidth
            visible: !row.deltaLOnly
            entry: row.entry
            channel: row.isLab ? "a" : "C"
            limit: 200
        }
        DeltaField {
            objectName: row.isLab ? "fieldb" : "fieldh"
            width: row.fieldWidth
            visible: !row.deltaLOnly
            entry: row.entry
            channel: row.isLab ? "b" : "h"
            limit: row.isLab ? 200 : 360
        }
    }

    Rectangle {
        y: row.height - 1
        width: row.width
        height: 1
        color: "#E3E7EC"
    }
}
