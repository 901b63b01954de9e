import QtQuick 2.3
import "../misc"
import "../bottom"
import "../script.js" as Script

// The job corrects uneven lighting and needs a white image (a shot of a
// gray or white card): dropped or browsed here, it is loaded with its
// progress shown. BACK returns to the jobs. alert (text) shows the generic
// alert with the text as its title.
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
        ombrelQt.dropWhite(url);
    }

    ImageDropArea {
        id: dropArea
        objectName: "whiteDropArea"
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -props.u50
        parentItem: page
        browseText: qsTr("or click to browse White Image for Shading")
        nameFilters: ombrelQt.shotNameFilters()
        progressValue: currentJob.WhiteProgress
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
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
