import QtQuick 2.8
import QtGraphicalEffects 1.0
import CppZoomedArea 1.0

// The colour picker over the chart: the magnifier's enlarged neighbourhood
// of the picked point in a round lens centred on it (qaColorPicker), and
// below it, behind a tip, a white box with the picked colour and its red,
// green and blue values. A click on it closes it. The lens is round and
// casts a shadow where shaders are drawn; Qt Quick's software renderer
// shows it square.
Item {
    id: picker

    readonly property bool shaderDrawn: GraphicsInfo.api === GraphicsInfo.OpenGL
    readonly property alias zoom: zoom
    readonly property real lensSize: zoom.sampleWidth

    visible: qaColorPicker.visible === true
    width: lensSize
    height: lensSize + props.u10 + infoBox.height
    x: (Number(qaColorPicker.x) || 0) - lensSize / 2
    y: (Number(qaColorPicker.y) || 0) - zoom.sampleHeight / 2
    z: 60

    // The effects are made only where they can be drawn.
    Loader {
        active: picker.shaderDrawn
        anchors.fill: lens
        sourceComponent: DropShadow {
            source: lens
            horizontalOffset: 5
            verticalOffset: 5
            radius: 8
            samples: 17
            color: "#80000000"
        }
    }

    Item {
        id: lens
        objectName: "lens"
        width: zoom.sampleWidth
        height: zoom.sampleHeight

        CppZoomedArea {
            id: zoom
            width: sampleWidth
            height: sampleHeight
            visible: !picker.shaderDrawn
        }
        Rectangle {
            id: roundMask
            anchors.fill: parent
            radius: width / 2
            visible: false
        }
        Loader {
            active: picker.shaderDrawn
            anchors.fill: parent
            sourceComponent: OpacityMask {
                source: zoom
                maskSource: roundMask
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: picker.shaderDrawn ? width / 2 : 0
            color: "transparent"
            border.color: "white"
            border.width: 3
        }
    }

    Rectangle {
        objectName: "tip"
        width: props.u15
        height: props.u15
        rotation: 45
        x: (picker.width - width) / 2
        y: infoBox.y - height / 2
        color: "white"
    }

    Rectangle {
        id: infoBox
        objectName: "infoBox"
        y: lens.height + props.u10
        x: (picker.width - width) / 2
        width: props.u200
        height: props.u50
        radius: props.u5
        color: "white"

        Row {
            anchors.centerIn: parent
            spacing: props.u10
            Rectangle {
                objectName: "swatch"
                width: props.u30
                height: props.u30
                anchors.verticalCenter: parent.verticalCenter
                color: zoom.pixelColor === "" ? "transparent" : zoom.pixelColor
                border.color: "#D3D7DC"
            }
            Repeater {
                model: [["R", zoom.pixelRed], ["G", zoom.pixelGreen], ["B", zoom.pixelBlue]]
                delegate: Text {
                    objectName: "value" + modelData[0]
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData[1]
                    color: "#1C1F27"
                    font.family: robotoMedium.name
                    font.pointSize: props.FT_12
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: ombrelQt.toggleColorPicker(true)
    }
}
