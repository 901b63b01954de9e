import QtQuick 2.3
import "../misc"

// A chart seen at a slant above its shadow, as the job carousel shows it.
// This form draws the picture flat and tilted with a tint, so it renders with
// Qt Quick's software renderer as well; the animated sheet replaces the body
// and keeps these properties and functions.
// States: IDLE; nextTargetAnimation moves picture and shadow in from the
// right with a bounce; fadeAway fades both out; setOpacity sets both.
Item {
    id: render

    property real posx: 0
    property real posy: 0
    property real shadowOffset: props.u270
    property real sizew: props.u500
    property real sizeh: props.u300
    property url ticon: ""
    property string ttint: ""
    property bool halftone: true
    property int moveInTime: 1500
    property real moveInOffsetX: 800
    property real moveInOffsetY: 450
    property real offsetX: 0
    property real offsetY: 0

    state: "IDLE"

    function setOpacity(value) {
        picture.opacity = value;
        shadow.opacity = value;
    }

    function fadeAway() {
        moveIn.stop();
        fade.restart();
    }

    function nextTargetAnimation() {
        fade.stop();
        setOpacity(1);
        moveIn.restart();
    }

    // Where the flat form draws the chart inside the area the sheet would take.
    readonly property real pictureX: posx + props.u80
    readonly property real pictureY: posy + props.u90
    readonly property real centerX: pictureX + sizew * 0.4
    readonly property real centerY: pictureY + sizeh * 0.4

    SoftShadow {
        id: shadow
        objectName: "shadow"
        x: render.pictureX + render.offsetX
        y: render.pictureY + render.offsetY + render.sizeh * 0.8 - height / 3
        width: render.sizew * 0.8
        height: render.sizeh * 0.18
    }

    Item {
        id: picture
        objectName: "picture"
        x: render.pictureX + render.offsetX
        y: render.pictureY + render.offsetY
        width: render.sizew * 0.8
        height: render.sizeh * 0.8
        rotation: -4

        Image {
            id: image
            anchors.fill: parent
            source: render.ticon
            sourceSize.width: render.sizew
            sourceSize.height: render.sizeh
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        Rectangle {
            anchors.centerIn: image
            width: image.paintedWidth
            height: image.paintedHeight
            color: render.ttint === "yellow" ? "#E7C71F" : (render.ttint === "blue" ? "#3F6FD6" : "transparent")
            opacity: render.halftone ? 0.25 : 0
        }
    }

    ParallelAnimation {
        id: moveIn
        NumberAnimation { target: render; property: "offsetX"; from: render.moveInOffsetX; to: 0
                          duration: render.moveInTime; easing.type: Easing.OutBounce }
        NumberAnimation { target: render; property: "offsetY"; from: -render.moveInOffsetY; to: 0
                          duration: render.moveInTime; easing.type: Easing.OutBounce }
        onStarted: render.state = "MOVEIN"
        onStopped: render.state = "IDLE"
    }

    ParallelAnimation {
        id: fade
        NumberAnimation { target: picture; property: "opacity"; from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { target: shadow; property: "opacity"; from: 1; to: 0; duration: 900; easing.type: Easing.InOutQuad }
        onStarted: render.state = "FADE"
        onStopped: render.state = "IDLE"
    }

    states: [State { name: "IDLE" }, State { name: "MOVEIN" }, State { name: "FADE" }]
}
