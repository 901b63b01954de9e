import QtQuick 2.3

// A soft elliptic shadow made of a few nested translucent ovals (drawn the
// same by every renderer, the software one included).
Item {
    id: shadow

    property real strength: 1

    Repeater {
        model: 12
        delegate: Rectangle {
            width: shadow.width * (1 - index * 0.06)
            height: shadow.height * (1 - index * 0.06)
            x: (shadow.width - width) / 2
            y: (shadow.height - height) / 2
            radius: height / 2
            color: "#1C1F27"
            opacity: 0.022 * shadow.strength
        }
    }
}
