import QtQuick 2.3
import "../misc"
import "../misc/Handlers.js" as Handlers

// A target's picture with a 25 % colour overlay (its tint), a small shadow
// below it and, with showShots, a round badge with the number of shots whose
// click calls numberClicked on parentItem.
Item {
    id: targetIcon

    property url ticon: ""
    property real iconOpacity: 1
    property color iconTint: "transparent"
    property real icon_w: props.u180
    property real icon_h: props.u125
    property int shotsCount: 0
    property bool showShots: false
    property bool isC1InsteadOfDCP: false
    property var parentItem: null

    width: icon_w
    height: icon_h + icon_w / 6

    SoftShadow {
        objectName: "shadow"
        x: targetIcon.icon_w * 0.05
        y: targetIcon.icon_h - height / 3
        width: targetIcon.icon_w * 0.9
        height: targetIcon.icon_w / 6
    }

    Image {
        id: picture
        width: targetIcon.icon_w
        height: targetIcon.icon_h
        source: targetIcon.ticon
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        opacity: targetIcon.iconOpacity
        asynchronous: true
    }
    Rectangle {
        objectName: "tint"
        anchors.centerIn: picture
        width: picture.paintedWidth
        height: picture.paintedHeight
        color: targetIcon.iconTint
        opacity: 0.25
    }

    Rectangle {
        objectName: "shotsBadge"
        visible: targetIcon.showShots
        width: 27
        height: 27
        radius: width / 2
        x: targetIcon.icon_w - width / 2 - props.u5
        y: -height / 3
        color: targetIcon.isC1InsteadOfDCP ? "#60A4D8" : "#7CBF6F"
        Text {
            anchors.centerIn: parent
            text: targetIcon.shotsCount
            color: "white"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_12
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: Handlers.call(targetIcon.parentItem, "numberClicked")
        }
    }
}
