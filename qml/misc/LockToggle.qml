import QtQuick 2.3
import "Handlers.js" as Handlers

// An open-lock half and a closed-lock half, the active half marked; FROZEN
// shows the closed lock alone and does not switch. A click switches between
// LOCKED and UNLOCKED, shows the tool tip on locking (when it has a title),
// hides it on unlocking, and calls lockChanged (locked) on superItem.
Item {
    id: lock

    property var superItem: null
    property string tooltipTitle: ""
    property string tooltipMessage: ""
    property bool editable: true
    readonly property bool locked: state !== "UNLOCKED"
    readonly property alias tooltip: tip

    state: "LOCKED"
    width: props.u110
    height: props.u35

    Rectangle {
        anchors.fill: parent
        radius: props.u5
        color: "#E3E7EC"
    }

    Rectangle {
        id: openHalf
        visible: lock.state !== "FROZEN"
        width: parent.width / 2
        height: parent.height
        radius: props.u5
        color: lock.state === "UNLOCKED" ? "#C9D1DB" : "transparent"
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/lock_open.svg"
            width: props.u15
            height: props.u20
            sourceSize.width: width
            sourceSize.height: height
            opacity: lock.state === "UNLOCKED" ? 1 : 0.4
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: lock.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: lock.toggleLock()
        }
    }

    Rectangle {
        id: closedHalf
        x: lock.state === "FROZEN" ? (parent.width - width) / 2 : parent.width / 2
        width: parent.width / 2
        height: parent.height
        radius: props.u5
        color: lock.state === "LOCKED" ? "#C9D1DB" : "transparent"
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/lock_closed.svg"
            width: props.u15
            height: props.u20
            sourceSize.width: width
            sourceSize.height: height
            opacity: lock.state === "UNLOCKED" ? 0.4 : 1
        }
        MouseArea {
            anchors.fill: parent
            enabled: lock.state !== "FROZEN"
            cursorShape: lock.editable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: lock.toggleLock()
        }
    }

    ToolTip {
        id: tip
        xcenter: lock.width / 2
        ytip: -props.u5
        title: lock.tooltipTitle
        message: lock.tooltipMessage
    }

    // A click on either half switches the state.
    function toggleLock() {
        if (!editable || state === "FROZEN")
            return;
        state = state === "LOCKED" ? "UNLOCKED" : "LOCKED";
        if (state === "LOCKED" && tooltipTitle !== "")
            tip.state = "ACTIVATED";
        else if (state === "UNLOCKED")
            tip.state = "HIDDEN";
        Handlers.call(superItem, "lockChanged", state === "LOCKED");
    }

    states: [State { name: "LOCKED" }, State { name: "UNLOCKED" }, State { name: "FROZEN" }]
}
