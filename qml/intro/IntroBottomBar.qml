import QtQuick 2.3
import "../script.js" as Script

// The bar of the welcome and intro pages: the five page dots (welcome and
// pages 1 to 4; the shown page marked, each a jump), the vendor's logo, a
// link in the middle and one at the right, which call middleClicked and
// rightClicked.
Rectangle {
    id: bar

    property int page: 0
    property string middleText: ""
    property string rightText: ""
    signal middleClicked()
    signal rightClicked()

    height: props.u75
    color: "white"

    Rectangle {
        width: parent.width
        height: 1
        color: "#E3E7EC"
    }

    Row {
        objectName: "pageDots"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u10
        spacing: props.u30 - props.u10
        Repeater {
            model: 5
            delegate: Rectangle {
                objectName: "pageDot" + index
                width: props.u10
                height: props.u10
                color: index === bar.page ? "#1C1F27" : "#D0D0D0"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -props.u5
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Script.goIntroPage(index)
                }
            }
        }
    }

    VendorLogo {
        x: props.u40
        anchors.verticalCenter: parent.verticalCenter
    }

    Text {
        objectName: "middleLink"
        anchors.horizontalCenter: parent.horizontalCenter
        y: props.u35
        text: bar.middleText
        color: "#66706B"
        font.family: robotoBold.name
        font.bold: true
        font.underline: middleArea.containsMouse
        font.pointSize: props.FT_13
        MouseArea {
            id: middleArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.middleClicked()
        }
    }

    Text {
        objectName: "rightLink"
        anchors.right: parent.right
        anchors.rightMargin: props.u40
        anchors.verticalCenter: parent.verticalCenter
        text: bar.rightText
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.underline: rightArea.containsMouse
        font.pointSize: props.FT_14
        MouseArea {
            id: rightArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: bar.rightClicked()
        }
    }
}
