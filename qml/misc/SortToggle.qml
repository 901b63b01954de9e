import QtQuick 2.3

// "SORT" with the halves AUTO (jobs sorted by last use) and FIXED (the order
// the user arranged); the choice goes to the controller at once.
Item {
    id: sortToggle

    property bool isAuto: ombrelQt.isSortingJobsAuto()
    readonly property alias tooltip: tip

    width: row.width
    height: props.u35

    Row {
        id: row
        spacing: props.u10

        Text {
            text: qsTr("SORT")
            anchors.verticalCenter: parent.verticalCenter
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_12
        }
        Row {
            ToggleHalf {
                id: autoHalf
                objectName: "autoHalf"
                text: qsTr("AUTO")
                marked: sortToggle.isAuto
                onClicked: {
                    ombrelQt.setSortingJobsAuto(true);
                    sortToggle.isAuto = true;
                    tip.state = "ACTIVATED";
                }
            }
            ToggleHalf {
                id: fixedHalf
                objectName: "fixedHalf"
                text: qsTr("FIXED")
                marked: !sortToggle.isAuto
                onClicked: {
                    ombrelQt.setSortingJobsAuto(false);
                    sortToggle.isAuto = false;
                    tip.state = "HIDDEN";
                }
            }
        }
    }

    ToolTip {
        id: tip
        xcenter: sortToggle.width / 2
        ytip: -props.u5
        title: qsTr("You changed the Sorting")
        message: qsTr("Now your jobs will be sorted chronologically by last used")
    }
}
