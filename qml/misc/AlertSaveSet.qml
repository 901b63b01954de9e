import QtQuick 2.3
import "Handlers.js" as Handlers

// Asks for the name a set is saved under; SAVE calls saveSet (name) on parentItem.
AlertNameBase {
    id: alert

    property var parentItem: null

    titleText: qsTr("TYPE SET NAME TO SAVE")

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
            objectName: "saveButton"
            width: alert.dialogWidth / 2
            color: "#7CBF6F"
            label: qsTr("SAVE")
            icon: "qrc:/images/save_white.svg"
            onClicked: {
                Handlers.call(alert.parentItem, "saveSet", alert.nameText);
                alert.visible = false;
            }
        }
    }
}
