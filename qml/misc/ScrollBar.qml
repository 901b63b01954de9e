import QtQuick 2.3

// A thin scroll bar on the right edge of a flickable view, shown only while
// the content is taller than the view. The handle can be dragged, a click on
// the track jumps there, and the end areas scroll by a quarter of the view.
Item {
    id: scrollBar

    property Flickable flickable: null
    property real handleSize: 5
    readonly property bool needed: flickable !== null && flickable.contentHeight > flickable.height
    readonly property real endSize: props.u20
    readonly property real trackHeight: Math.max(0, height - 2 * endSize)
    readonly property real visibleRatio: needed ? flickable.height / flickable.contentHeight : 1
    readonly property real handleHeight: Math.min(trackHeight, Math.max(20, visibleRatio * trackHeight))
    readonly property real maxContentY: needed ? flickable.contentHeight - flickable.height : 0
    readonly property real position: needed && maxContentY > 0
        ? (flickable.contentY - flickable.originY) / maxContentY : 0

    visible: needed
    width: handleSize + props.u10
    x: flickable ? flickable.x + flickable.width - width : 0
    y: flickable ? flickable.y : 0
    height: flickable ? flickable.height : 0
    z: 10

    function scrollTo(contentY) {
        flickable.contentY = flickable.originY + Math.max(0, Math.min(maxContentY, contentY));
    }

    Rectangle {
        x: (parent.width - width) / 2
        y: scrollBar.endSize
        width: scrollBar.handleSize
        height: scrollBar.trackHeight
        radius: width / 2
        color: "#E3E7EC"
    }

    MouseArea {
        objectName: "track"
        x: 0
        y: scrollBar.endSize
        width: parent.width
        height: scrollBar.trackHeight
        onClicked: scrollBar.scrollTo((mouse.y - scrollBar.handleHeight / 2)
                                      / Math.max(1, scrollBar.trackHeight - scrollBar.handleHeight) * scrollBar.maxContentY)
    }

    Rectangle {
        id: handle
        objectName: "handle"
        x: (parent.width - width) / 2
        y: scrollBar.endSize + scrollBar.position * (scrollBar.trackHeight - scrollBar.handleHeight)
        width: scrollBar.handleSize
        height: scrollBar.handleHeight
        radius: width / 2
        color: dragArea.pressed ? "#1C1F27" : "#9C9FA7"

        MouseArea {
            id: dragArea
            anchors.fill: parent
            anchors.margins: -props.u5
            property real startY: 0
            property real startContentY: 0
            onPressed: {
                startY = mapToItem(scrollBar, mouse.x, mouse.y).y;
                startContentY = scrollBar.flickable.contentY - scrollBar.flickable.originY;
            }
            onPositionChanged: {
                var dy = mapToItem(scrollBar, mouse.x, mouse.y).y - startY;
                var free = Math.max(1, scrollBar.trackHeight - scrollBar.handleHeight);
                scrollBar.scrollTo(startContentY + dy / free * scrollBar.maxContentY);
            }
        }
    }

    MouseArea {
        objectName: "upEnd"
        width: parent.width
        height: scrollBar.endSize
        onClicked: scrollBar.scrollTo(scrollBar.flickable.contentY - scrollBar.flickable.originY
                                      - scrollBar.flickable.height / 4)
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/arrow_up.svg"
            width: props.u10
            height: props.u10
            sourceSize.width: width
            sourceSize.height: height
            opacity: 0.5
        }
    }
    MouseArea {
        objectName: "downEnd"
        y: parent.height - height
        width: parent.width
        height: scrollBar.endSize
        onClicked: scrollBar.scrollTo(scrollBar.flickable.contentY - scrollBar.flickable.originY
                                      + scrollBar.flickable.height / 4)
        Image {
            anchors.centerIn: parent
            source: "qrc:/images/arrow_down.svg"
            width: props.u10
            height: props.u10
            sourceSize.width: width
            sourceSize.height: height
            opacity: 0.5
        }
    }
}
