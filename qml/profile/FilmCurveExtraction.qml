import QtQuick 2.3
import "../misc"

// Where the Capture One TIFF is dropped to extract the film curve.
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
        text: qsTr("Extract Film Curve")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
