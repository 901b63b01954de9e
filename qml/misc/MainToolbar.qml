import QtQuick 2.3
import "../script.js" as Script

// The window's tool bar: the mode toggle, the product name, the page title
// and the view switch between the job carousel and the job list. State INTRO
// hides the mode toggle and the view switch; NORMAL shows them.
Rectangle {
    id: toolbar

    property alias title: titleText.text
    property string magState: "PERSPECTIVE"
    readonly property alias modeToggle: modeToggle

    color: "white"
    height: props.u50
    state: ombrelQt.isIntroEnabled() ? "INTRO" : "NORMAL"
    Component.onCompleted: {
        if (state === "INTRO")
            reset();
    }

    // Back to the intro look.
    function reset() {
        state = "INTRO";
        title = " " + qsTr("Introduction");
    }

    // INVISIBLE, PERSPECTIVE (the carousel shows; the switch offers the list)
    // or SLIDER (the list shows; the switch offers the carousel).
    function setMagState(s) {
        magState = s;
    }

    function setProfilingState() {
        modeToggle.isProfiling = true;
    }

    function setEditorState() {
        modeToggle.isProfiling = false;
    }

    ProfilingEditingToggle {
        id: modeToggle
        objectName: "modeToggle"
        visible: toolbar.state === "NORMAL"
        x: props.u15
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        anchors.centerIn: parent
        spacing: props.u15
        Text {
            text: "Tessaro ombrel"
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_16
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            width: 1
            height: props.u25
            color: "#D0D0D0"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: titleText
            objectName: "title"
            text: "  " + qsTr("Select your Job")
            color: "#66706B"
            font.family: robotoLight.name
            font.pointSize: props.FT_16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        id: viewSwitch
        objectName: "viewSwitch"
        visible: toolbar.state === "NORMAL" && toolbar.magState !== "INVISIBLE"
        anchors.right: parent.right
        anchors.rightMargin: props.u15
        anchors.verticalCenter: parent.verticalCenter
        width: props.u40
        height: props.u35
        radius: props.u5
        color: switchArea.containsMouse ? "#E3E7EC" : "transparent"
        Image {
            anchors.centerIn: parent
            source: toolbar.magState === "SLIDER" ? "qrc:/images/view_carousel.svg" : "qrc:/images/view_list.svg"
            width: props.u25
            height: props.u25
            sourceSize.width: width
            sourceSize.height: height
        }
        MouseArea {
            id: switchArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (toolbar.magState === "PERSPECTIVE") {
                    toolbar.magState = "SLIDER";
                    Script.goJobsSlide();
                } else if (toolbar.magState === "SLIDER") {
                    toolbar.magState = "PERSPECTIVE";
                    Script.goFrontPage(false);
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: "#E3E7EC"
    }

    states: [State { name: "INTRO" }, State { name: "NORMAL" }]
}
