import QtQuick 2.3
import "../misc"
import "../misc/Handlers.js" as Handlers

// The expert-settings page's bar: a back button and a forward button whose
// labels the page sets; they call backClicked and saveClicked on parentItem.
BottomBar {
    id: bar

    property var parentItem: null
    property string backLabel: qsTr("BACK")
    property string saveLabel: qsTr("SAVE JOB")

    BasicButton {
        id: backButton
        objectName: "backButton"
        parentItem: backButton
        x: props.u40
        anchors.verticalCenter: parent.verticalCenter
        label: bar.backLabel
        icon: "qrc:/images/chevron_left_white.svg"
        iconLeft: true
        function onClicked() {
            Handlers.call(bar.parentItem, "backClicked");
        }
    }

    BasicButton {
        id: saveButton
        objectName: "saveButton"
        parentItem: saveButton
        x: bar.width - props.u200
        anchors.verticalCenter: parent.verticalCenter
        label: bar.saveLabel
        icon: "qrc:/images/chevron_right_white.svg"
        function onClicked() {
            Handlers.call(bar.parentItem, "saveClicked");
        }
    }
}
