import QtQuick 2.3

// A message with one OK button that closes it.
AlertBase {
    id: alert

    titleText: qsTr("MESSAGE")

    AlertButton {
        objectName: "okButton"
        x: alert.dialogLeft
        y: alert.buttonsTop
        width: alert.dialogWidth
        color: "#7CBF6F"
        label: qsTr("OK")
        onClicked: alert.visible = false
    }
}
