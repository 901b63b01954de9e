import QtQuick 2.3
import "../misc"

// What the job makes of raw shots: a DNG camera profile ("DCP") or a
// Capture One ICC profile ("CAPTURE ONE"). The choice goes to currentJob,
// from which saving the job takes it; the halves wear the colours of the
// jobs' badges (green DCP, blue Capture One).
Item {
    id: rawToggle

    readonly property bool isC1: currentJob.isC1InsteadOfDCP === true

    width: Math.max(caption.implicitWidth, halves.width)
    height: halves.y + halves.height

    Text {
        id: caption
        text: qsTr("PROFILE OF RAW SHOTS")
        color: "#1C1F27"
        font.family: robotoBold.name
        font.bold: true
        font.pointSize: props.FT_12
    }
    Row {
        id: halves
        y: props.u25
        ToggleHalf {
            objectName: "dcpHalf"
            height: props.u40
            text: qsTr("DCP")
            marked: !rawToggle.isC1
            markedColor: "#7CBF6F"
            onClicked: currentJob.isC1InsteadOfDCP = false
        }
        ToggleHalf {
            objectName: "c1Half"
            height: props.u40
            text: qsTr("CAPTURE ONE")
            marked: rawToggle.isC1
            markedColor: "#60A4D8"
            onClicked: currentJob.isC1InsteadOfDCP = true
        }
    }
}
