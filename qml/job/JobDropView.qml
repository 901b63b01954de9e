import QtQuick 2.3
import "../target"

// Two target renderings of a job on top of each other under the drop
// overlay. The first normally shows the job's own icon; while targets are
// shot it shows the target shot last, and when the next shot has loaded the
// second rendering brings the current target in while the first fades away.
Item {
    id: dropView

    property string jobName: ""
    property url jobIcon: ""
    property string jobTint: ""
    property int remaining: 0
    property string shotWanted: ""
    property bool isC1InsteadOfDCP: false
    property real pageWidth: width
    property real usableHeight: height
    property string currentIcon: ""
    property string currentTint: ""
    readonly property alias first: first
    readonly property alias second: second
    readonly property alias overlay: overlay

    readonly property real renderX: (pageWidth - props.u1200) / 2
    readonly property real renderY: -props.u50 + (usableHeight - props.u800) / 2

    // Back to the job's own icon.
    function showJobIcon() {
        first.ticon = jobIcon;
        first.ttint = jobTint;
        first.setOpacity(1);
        second.setOpacity(0);
    }

    // The job's target images as the controller set them before a shot loads.
    function showTargets(previousTint, currentTintText, previousIcon, currentIconText) {
        currentIcon = currentIconText;
        currentTint = currentTintText;
        if (currentIconText === "") {
            first.ticon = jobIcon;
            first.ttint = jobTint;
        } else if (previousIcon === "") {
            first.ticon = currentIconText;
            first.ttint = currentTintText !== "" ? currentTintText : jobTint;
        } else {
            first.ticon = previousIcon;
            first.ttint = previousTint;
        }
        first.setOpacity(1);
        second.setOpacity(0);
    }

    // The current target's shot has loaded: it comes in, the last one goes.
    function targetLoaded() {
        if (currentIcon === "")
            return;
        second.ticon = currentIcon;
        second.ttint = currentTint;
        second.nextTargetAnimation();
        first.fadeAway();
    }

    Component.onCompleted: showJobIcon()
    onJobIconChanged: showJobIcon()

    TargetPerspectiveRender {
        id: first
        objectName: "firstRendering"
        anchors.fill: parent
        posx: dropView.renderX
        posy: dropView.renderY
    }
    TargetPerspectiveRender {
        id: second
        objectName: "secondRendering"
        anchors.fill: parent
        posx: dropView.renderX
        posy: dropView.renderY
    }

    DropOverlay {
        id: overlay
        objectName: "dropOverlay"
        x: first.centerX - width / 2
        y: first.centerY - height / 2
        jobName: dropView.jobName
        remaining: dropView.remaining
        shotWanted: dropView.shotWanted
        isC1InsteadOfDCP: dropView.isC1InsteadOfDCP
    }
}
