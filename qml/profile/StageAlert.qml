import QtQuick 2.3
import "../misc"
import "../misc/Handlers.js" as Handlers

// A message of the profiling stage with the image for success or failure at
// the edge of the picture strip and OK, which calls onClicked on parentItem.
AlertBase {
    id: alert

    property var parentItem: null
    property bool showSuccess: false

    Image {
        objectName: "resultImage"
        source: alert.showSuccess ? "qrc:/images/success.svg" : "qrc:/images/failure.svg"
        width: props.u60
        height: props.u60
        sourceSize.width: width
        sourceSize.height: height
        x: alert.dialogLeft + alert.dialogWidth - width - props.u30
        y: alert.dialogTop + props.u140 - height / 2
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
