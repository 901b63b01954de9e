import QtQuick 2.3

// Shown over the grid placement while spot measuring: an empty page-wide
// area that takes the mouse; the measuring controls live in the grid
// placement page.
MouseArea {
    id: measureTarget

    property real usableHeight: height + props.u50

    visible: false

    function hide() {
        visible = false;
    }
}
