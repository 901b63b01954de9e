import QtQuick 2.3
import "Handlers.js" as Handlers

// Asks before a set is deleted; DELETE calls deleteSet on parentItem.
AlertBase {
    id: alert

    property var parentItem: null

    titleText: qsTr("DELETE SET")
    messageText: qsTr("If you delete this Set all settings and information will be lost. Are you sure ?")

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
            objectName: "deleteButton"
            width: alert.dialogWidth / 2
            color: "#E83613"
            label: qsTr("DELETE")
            icon: "qrc:/images/delete_white.svg"
            onClicked: {
                Handlers.call(alert.parentItem, "deleteSet");
                alert.visible = false;
            }
        }
    }
}
