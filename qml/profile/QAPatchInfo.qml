import QtQuick 2.3

// The readings of the patch under the mouse (qaPatchInfo): a swatch of its
// reference colour over one of the colour the profile gives it, and a table
// of L, a, b, C and H with the reference, the difference and the profile's
// value, the a-b distance, and the mean, the patch's and the largest delta-E.
// It sits above the point when that lies in the lower half of the chart,
// else below it, with a tip pointing at it. While measuring only the
// reference shows. It gives way to the colour picker.
Item {
    id: popup

    property real chartHeight: parent ? parent.height : 0
    property bool measuring: false
    readonly property real pointX: Number(qaPatchInfo.x) || 0
    readonly property real pointY: Number(qaPatchInfo.y) || 0
    readonly property bool above: pointY > chartHeight / 2
    readonly property real labelWidth: props.u40
    readonly property real columnWidth: measuring ? props.u50 : props.u80
    readonly property real lineHeight: height / 8

    visible: qaPatchInfo.visible === true && qaColorPicker.visible !== true
    width: measuring ? props.u150 : props.u350
    height: props.u160
    x: pointX - width / 2
    y: above ? pointY - 10 - height : pointY + 10
    z: 50

    function text(key) {
        var value = qaPatchInfo[key];
        return value === undefined ? "" : String(value);
    }

    // A value after its sign; nothing without a value.
    function labelled(sign, key) {
        var value = text(key);
        return value === "" ? "" : sign + " " + value;
    }

    function colour(key) {
        var value = qaPatchInfo[key];
        return value === undefined || value === "" ? "transparent" : value;
    }

    // The tip, a turned square half under the box.
    Rectangle {
        objectName: "tip"
        width: props.u15
        height: props.u15
        rotation: 45
        x: (popup.width - width) / 2
        y: popup.above ? popup.height - height / 2 : -height / 2
        color: "#E3E7EC"
    }

    Rectangle {
        anchors.fill: parent
        color: "#E3E7EC"
        radius: props.u5
    }

    Column {
        objectName: "swatches"
        x: props.u5
        y: props.u5
        width: props.u40
        Rectangle {
            objectName: "refSwatch"
            width: parent.width
            height: popup.measuring ? popup.height - props.u10 : (popup.height - props.u10) / 2
            color: popup.colour("refColor")
        }
        Rectangle {
            objectName: "profSwatch"
            visible: !popup.measuring
            width: parent.width
            height: (popup.height - props.u10) / 2
            color: popup.colour("profColor")
        }
    }

    Column {
        objectName: "table"
        x: props.u50
        width: popup.width - x - props.u5
        Repeater {
            model: [
                ["", qsTr("Reference"), "\u0394", qsTr("Profile")],
                [" L:", popup.text("refL"), popup.text("delL"), popup.text("profL")],
                [" a:", popup.text("refA"), popup.text("delA"), popup.text("profA")],
                [" b:", popup.text("refB"), popup.text("delB"), popup.text("profB")],
                [" C:", popup.text("refC"), popup.text("delC"), popup.text("profC")],
                [" H:", popup.text("refH"), popup.text("delH"), popup.text("profH")],
                ["\u0394ab:", "", popup.text("delAB"), ""],
                ["\u0394E:", popup.labelled("\u00f8", "avgDE"), popup.text("delE"), popup.labelled(qsTr("max"), "maxDE")]
            ]
            delegate: Rectangle {
                id: line
                readonly property var cells: modelData
                objectName: "line" + index
                width: parent.width
                height: popup.lineHeight
                color: index % 2 === 1 ? "white" : "transparent"
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Repeater {
                        model: popup.measuring ? 2 : 4
                        delegate: Text {
                            objectName: "cell" + index
                            width: index === 0 ? popup.labelWidth : popup.columnWidth
                            text: line.cells[index]
                            color: "#1C1F27"
                            elide: Text.ElideRight
                            font.family: index === 0 ? robotoBold.name : robotoMedium.name
                            font.bold: index === 0
                            font.pointSize: props.FT_10
                        }
                    }
                }
            }
        }
    }
}
