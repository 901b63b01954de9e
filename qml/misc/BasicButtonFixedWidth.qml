import QtQuick 2.3
import "Handlers.js" as Handlers

// A button as wide as its parent. A label too long for one line is set two
// points smaller with the icon under it; with wrapping it is centred.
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
    property int elideModus: Text.ElideRight
    property int wrapModus: Text.NoWrap
    readonly property bool containsMouse: mouseArea.containsMouse
    readonly property real contentWidth: caption.contentWidth
    readonly property bool hasIcon: icon.toString() !== ""
    readonly property bool fits: measure.implicitWidth <= width - props.u10 - (hasIcon ? props.u25 : 0)

    width: parent ? parent.width : 0
    height: props.u35
    color: nobackground ? "transparent" : (disabled ? "#D0D0D0" : buttonColor)

    Text {
        id: measure
        visible: false
        text: button.label
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: button.fontSize
    }

    Column {
        anchors.centerIn: parent
        spacing: props.u5
        width: parent.width - props.u10

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: props.u5
            layoutDirection: button.iconLeft ? Qt.LeftToRight : Qt.RightToLeft

            Image {
                visible: button.hasIcon && button.fits
                source: button.icon
                width: props.u20
                height: props.u20
                sourceSize.width: width
                sourceSize.height: height
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: caption
                text: button.label
                width: Math.min(implicitWidth, button.width - props.u10 - (button.hasIcon && button.fits ? props.u25 : 0))
                color: button.textColor
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: button.fits ? button.fontSize : Math.max(1, button.fontSize - 2)
                elide: button.elideModus
                wrapMode: button.wrapModus
                horizontalAlignment: button.wrapModus === Text.NoWrap ? Text.AlignLeft : Text.AlignHCenter
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Image {
            visible: button.hasIcon && !button.fits
            anchors.horizontalCenter: parent.horizontalCenter
            source: button.icon
            width: props.u15
            height: props.u15
            sourceSize.width: width
            sourceSize.height: height
        }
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
