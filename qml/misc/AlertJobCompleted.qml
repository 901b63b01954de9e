import QtQuick 2.3
import "Handlers.js" as Handlers

// The end of a profiling run: its message with the success or failure image
// below it, and OK, which calls onClicked on parentItem.
AlertBase {
    id: alert

    property var parentItem: null
    property bool showSuccess: true

    titleText: ""
    messageText: "\n\n\n\n\n" + qsTr("Profile creation successfully completed!")

    Image {
        objectName: "resultImage"
        source: alert.showSuccess ? "qrc:/images/success.svg" : "qrc:/images/failure.svg"
        width: props.u60
        height: props.u60
        sourceSize.width: width
        sourceSize.height: height
        x: (alert.width - width) / 2
        y: alert.textTop + props.u30
    }

    AlertButton {
        objectName: "okButton"
        x: alert.dialogLeft
        y: alert.buttonsTop
        width: alert.dialogWidth
        color: "#7CBF6F"
        label: qsTr("OK")
        onClicked: Handlers.call(alert.parentItem, "onClicked")
    }
}
