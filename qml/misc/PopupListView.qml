import QtQuick 2.3
import "Handlers.js" as Handlers

// The white pop-up list of a combo box. A click marks an entry (and unmarks
// the last one): an entry with a sub-list opens that list beside this one, an
// entry without reports its value and label to the combo box (selectionChanged)
// and closes the lists. The list closes when the mouse leaves it while no
// sub-list is open.
Rectangle {
    id: popup

    property var list: null
    property var childPopup: null
    property var parentPopup: null
    property var parentCombo: null
    property real itemHeight: props.u50
    property real maximumHeight: props.u300
    property int lastMarked: -1
    readonly property int count: list ? list.count : 0

    visible: false
    height: Math.min(itemHeight * count + 2, maximumHeight)
    color: "white"
    border.color: "#D3D7DC"

    function open() {
        if (list) {
            for (var i = 0; i < list.count; ++i)
                list.setProperty(i, "_selected", false);
        }
        lastMarked = -1;
        view.contentY = 0;
        visible = true;
    }

    function close() {
        if (childPopup)
            childPopup.close();
        visible = false;
    }

    function entryClicked(index) {
        var entry = list.get(index);
        var becomesMarked = !entry._selected;
        if (lastMarked >= 0 && lastMarked !== index && lastMarked < list.count)
            list.setProperty(lastMarked, "_selected", false);
        list.setProperty(index, "_selected", becomesMarked);
        lastMarked = index;
        if (becomesMarked && entry._children !== "") {
            if (childPopup)
                Handlers.call(parentCombo, "openChildList", entry._children, index * itemHeight - view.contentY);
            return;
        }
        if (childPopup)
            childPopup.close();
        if (entry._children === "") {
            var value = entry._value;
            var label = entry._label;
            close();
            if (parentPopup)
                parentPopup.close();
            Handlers.call(parentCombo, "selectionChanged", value, label);
        }
    }

    MouseArea {
        id: hoverArea
        anchors.fill: parent
        anchors.margins: 1
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onExited: {
            if (!popup.childPopup || !popup.childPopup.visible)
                popup.close();
        }

        ListView {
            id: view
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popup.list
            delegate: Rectangle {
                objectName: "entry" + index
                width: view.width
                height: popup.itemHeight
                color: _selected ? "#D3D7DC" : (entryArea.containsMouse ? "#E3E7EC" : "white")

                Text {
                    x: props.u20
                    width: parent.width - x - props.u30
                    anchors.verticalCenter: parent.verticalCenter
                    text: _label
                    elide: Text.ElideRight
                    color: "#1C1F27"
                    font.family: robotoMedium.name
                    font.pointSize: props.FT_16
                }
                Image {
                    visible: _children !== ""
                    anchors.right: parent.right
                    anchors.rightMargin: props.u15
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/images/more.svg"
                    width: props.u10
                    height: props.u15
                    sourceSize.width: width
                    sourceSize.height: height
                }
                MouseArea {
                    id: entryArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: popup.entryClicked(index)
                }
            }
        }
    }

    ScrollBar {
        flickable: view
        x: popup.width - width
        y: 1
        height: popup.height - 2
    }
}
