import QtQuick 2.3
import "../misc"

// The request for the Capture One TIFF from which the camera's film curve is taken.
// alert (text) shows the generic alert with the text as its title; the page
// body comes with the profiling pages.
Rectangle {
    id: page

    property real usableHeight: height + props.u50

    visible: false
    color: "white"

    function alert(text) {
        pageAlert.titleText = text;
        pageAlert.visible = true;
    }

    Text {
        anchors.centerIn: parent
        text: qsTr("Film Curve Missing")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
