import QtQuick 2.3
import "../misc"

// Where the white image for the shading correction is dropped.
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
        text: qsTr("Supply White Image for Shading")
        color: "#A0A0A0"
        font.family: robotoLight.name
        font.pointSize: props.FT_24
    }

    AlertGeneric {
        id: pageAlert
        objectName: "pageAlert"
    }
}
