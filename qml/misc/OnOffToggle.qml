import QtQuick 2.3
import "Handlers.js" as Handlers

// A green on / red off switch. A click slides the knob for 200 ms and then
// switches the state; every state change, also one made from outside, calls
// stateChanged (new state) on superItem.
Rectangle {
    id: toggle

    property var superItem: null
    readonly property bool isOn: state === "ENABLED"
    readonly property int slideDuration: 200
    property bool sliding: false
    property bool reporting: false
    property bool ready: false

    state: "ENABLED"
    width: props.u75
    height: props.u35
    radius: height / 2
    color: isOn ? "#7CBF6F" : "#E83613"

    Image {
        source: toggle.isOn ? "qrc:/images/check_white.svg" : "qrc:/images/cross_white.svg"
        width: props.u15
        height: props.u15
        sourceSize.width: width
        sourceSize.height: height
        anchors.verticalCenter: parent.verticalCenter
        x: toggle.isOn ? props.u15 : toggle.width - props.u15 - width
        opacity: toggle.sliding ? 0 : 1
    }

    Rectangle {
        id: knob
        objectName: "knob"
        width: toggle.height - props.u10
        height: width
        radius: width / 2
        color: "white"
        anchors.verticalCenter: parent.verticalCenter
        x: (toggle.isOn !== toggle.sliding) ? toggle.width - width - props.u5 : props.u5
        Behavior on x { NumberAnimation { duration: toggle.slideDuration } }
    }

    Timer {
        id: switchTimer
        interval: toggle.slideDuration
        onTriggered: {
            toggle.state = toggle.isOn ? "DISABLED" : "ENABLED";
            toggle.sliding = false;
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (toggle.sliding)
                return;
            toggle.sliding = true;
            switchTimer.start();
        }
    }

    // The state it is created with is no change. The owner's handler may be
    // named like the item's own change signal; the flag keeps a missing
    // handler (the signal itself) from calling back here.
    Component.onCompleted: ready = true
    onStateChanged: {
        if (!ready || reporting)
            return;
        reporting = true;
        Handlers.call(superItem, "stateChanged", state);
        reporting = false;
    }

    states: [State { name: "ENABLED" }, State { name: "DISABLED" }]
}
