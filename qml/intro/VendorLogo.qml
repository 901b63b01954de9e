import QtQuick 2.3

// The vendor's mark: a small patch square and the name in spaced capitals.
Row {
    spacing: props.u10

    Grid {
        columns: 2
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: ["#C15A63", "#E0A32E", "#627A9D", "#469449"]
            delegate: Rectangle { width: props.u10; height: props.u10; color: modelData }
        }
    }
    Text {
        text: "TESSARO"
        anchors.verticalCenter: parent.verticalCenter
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.letterSpacing: 3
        font.pointSize: props.FT_14
    }
}
