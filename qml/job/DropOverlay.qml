import QtQuick 2.3
import QtQuick.Dialogs 1.2
import "../misc"
import "../misc/FileDialogs.js" as FileDialogs

// Where a chart shot is dropped on a job, or clicked to browse for one: the
// drop icon with the targets still to shoot, the shot the next target wants
// (in a dual-illuminant job), and while the current job loads a shot
// (imageProgress neither 0 nor 100) the progress over it. Only the first
// file counts; the job becomes current first.
Item {
    id: overlay

    property string jobName: ""
    property int remaining: 0
    property string shotWanted: ""
    property bool isC1InsteadOfDCP: false
    property bool showTexts: true
    readonly property bool isCurrent: currentJob.name === jobName
    readonly property real progress: Number(currentJob.imageProgress) || 0
    readonly property real iconScale: showTexts ? 1 : 0.75

    state: isCurrent && progress !== 0 && progress !== 100 ? "LOADING" : "NORMAL"
    width: Math.max(icon.width, texts.width)
    height: icon.height + (showTexts ? texts.height + props.u15 : 0)

    function filesChosen(urls) {
        if (!urls || urls.length === 0)
            return;
        if (ombrelQt.setCurrentJob(jobName, "dropped", false))
            ombrelQt.refreshCurrentJob4UI();
        ombrelQt.dropShot(String(urls[0]));
    }

    // The dialog starts where the last shot came from (else the home
    // folder) and offers the pictures the program reads.
    function browse() {
        dialogLoader.active = true;
        FileDialogs.openIn(dialogLoader.item, ombrelQt.shotDialogFolder());
    }

    Item {
        id: icon
        width: 84 * overlay.iconScale
        height: 105 * overlay.iconScale
        anchors.horizontalCenter: parent.horizontalCenter

        Image {
            anchors.fill: parent
            source: "qrc:/images/drop_here.svg"
            sourceSize.width: width
            sourceSize.height: height
            opacity: overlay.state === "LOADING" ? 0.3 : 1
        }
        CountBadge {
            objectName: "remainingBadge"
            x: icon.width - width / 2 - props.u5
            y: -height / 3
            count: overlay.remaining
            isC1InsteadOfDCP: overlay.isC1InsteadOfDCP
        }
        Rectangle {
            id: loadingBox
            objectName: "loadingBox"
            visible: overlay.state === "LOADING"
            anchors.centerIn: parent
            width: props.u120
            height: props.u70
            radius: props.u10
            color: "#CC1C1F27"
            Text {
                objectName: "progressText"
                anchors.horizontalCenter: parent.horizontalCenter
                y: props.u10
                text: Math.round(overlay.progress) + "%"
                color: "white"
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: props.FT_20
            }
            ProgressBar {
                x: props.u15
                y: parent.height - props.u20
                width: parent.width - 2 * props.u15
                height: props.u5
                progressValue: overlay.progress
            }
        }
    }

    Rectangle {
        visible: overlay.showTexts
        x: texts.x - props.u15
        y: texts.y - props.u5
        width: texts.width + 2 * props.u15
        height: texts.height + props.u10
        radius: props.u5
        color: "#991C1F27"
    }

    Column {
        id: texts
        visible: overlay.showTexts
        y: icon.height + props.u15
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("DRAG & DROP")
            color: "white"
            style: Text.Raised
            styleColor: "#661C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_30
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("or click to browse Targetshot")
            color: "white"
            style: Text.Raised
            styleColor: "#661C1F27"
            font.family: robotoMedium.name
            font.pointSize: props.FT_20
        }
        Text {
            objectName: "shotWanted"
            visible: overlay.shotWanted !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            text: overlay.shotWanted
            color: "white"
            style: Text.Raised
            styleColor: "#661C1F27"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_20
        }
    }

    DropArea {
        anchors.fill: parent
        anchors.margins: -props.u40
        onEntered: drag.accept(Qt.CopyAction)
        onDropped: {
            if (!drop.hasUrls)
                return;
            drop.accept(Qt.CopyAction);
            overlay.filesChosen(drop.urls);
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: overlay.browse()
    }

    // The dialog is made when first needed: a page holds one overlay per job.
    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            objectName: "shotDialog"
            title: qsTr("Please choose a file")
            nameFilters: ombrelQt.shotNameFilters()
            selectMultiple: false
            onAccepted: overlay.filesChosen(fileUrls)
        }
    }

    states: [State { name: "NORMAL" }, State { name: "LOADING" }]
}
