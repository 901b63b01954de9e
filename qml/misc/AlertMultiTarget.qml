import QtQuick 2.3
import "Handlers.js" as Handlers

// Asks before a second target turns the job into a multitargeting job;
// CONTINUE calls continueClicked on parentItem.
AlertBase {
    id: alert

    property var parentItem: null

    titleText: qsTr("ATTENTION")
    messageText: qsTr("If you select more than one Target your current Job will be a Multitargeting Job")

    Row {
        x: alert.dialogLeft
        y: alert.buttonsTop
        AlertButton {
            objectName: "cancelButton"
            width: alert.dialogWidth / 2
            label: qsTr("CANCEL")
            icon: "qrc:/images/close_white.svg"
            onClicked: alert.visible = false
        }
        AlertButton {
            objectName: "continueButton"
            width: alert.dialogWidth / 2
            color: "#7CBF6F"
            label: qsTr("CONTINUE")
            onClicked: {
                alert.visible = false;
                Handlers.call(alert.parentItem, "continueClicked");
            }
        }
    }
}
