import QtQuick 2.3
import "../script.js" as Script

// Pages 1 to 4 of the introduction: three pictures, each with its title and
// text, and the bar with the page dots and the way back and on.
Rectangle {
    id: introPage

    property real usableHeight: height + props.u50
    property int page: 1
    property var titles: ["", "", ""]
    property var texts: ["", "", ""]
    readonly property var pictures: [
        ["dragdrop", "placegrid", "tools"],
        ["expertmode", "multitarget", "illuminants"],
        ["signalcolors", "qualitystats", "compareprofile"],
        ["createjobs", "managejobs", "editjobs"]
    ]
    readonly property real columnWidth: width / 3

    visible: false
    color: "white"
    state: "PAGE1"

    function show(pageNumber, title1, title2, title3, content1, content2, content3) {
        page = pageNumber;
        state = "PAGE" + pageNumber;
        titles = [title1, title2, title3];
        texts = [content1, content2, content3];
        visible = true;
    }

    function hide() {
        visible = false;
    }

    Row {
        Repeater {
            model: 3
            delegate: Column {
                width: introPage.columnWidth
                spacing: props.u15
                Image {
                    objectName: "picture" + index
                    width: introPage.columnWidth
                    height: width * 364 / 394
                    source: "qrc:/images/intro_" + introPage.pictures[Math.max(0, introPage.page - 1)][index] + ".svg"
                    sourceSize.width: width
                    sourceSize.height: height
                }
                Text {
                    objectName: "sectionTitle" + index
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: introPage.titles[index]
                    color: "#1C1F27"
                    font.family: robotoBold.name
                    font.bold: true
                    font.pointSize: props.FT_20
                }
                Text {
                    objectName: "sectionText" + index
                    x: props.u30
                    width: parent.width - 2 * props.u30
                    horizontalAlignment: Text.AlignHCenter
                    text: introPage.texts[index]
                    wrapMode: Text.WordWrap
                    lineHeight: 1.3
                    color: "#66706B"
                    font.family: robotoRegular.name
                    font.pointSize: props.FT_14
                }
            }
        }
    }

    RoundArrowButton {
        objectName: "backArrow"
        x: props.u20
        y: introPage.columnWidth * 364 / 394 / 2 - props.u30
        pointsLeft: true
        label: qsTr("Back")
        onClicked: Script.goIntroPage(introPage.page - 1)
    }

    RoundArrowButton {
        objectName: "nextArrow"
        x: introPage.width - width - props.u20
        y: introPage.columnWidth * 364 / 394 / 2 - props.u30
        label: introPage.page === 4 ? qsTr("Start profiling") : qsTr("Next")
        onClicked: {
            if (introPage.page === 4)
                Script.goFrontPage(false);
            else
                Script.goIntroPage(introPage.page + 1);
        }
    }

    IntroBottomBar {
        objectName: "introBar"
        y: introPage.height - height
        width: introPage.width
        page: introPage.page
        middleText: qsTr("Don\u00B4t show intro again")
        onMiddleClicked: Script.setShowIntro(false)
    }

    states: [State { name: "PAGE1" }, State { name: "PAGE2" }, State { name: "PAGE3" }, State { name: "PAGE4" }]
}
