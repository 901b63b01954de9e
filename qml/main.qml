import QtQuick 2.3
import QtQuick.Window 2.2
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import "misc"
import "intro"
import "job"
import "target"
import "profile"
import "script.js" as Script

// The program's window: every page stacked in one place, one shown at a time
// by the script's navigation (Script.go...), under the tool bar with the
// page title. The controller is the context property "ombrelQt"; its state
// comes in through the property maps (props, currentJob, allJobs, ...).
ApplicationWindow {
    id: mainRect

    property bool isLocked: false
    property real lockedWidth: 0
    property real lockedHeight: 0
    readonly property int mb_add: ombrelQt.isQMLMenuEnabled() ? 20 : 0
    readonly property real usableHeight: height - mb_add
    property alias mainTitle: mainBar.title

    visible: true
    title: "Tessaro ombrel"
    style: ApplicationWindowStyle {
        background: Rectangle { color: "white" }
    }
    width: props.u1200
    height: props.u800
    // A fixed window keeps the size it had when it was fixed (a maximum of 0
    // is not accepted by every window system).
    minimumWidth: isLocked ? lockedWidth : props.u1200
    minimumHeight: isLocked ? lockedHeight : props.u800
    maximumWidth: isLocked ? lockedWidth : 16777215
    maximumHeight: isLocked ? lockedHeight : 16777215

    function setFixedWindowMode(fixed) {
        if (fixed && !isLocked) {
            lockedWidth = width;
            lockedHeight = height;
        }
        isLocked = fixed;
    }

    function setShowIntro(show) {
        Script.setShowIntro(show);
    }

    // A critical message confirmed on a job page (a shot that could not be
    // read, a job that could not be saved): the job's shots start afresh, as
    // confirming one on the profiling pages does.
    function criticalConfirmed() {
        ombrelQt.resetRuntime(false, true);
    }

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    Connections {
        target: ombrelQt
        function onSetShowIntroMessage(show) { mainRect.setShowIntro(show); }
    }

    menuBar: ombrelQt.isQMLMenuEnabled() ? qmlMenuBar : null

    property MenuBar qmlMenuBar: MenuBar {
        Menu {
            title: qsTr("File")
            visible: ombrelQt.isQMLMenuEnabled()
            MenuItem {
                text: qsTr("Preferences...")
                onTriggered: ombrelQt.menuAction_Preferences()
            }
            MenuItem {
                text: qsTr("Quit")
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("Help")
            visible: ombrelQt.isQMLMenuEnabled()
            MenuItem {
                text: qsTr("Support...")
                onTriggered: ombrelQt.menuAction_Support()
            }
            MenuItem {
                text: qsTr("Show Intro")
                checkable: true
                checked: ombrelQt.isIntroEnabled()
                visible: !ombrelQt.isVersionOmbrelVideo()
                onTriggered: ombrelQt.menuAction_switchIntro()
            }
            MenuItem {
                text: ombrelQt.isVersionOmbrelRaw() ? qsTr("About Tessaro ombrelRAW")
                    : (ombrelQt.isVersionOmbrelVideo() ? qsTr("About Tessaro ombrelVideo") : qsTr("About Tessaro ombrel"))
                onTriggered: ombrelQt.menuAction_About()
            }
        }
    }

    toolBar: ToolBar {
        width: mainRect.width
        height: props.u50
        style: ToolBarStyle {
            padding { left: 0; right: 0; top: 0; bottom: 0 }
            background: Rectangle { color: "white" }
        }
        MainToolbar {
            id: mainBar
            objectName: "mainBar"
            anchors.fill: parent
        }
    }

    // One item holds every page and alert, so the window's content has a
    // single child that fills it.
    Item {
        id: pages
        anchors.fill: parent

        // The pages, in stacking order.
        Intro1 {
            id: intro
            objectName: "intro"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
            visible: ombrelQt.isIntroEnabled()
        }
        IntroPage {
            id: introPage
            objectName: "introPage"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        FrontPage {
            id: frontPage
            objectName: "frontPage"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
            visible: !ombrelQt.isIntroEnabled()
        }
        JobsSlide {
            id: jobsSlide
            objectName: "jobsSlide"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        ManageJobs {
            id: manageJobs
            objectName: "manageJobs"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        // The target and measuring pages.
        TargetsOverview {
            id: targetsOverview
            objectName: "targetsOverview"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        SelectTargets {
            id: selectTargets
            objectName: "selectTargets"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        MeasureTarget {
            id: measureTarget
            objectName: "measureTarget"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        // The profiling and quality-control pages.
        FilmCurveMissing {
            id: filmCurveMissing
            objectName: "filmCurveMissing"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        FilmCurveExtraction {
            id: filmCurveExtraction
            objectName: "filmCurveExtraction"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        WhiteShading {
            id: whiteShading
            objectName: "whiteShading"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }
        Profiling {
            id: profilingPage
            objectName: "profilingPage"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
            measuring: measureTarget.visible
        }
        ProfilingProgress {
            id: profilingProgress
            objectName: "profilingProgress"
            anchors.fill: parent
            usableHeight: mainRect.usableHeight
        }

        // The window's own alerts: saving over an existing job, and the name to
        // save under instead.
        AlertOKCancel {
            id: alertJobExists
            objectName: "alertJobExists"
            property string nextUI: ""
            property var targetObj: null
            z: 200
            parentItem: alertJobExists
            titleText: qsTr("SAVE JOB")
            messageText: qsTr("A job with the same name already exists!")
            cancelText: qsTr("RENAME")
            okText: qsTr("OVERWRITE")
            function onOK() { Script.overwriteExistingJob(); }
            function onCancel() { Script.renameExistingJob(); }
        }
        AlertSaveJob {
            id: alertRenameSaveJob
            objectName: "alertRenameSaveJob"
            z: 200
            parentItem: alertRenameSaveJob
            saveOnly: true
            simplestSave: true
            nameText: currentJob.name
            function onOK() { Script.saveRenamedJob(); }
        }
        AlertGeneric {
            id: alertGeneric
            objectName: "alertGeneric"
            z: 100
        }
        // The controller's messages while a job page shows (a job that could
        // not be saved, ...); the profiling pages show them themselves.
        StageAlerts {
            id: windowAlerts
            objectName: "windowAlerts"
            parentItem: mainRect
            visible: !profilingPage.visible && !profilingProgress.visible
            z: 210
        }
    }
}
