import QtQuick 2.3
import "Handlers.js" as Handlers

// A modal dialog over the whole window: a picture strip, a white area with the
// title and the message, and below it the buttons of the variant (a strip of
// height u70 at dialogTop + u355). With helpItem set an info icon beside the
// title calls helpClicked on it.
Item {
    id: alert

    property string titleText: ""
    property string messageText: ""
    property var helpItem: null
    readonly property real dialogWidth: props.u460
    readonly property real dialogHeight: props.u425
    readonly property real dialogLeft: (width - dialogWidth) / 2
    readonly property real dialogTop: (height - dialogHeight) / 2
    readonly property real buttonsTop: dialogTop + props.u355
    readonly property real buttonsHeight: props.u70
    readonly property real textTop: dialogTop + props.u140

    anchors.fill: parent
    visible: false
    z: 100

    Rectangle {
        anchors.fill: parent
        color: "#222222"
        opacity: 0.85
    }

    // Keeps the pages below from the mouse while the alert shows.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: dialog
        x: alert.dialogLeft
        y: alert.dialogTop
        width: alert.dialogWidth
        height: alert.dialogHeight
        color: "white"

        AlertPicture {
            width: parent.width
            height: props.u140
        }

        Column {
            x: props.u30
            y: props.u140 + props.u30
            width: parent.width - 2 * props.u30
            spacing: props.u10

            Row {
                id: titleRow
                width: parent.width
                spacing: props.u10
                Text {
                    objectName: "title"
                    width: parent.width - (helpIcon.visible ? helpIcon.width + parent.spacing : 0)
                    text: alert.titleText
                    color: "black"
                    wrapMode: Text.WordWrap
                    font.family: robotoBold.name
                    font.bold: true
                    font.pointSize: props.FT_18
                }
                Rectangle {
                    id: helpIcon
                    objectName: "helpIcon"
                    visible: alert.helpItem !== null && alert.helpItem !== undefined
                    width: props.u25
                    height: props.u25
                    radius: width / 2
                    color: "#9C9FA7"
                    Text {
                        anchors.centerIn: parent
                        text: "i"
                        color: "white"
                        font.family: robotoBold.name
                        font.bold: true
                        font.pointSize: props.FT_14
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Handlers.call(alert.helpItem, "helpClicked")
                    }
                }
            }
            // A long message (a file's path, two messages at once) breaks
            // anywhere it must and shrinks to stay above the buttons.
            Text {
                objectName: "message"
                width: parent.width
                height: alert.buttonsTop - alert.textTop - props.u30 - titleRow.height - parent.spacing - props.u10
                text: alert.messageText
                color: "#A0A0A0"
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPointSize: props.FT_10
                verticalAlignment: Text.AlignTop
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: props.FT_18
            }
        }
    }
}
