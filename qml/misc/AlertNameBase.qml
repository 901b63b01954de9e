import QtQuick 2.3

// An alert that asks for a name: the name field (initially "Enter") sits at
// dialogTop + u250 with an underline.
AlertBase {
    id: alert

    property alias nameText: field.text
    property alias enterNameField: field

    messageText: ""

    NameField {
        id: field
        objectName: "nameField"
        x: alert.dialogLeft + props.u30
        y: alert.dialogTop + props.u250
        width: alert.dialogWidth - 2 * props.u30
        text: qsTr("Enter")
    }
    Rectangle {
        objectName: "underline"
        x: field.x
        y: field.y + field.height + props.u5
        width: field.width
        height: 2
        color: field.activeFocus ? "#7CBF6F" : "#D0D0D0"
    }

    // Opens with the name ready to be typed over.
    function focusName() {
        field.forceActiveFocus();
        field.selectAll();
    }
}
