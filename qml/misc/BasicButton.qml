import QtQuick 2.3
import "Handlers.js" as Handlers

// A dark button with a bold label and an optional icon before or after it;
// round when isCircle: a circle, stretched to a pill with round ends where
// its label (a translation, say) needs more room than the circle holds. A
// click calls onClicked on parentItem unless disabled.
Rectangle {
    id: button

    property var parentItem: null
    property string label: ""
    property url icon: ""
    property bool iconLeft: false
    property bool isCircle: false
    property bool disabled: false
    property bool nobackground: false
    property color textColor: "white"
    property color buttonColor: "#1C1F27"
    property real fontSize: props.FT_14
    readonly property bool containsMouse: mouseArea.containsMouse
    readonly property bool hasIcon: icon.toString() !== ""

    // The label's box within the circle: its corners no farther from the
    // centre than the circle's edge.
    readonly property bool labelFitsCircle: !caption.visible
        || Math.pow(caption.implicitWidth / 2, 2) + Math.pow(caption.implicitHeight / 2, 2) <= Math.pow(height / 2, 2)

    height: props.u35
    width: isCircle ? (labelFitsCircle ? height : caption.implicitWidth + props.u20)
                    : caption.implicitWidth + props.u35 + (hasIcon ? props.u25 : 0)
    radius: isCircle ? height / 2 : 0
    color: nobackground ? "transparent" : (disabled ? "#D0D0D0" : buttonColor)

    Image {
        id: iconImage
        objectName: "icon"
        visible: button.hasIcon
        source: button.icon
        width: props.u20
        height: props.u20
        sourceSize.width: width
        sourceSize.height: height
        anchors.verticalCenter: parent.verticalCenter
        x: button.isCircle ? (button.width - width) / 2
                           : (button.iconLeft ? props.u15 : caption.x + caption.implicitWidth + props.u5)
    }

    Text {
        id: caption
        objectName: "caption"
        text: button.label
        visible: !(button.isCircle && button.hasIcon)
        color: button.textColor
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: button.fontSize
        anchors.verticalCenter: parent.verticalCenter
        x: button.isCircle ? (button.width - implicitWidth) / 2
                           : (button.hasIcon ? (button.iconLeft ? props.u40 : props.u15)
                                             : (button.width - implicitWidth) / 2)
    }

    MouseArea {
        id: mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!button.disabled)
                Handlers.call(button.parentItem, "onClicked");
        }
    }
}
