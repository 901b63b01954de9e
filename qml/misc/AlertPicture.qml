import QtQuick 2.3

// The picture strip at the top of the alerts: a small colour chart on dark.
Rectangle {
    id: picture

    readonly property var patchColours: ["#735244", "#C29682", "#627A9D", "#576C43", "#8580B1", "#67BDAA",
                                         "#D67E2C", "#505BA6", "#C15A63", "#5E3C6C", "#9DBC40", "#E0A32E",
                                         "#383D96", "#469449", "#AF363C", "#E7C71F", "#BB5695", "#0885A1"]
    color: "#1C1F27"

    Grid {
        anchors.centerIn: parent
        columns: 6
        spacing: props.u5
        Repeater {
            model: picture.patchColours
            delegate: Rectangle {
                width: props.u30
                height: props.u30
                radius: 2
                color: modelData
            }
        }
    }
}
