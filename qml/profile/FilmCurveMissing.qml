import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// No film curve is known for the camera: the panel says how to make the
// Capture One TIFF it is taken from; its info icon opens the help, OK goes
// on to the page that takes the TIFF. alert (text) shows the generic alert
// with the text as its title.
Rectangle {
    id: page

    property real usableHeight: height + props.u50
    readonly property alias panel: panel

    visible: false
    color: "#3A3C44"

    function alert(text) {
        pageAlert.titleText = text;
        pageAlert.visible = true;
    }

    function helpClicked() {
        ombrelQt.helpFilmCurveExtraction();
    }

    AlertBase {
        id: panel
        objectName: "missingPanel"
        visible: true
        z: 0
        helpItem: page
        titleText: qsTr("Could not find a Film Curve!")
        messageText: qsTr("Please load the corresponding TIFF processed in Capture One with these settings:\nICC Profile: 'Embed camera profile'\nCurve: 'Linear Response'")

        AlertButton {
            objectName: "okButton"
            x: panel.dialogLeft
            y: panel.buttonsTop
            width: panel.dialogWidth
            color: "#7CBF6F"
            label: qsTr("OK")
            onClicked: Script.goFilmCurveExtraction()
        }
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
