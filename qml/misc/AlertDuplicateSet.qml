import QtQuick 2.3
import "Handlers.js" as Handlers

// Asks for the name of the copy of a set; SAVE calls duplicateSet (name) on parentItem.
AlertNameBase {
    id: alert

    property var parentItem: null

    titleText: qsTr("TYPE NEW SET NAME")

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
                Handlers.call(alert.parentItem, "duplicateSet", alert.nameText);
                alert.visible = false;
            }
        }
    }
}
