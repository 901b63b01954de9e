import QtQuick 2.3
import "../script.js" as Script

// The welcome page shown at start while the introduction is enabled.
Rectangle {
    id: intro

    property real usableHeight: height + props.u50

    visible: false
    color: "white"

    function show() {
        visible = true;
    }

    function hide() {
        visible = false;
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u150 - props.u50
        spacing: props.u5

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/images/owl_head.svg"
            width: props.u100
            height: props.u100
            sourceSize.width: width
            sourceSize.height: height
        }
        Item { width: 1; height: props.u10 }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Welcome")
            color: "#1C1F27"
            font.family: robotoLight.name
            font.pointSize: props.FT_40
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("to the new ombrel")
            color: "#1C1F27"
            font.family: robotoRegular.name
            font.pointSize: props.FT_24
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "6"
            color: "#7CBF6F"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_60 * 2
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("the most accurate profiling software")
            color: "#66706B"
            font.family: robotoRegular.name
            font.pointSize: props.FT_18
        }
        Item { width: 1; height: props.u10 }
        Text {
            objectName: "versionText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version") + " " + ombrelQt.versionStr(2)
            color: "#A0A0A0"
            font.family: robotoMedium.name
            font.pointSize: props.FT_13
        }
    }

    RoundArrowButton {
        objectName: "startTour"
        x: intro.width - width - props.u60
        y: (intro.height - props.u75 - height) / 2
        label: qsTr("Start tour")
        onClicked: Script.goIntroPage(1)
    }

    IntroBottomBar {
        objectName: "introBar"
        y: intro.height - height
        width: intro.width
        page: 0
        middleText: qsTr("OPEN PDF MANUAL")
        rightText: qsTr("Skip and start profiling")
        onMiddleClicked: ombrelQt.openPDFManual()
        onRightClicked: Script.goFrontPage(false)
    }
}
