import QtQuick 2.3
import "Handlers.js" as Handlers

// A question with a cancel half (onCancel) and an OK half (onOK) whose
// texts the user sets; both close the alert first.
AlertBase {
    id: alert

    property var parentItem: null
    property string cancelText: qsTr("CANCEL")
    property string okText: qsTr("OK")

    titleText: qsTr("TITLE")
    messageText: qsTr("MESSAGE")

    Row {
        x: alert.dialogLeft
        y: alert.buttonsTop
        AlertButton {
            objectName: "cancelButton"
            width: alert.dialogWidth / 2
            color: "#3B404C"
            label: alert.cancelText
            onClicked: {
                alert.visible = false;
                console.log("OK cancelled");
                Handlers.call(alert.parentItem, "onCancel");
            }
        }
        AlertButton {
            objectName: "okButton"
            width: alert.dialogWidth / 2
            color: "#7CBF6F"
            label: alert.okText
            onClicked: {
                alert.visible = false;
                Handlers.call(alert.parentItem, "onOK");
            }
        }
    }
}
