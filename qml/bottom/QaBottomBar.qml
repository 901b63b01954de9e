import QtQuick 2.3
import "../misc"
import "../script.js" as Script
import "../misc/Handlers.js" as Handlers

// The quality-control bar: START (back to the jobs), BACK (to grid
// placement, through parentItem's qaBackClicked), the comparison with
// another installed profile of the camera, the profile written with a
// button that shows it in the file manager, and QUIT.
BottomBar {
    id: bar

    property var parentItem: null
    readonly property string profileName: (currentJob.profileNamePrefix === undefined ? "" : currentJob.profileNamePrefix)
                                          + (currentJob.profileName === undefined ? "" : currentJob.profileName)
    readonly property alias compareCheck: compareCheck
    readonly property alias compareCombo: compareCombo

    height: props.u75

    function compareToggled(checked) {
        ombrelQt.setCompareProfileActiveChecked(checked);
        compareCombo.selectionChanged(currentJob.compareProfileName === undefined ? "" : currentJob.compareProfileName);
    }

    // Quality control opens on the profile just made: the chart shows it, so
    // the box is cleared to say so. The chosen profile stays in the list, a
    // tick away.
    function showJobProfile() {
        if (!compareCheck.checked)
            return;
        compareCheck.checked = false;
        compareToggled(false);
    }

    Row {
        x: props.u40
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u15

        BasicButton {
            id: startButton
            objectName: "startButton"
            parentItem: startButton
            anchors.verticalCenter: parent.verticalCenter
            label: qsTr("START")
            function onClicked() {
                ombrelQt.resetRuntime(false, true);
                Script.goFrontPage(false);
            }
        }
        BasicButton {
            id: backButton
            objectName: "backButton"
            parentItem: backButton
            anchors.verticalCenter: parent.verticalCenter
            label: qsTr("BACK")
            icon: "qrc:/images/chevron_left_white.svg"
            iconLeft: true
            function onClicked() {
                Handlers.call(bar.parentItem, "qaBackClicked");
            }
        }

        Item { width: props.u10; height: 1 }

        // The comparison with another profile.
        Rectangle {
            id: compareCheck
            objectName: "compareCheck"
            property bool checked: false
            anchors.verticalCenter: parent.verticalCenter
            width: props.u25
            height: props.u25
            color: checked ? "#7CBF6F" : "white"
            border.color: checked ? "#5C9F4F" : "#9C9FA7"
            Image {
                anchors.centerIn: parent
                visible: compareCheck.checked
                source: "qrc:/images/check_white.svg"
                width: props.u20
                height: props.u20
                sourceSize.width: width
                sourceSize.height: height
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    compareCheck.checked = !compareCheck.checked;
                    bar.compareToggled(compareCheck.checked);
                }
            }
        }
        LabelDesc {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("COMPARE PROFILE")
        }
        ComboBoxLock {
            id: compareCombo
            objectName: "compareCombo"
            anchors.verticalCenter: parent.verticalCenter
            superItem: compareCombo
            dynamicDataProvider: allProfiles.list === undefined ? "" : allProfiles.list
            // The box names the profile the controller compares with, also
            // when a new list (the next job's) no longer holds the one chosen.
            currentSelection: currentJob.compareProfileName === undefined ? "" : currentJob.compareProfileName
            keepSelectionClear: true
            comboSelectionWidth: props.u250
            comboSelectorWidth: props.u40
            comboHeight: props.u40
            lockEnabled: false
            infoEnabled: false
            upPopup: true
            function valueChanged(value) {
                ombrelQt.selectedProfileCompareChanged(value);
            }
        }
    }

    // The profile written, and where it lies.
    Row {
        x: quitButton.x - width - props.u30
        anchors.verticalCenter: parent.verticalCenter
        spacing: props.u10

        Image {
            objectName: "showProfileButton"
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:/images/finder_dark.svg"
            width: props.u30
            height: props.u30
            sourceSize.width: width
            sourceSize.height: height
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: ombrelQt.showProfileInFinder(bar.profileName)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            LabelDesc {
                text: qsTr("PROFILE NAME")
            }
            LabelContent {
                objectName: "profileName"
                width: Math.min(implicitWidth, props.u250)
                text: bar.profileName
            }
        }
    }

    BasicButton {
        id: quitButton
        objectName: "quitButton"
        parentItem: quitButton
        x: bar.width - width - props.u40
        anchors.verticalCenter: parent.verticalCenter
        label: qsTr("QUIT")
        function onClicked() {
            Qt.quit();
        }
    }
}
