import QtQuick 2.3
import QtQuick.Dialogs 1.2
import "../misc"
import "../misc/FileDialogs.js" as FileDialogs
import "../misc/Handlers.js" as Handlers

// Where an image the run needs is dropped, or clicked to browse for one.
// While it loads (progress neither 0 nor 100) the share loaded shows over
// the drop icon. The first file goes to filesChosen (urls) on parentItem.
Item {
    id: dropArea

    property var parentItem: null
    property string browseText: ""
    property string dialogTitle: qsTr("Please choose a file")
    property var nameFilters: [qsTr("All files (*)")]
    property var progressValue: 0
    readonly property real progress: Number(progressValue) || 0
    // Offers a file, in a dialog that starts where the last shot came from
    // (else in the home folder); a test may put a recorder here.
    property var chooseFile: function () {
        fileDialog.active = true;
        FileDialogs.openIn(fileDialog.item, ombrelQt.shotDialogFolder());
    }

    state: progress !== 0 && progress !== 100 ? "LOADING" : "NORMAL"
    width: Math.max(icon.width, texts.width)
    height: icon.height + texts.height + props.u15

    function filesChosen(urls) {
        if (!urls || urls.length === 0)
            return;
        Handlers.call(parentItem, "filesChosen", String(urls[0]));
    }

    Item {
        id: icon
        width: 84
        height: 105
        anchors.horizontalCenter: parent.horizontalCenter

        Image {
            anchors.fill: parent
            source: "qrc:/images/drop_here.svg"
            sourceSize.width: width
            sourceSize.height: height
            opacity: dropArea.state === "LOADING" ? 0.3 : 1
        }
        Rectangle {
            objectName: "loadingBox"
            visible: dropArea.state === "LOADING"
            anchors.centerIn: parent
            width: props.u120
            height: props.u70
            radius: props.u10
            color: "#CC1C1F27"
            Text {
                objectName: "progressText"
                anchors.horizontalCenter: parent.horizontalCenter
                y: props.u10
                text: Math.round(dropArea.progress) + "%"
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
                progressValue: dropArea.progress
            }
        }
    }

    Column {
        id: texts
        y: icon.height + props.u15
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("DRAG & DROP")
            color: "white"
            font.family: robotoBold.name
            font.bold: true
            font.pointSize: props.FT_30
        }
        Text {
            objectName: "browseText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: dropArea.browseText
            color: "white"
            font.family: robotoMedium.name
            font.pointSize: props.FT_20
        }
    }

    DropArea {
        anchors.fill: parent
        anchors.margins: -props.u60
        onEntered: drag.accept(Qt.CopyAction)
        onDropped: {
            if (!drop.hasUrls)
                return;
            drop.accept(Qt.CopyAction);
            dropArea.filesChosen(drop.urls);
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: dropArea.chooseFile()
    }

    Loader {
        id: fileDialog
        active: false
        sourceComponent: FileDialog {
            objectName: "imageDialog"
            title: dropArea.dialogTitle
            nameFilters: dropArea.nameFilters
            selectMultiple: false
            onAccepted: dropArea.filesChosen(fileUrls)
        }
    }

    states: [State { name: "NORMAL" }, State { name: "LOADING" }]
}
