import QtQuick 2.3
import "../misc"
import "../bottom"
import "../script.js" as Script

// The camera's film curve is taken from a TIFF processed in Capture One:
// dropped or browsed here, it is loaded with its progress shown. BACK
// returns to the jobs, "?" opens the help on film-curve extraction.
// alert (text) shows the generic alert with the text as its title (what
// went wrong with the TIFF).
Rectangle {
    id: page

    property real usableHeight: height + props.u50
    readonly property alias dropArea: dropArea

    visible: false
    color: "#3A3C44"

    function alert(text) {
        pageAlert.titleText = text;
        pageAlert.visible = true;
    }

    function filesChosen(url) {
        ombrelQt.dropC1Tif(url);
    }

    ImageDropArea {
        id: dropArea
        objectName: "tiffDropArea"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -props.u50
        parentItem: page
        browseText: qsTr("or click to browse TIFF from Capture One")
        nameFilters: [qsTr("Capture One TIFF files (*.tif)")]
        progressValue: currentJob.C1TifProgress
    }

    BottomBar {
        y: page.usableHeight - props.u125
        BasicButton {
            id: backButton
            objectName: "backButton"
            parentItem: backButton
            x: props.u40
            anchors.verticalCenter: parent.verticalCenter
            label: qsTr("BACK")
            icon: "qrc:/images/chevron_left_white.svg"
            iconLeft: true
            function onClicked() {
                ombrelQt.resetRuntime(false, true);
                Script.goFrontPage(false);
            }
        }
        BasicButton {
            id: helpButton
            objectName: "helpButton"
            parentItem: helpButton
            x: parent.width - width - props.u40
            anchors.verticalCenter: parent.verticalCenter
            isCircle: true
            label: "?"
            function onClicked() {
                ombrelQt.helpFilmCurveExtraction();
            }
        }
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
