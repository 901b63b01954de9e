import QtQuick 2.3
import "Handlers.js" as Handlers

// A slider for a factor 0..maxpercent held as the fraction `percentage`; the
// text shows the factor in percent. A click or drag calls zoomChanged (factor)
// on the slider; setZoom moves it without a call.
Item {
    id: slider

    property real maxpercent: 4.0
    property real percentage: 1 / maxpercent
    property bool showValue: true
    property bool disabled: false
    property bool showMarkers: false
    property bool showPercentChar: true
    readonly property string valueText: Math.round(percentage * maxpercent * 100) + (showPercentChar ? "%" : "")
    readonly property real trackWidth: width - (showValue ? valueLabel.width + props.u10 : 0)

    width: 200
    height: props.u30
    opacity: disabled ? 0.5 : 1

    function setZoom(z) {
        percentage = maxpercent > 0 ? Math.max(0, Math.min(maxpercent, z)) / maxpercent : 0;
    }

    function setFromPosition(x) {
        percentage = trackWidth > 0 ? Math.max(0, Math.min(1, x / trackWidth)) : 0;
        Handlers.call(slider, "zoomChanged", percentage * maxpercent);
    }

    Item {
        id: track
        objectName: "track"
        width: slider.trackWidth
        height: parent.height

        Rectangle {
            y: (parent.height - height) / 2
            width: slider.percentage * parent.width
            height: 4
            color: "#1C1F27"
        }
        Rectangle {
            y: (parent.height - height) / 2
            x: slider.percentage * parent.width
            width: parent.width - x
            height: 4
            color: "#D0D0D0"
        }
        Repeater {
            model: slider.showMarkers ? [0.1, 0.5, 0.9] : []
            delegate: Rectangle {
                x: modelData * track.width - width / 2
                y: (track.height - height) / 2
                width: 2
                height: props.u10
                color: "#9C9FA7"
            }
        }
        Rectangle {
            objectName: "knob"
            width: props.u15
            height: width
            radius: width / 2
            x: slider.percentage * parent.width - width / 2
            y: (parent.height - height) / 2
            color: "white"
            border.color: "#1C1F27"
            border.width: 2
        }
        MouseArea {
            anchors.fill: parent
            enabled: !slider.disabled
            onPressed: slider.setFromPosition(mouse.x)
            onPositionChanged: if (pressed) slider.setFromPosition(mouse.x)
        }
    }

    Text {
        id: valueLabel
        visible: slider.showValue
        width: props.u50
        horizontalAlignment: Text.AlignRight
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: slider.valueText
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_12
    }
}
