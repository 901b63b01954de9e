import QtQuick 2.3

// A target of a job in the targets overview: its icon with the target name
// and the model below.
Item {
    id: tile

    property string targetName: ""
    property string jobModel: ""
    property url jobIcon: ""
    property color iconTint: "transparent"
    property bool isC1InsteadOfDCP: false
    readonly property real margin: props.u30

    width: props.u300
    height: props.u280

    TargetIcon {
        x: tile.margin * 2
        y: tile.margin
        icon_w: tile.width - 4 * tile.margin
        icon_h: tile.height - 5 * tile.margin
        ticon: tile.jobIcon
        iconTint: tile.iconTint
        isC1InsteadOfDCP: tile.isC1InsteadOfDCP
    }
    Column {
        x: tile.margin * 2
        y: tile.height - 2 * tile.margin
        width: tile.width - 4 * tile.margin
        Text {
            width: parent.width
            text: tile.targetName
            elide: Text.ElideRight
            color: "#1C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_14
        }
        Text {
            width: parent.width
            text: tile.jobModel
            elide: Text.ElideRight
            color: "#A0A0A0"
            font.family: robotoMedium.name
            font.pointSize: props.FT_12
        }
    }
}
