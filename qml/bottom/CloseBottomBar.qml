import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// The targets overview's bar: CLOSE returns to the target selection.
BottomBar {
    id: bar

    BasicButton {
        id: closeButton
        objectName: "closeButton"
        parentItem: closeButton
        x: bar.width - props.u200
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("CLOSE")
        function onClicked() {
            Script.goSelectTargets();
        }
    }
}
