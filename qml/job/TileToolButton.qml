import QtQuick 2.3

// An icon of the tile tool bar with its hover image. Besides clicks it reports
// a press, the mouse moving while pressed (in window coordinates) and the
// release (or the loss of the mouse), which the move icon uses to drag its tile.
Item {
    id: tool

    property string iconName: ""
    readonly property bool hovered: area.containsMouse
    signal clicked()
    signal dragStarted()
    signal dragMoved(real windowX, real windowY)
    signal dragEnded()

    width: props.u35
    height: props.u35

    Image {
        anchors.centerIn: parent
        source: "qrc:/images/icon_" + tool.iconName + (tool.hovered ? "_hover" : "") + ".svg"
        width: props.u20
        height: props.u20
        sourceSize.width: width
        sourceSize.height: height
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tool.clicked()
        onPressed: tool.dragStarted()
        onPositionChanged: {
            if (pressed) {
                var p = mapToItem(null, mouse.x, mouse.y);
                tool.dragMoved(p.x, p.y);
            }
        }
        onReleased: tool.dragEnded()
        onCanceled: tool.dragEnded()
    }
}
