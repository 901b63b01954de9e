import QtQuick 2.3
import QtTest 1.0
import "qrc:/qml/misc"
import "qrc:/qml/script.js" as Script

// The window's script over stand-in pages: the choice tables and list models,
// the main title, the navigation and the save flows.
Item {
    id: scene
    width: 1200
    height: 800

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    // Stand-ins for the window and its pages, with the functions the script calls.
    component Page: Item {
        property var shows: []
        visible: false
        function show(argument) {
            shows.push(argument === undefined ? null : argument);
            visible = true;
        }
        function hide() {
            visible = false;
        }
    }

    Item {
        id: mainRect
        property string mainTitle: "  Select your Job"
        property bool isLocked: false
        function setFixedWindowMode(fixed) { isLocked = fixed; }
    }
    Item {
        id: mainBar
        property string magState: "PERSPECTIVE"
        property bool profilingMarked: false
        property int resets: 0
        function setMagState(s) { magState = s; }
        function setProfilingState() { profilingMarked = true; }
        function setEditorState() { profilingMarked = false; }
        function reset() { resets++; state = "INTRO"; }
        states: [State { name: "INTRO" }, State { name: "NORMAL" }]
    }
    Page { id: intro }
    Page {
        id: introPage
        property var sections: []
        function show(page, t1, t2, t3, c1, c2, c3) {
            shows.push(page);
            sections = [t1, t2, t3, c1, c2, c3];
            visible = true;
        }
    }
    Page { id: frontPage }
    Item { id: jobsSlide; visible: false }
    Page { id: manageJobs }
    Item {
        id: targetsOverview
        property string jobName: ""
        property bool isC1InsteadOfDCP: false
        property int tCount: 0
        visible: false
    }
    Page { id: selectTargets }
    Item { id: measureTarget; visible: false; function hide() { visible = false; } }
    Item { id: filmCurveMissing; visible: false }
    Item {
        id: filmCurveExtraction
        property string alertText: ""
        visible: false
        function alert(text) { alertText = text; }
    }
    Item { id: whiteShading; visible: false }
    Page { id: profilingPage }
    Item { id: profilingProgress; property var clientTarget: null; visible: false }

    // The window's own alerts, wired as the window wires them.
    AlertOKCancel {
        id: alertJobExists
        property string nextUI: ""
        property var targetObj: null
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
        parentItem: alertRenameSaveJob
        saveOnly: true
        simplestSave: true
        function onOK() { Script.saveRenamedJob(); }
    }
    AlertGeneric { id: alertGeneric }

    // What a profiling page hands over to start a run: the chart item.
    QtObject {
        id: chartItem
        property string action: ""
    }

    // A combo box's list holder.
    QtObject {
        id: holder
        property string list: ""
        property ListModel model: ListModel {}
        property int longest: 0
        property string defaultValue: "unset"
        property int listOffset: -1
        property string title: ""
        property string infoTitle: ""
        property string info: ""
    }

    TestCase {
        name: "Script"
        when: windowShown

        readonly property var allPages: [frontPage, jobsSlide, manageJobs, targetsOverview, selectTargets, measureTarget,
                                         filmCurveMissing, filmCurveExtraction, whiteShading, profilingPage,
                                         profilingProgress]
        readonly property var pageNames: ["frontPage", "jobsSlide", "manageJobs", "targetsOverview", "selectTargets",
                                          "measureTarget", "filmCurveMissing", "filmCurveExtraction", "whiteShading",
                                          "profilingPage", "profilingProgress"]

        function initTestCase() {
            harness.watchWarnings();
        }

        function init() {
            harness.resetAll();
            mainRect.mainTitle = "  Select your Job";
            mainRect.isLocked = false;
            mainBar.state = "";
            chartItem.action = "";
            var pages = allPages.concat([intro, introPage]);
            for (var i = 0; i < pages.length; ++i) {
                pages[i].visible = false;
                if (pages[i].shows !== undefined)
                    pages[i].shows = [];
            }
            alertJobExists.visible = false;
            alertRenameSaveJob.visible = false;
            alertGeneric.visible = false;
        }

        function cleanupTestCase() {
            compare(harness.warnings(), [], "QML warnings");
        }

        function visiblePages() {
            var names = [];
            for (var i = 0; i < allPages.length; ++i) {
                if (allPages[i].visible)
                    names.push(pageNames[i]);
            }
            return names;
        }

        function showAllPages() {
            for (var i = 0; i < allPages.length; ++i)
                allPages[i].visible = true;
        }

        // ---- choice tables and list models

        function test_twentyTables() {
            var names = ["cbcameraIlluminant", "cbICCIlluminant", "cbilluminants_standard", "cbilluminants_fluorecent",
                         "cbilluminants_custom", "cbprofileType", "cbprofileTypeCamera", "cbprofileTypeC1",
                         "cbprofileTypeICC", "cbexposureOffset", "cbgrayCorrection", "cbprimCorrection", "cbshading",
                         "cbbatchMode", "cbprofileOptimization", "cbwhitePoint", "cbconnectionSpace", "cbgrayWeight",
                         "cbqualityControl", "cbobserver"];
            for (var i = 0; i < names.length; ++i)
                verify(Script.getListFromName(names[i]) !== null, names[i]);
            compare(Script.getListFromName("cbnothing"), null);
            compare(Script.getListFromName("cbilluminants_fluorecent")._data.length, 12);
            var qc = Script.getListFromName("cbqualityControl")._data;
            compare(qc.length, 11);
            compare(qc[3]._value, "FADGI", "FADGI comes fourth");
            compare(qc[10]._value, "Custom");
            compare(Script.getListFromName("cbprofileOptimization")._data[2]._value, "\u0394E 2000");
        }

        function test_listModels_data() {
            return [
                { tag: "exposure offset", list: "cbexposureOffset", count: 12, longest: 5, offset: 2, def: "",
                  title: "EXPOSURE OFFSET" },
                { tag: "ICC illuminants", list: "cbICCIlluminant", count: 4, longest: 23, offset: 2,
                  def: "Standard Illuminants", title: "ILLUMINANTS" },
                { tag: "observer", list: "cbobserver", count: 2, longest: 9, offset: 1, def: "", title: "OBSERVER" },
                { tag: "standard illuminants", list: "cbilluminants_standard", count: 8, longest: 7, offset: 2,
                  def: "", title: "" }
            ];
        }

        function test_listModels(data) {
            holder.list = data.list;
            Script.initStaticListModel(holder);
            compare(holder.model.count, data.count);
            compare(holder.longest, data.longest);
            compare(holder.listOffset, data.offset);
            compare(holder.defaultValue, data.def);
            compare(holder.title, data.title);
        }

        function test_unknownTableChangesNothing() {
            holder.list = "cbobserver";
            Script.initStaticListModel(holder);
            holder.list = "cbnothing";
            Script.initStaticListModel(holder);
            compare(holder.model.count, 2);
        }

        function test_dynamicLists_data() {
            return [
                { tag: "two", text: "a|b", count: 2, offset: 1, longest: 4 },
                { tag: "one", text: "Outdoor", count: 1, offset: 0, longest: 7 },
                { tag: "empty", text: "", count: 1, offset: 0, longest: 4 },
                { tag: "five", text: "1|2|3|4|5", count: 5, offset: 2, longest: 4 }
            ];
        }

        function test_dynamicLists(data) {
            Script.initDynamicListModel(data.text, holder);
            compare(holder.model.count, data.count);
            compare(holder.listOffset, data.offset);
            compare(holder.longest, data.longest);
            compare(holder.model.get(0)._label, holder.model.get(0)._value);
            compare(holder.model.get(0)._children, "");
            compare(holder.title, "");
        }

        function test_customIlluminantsFromTheController() {
            ombrelQt.answer("getCustomIlluminants", "Gallery|Studio LED");
            holder.list = "cbilluminants_custom";
            Script.initStaticListModel(holder);
            compare(holder.model.count, 2);
            compare(holder.model.get(1)._value, "Studio LED");
        }

        function test_labelFromValue() {
            compare(Script.getLabelFromValue("cbexposureOffset", "Auto"), "Auto ");
            compare(Script.getLabelFromValue("cbexposureOffset", "7"), "7", "no such entry");
            compare(Script.getLabelFromValue("cbnothing", "x"), "x", "no such table");
            compare(Script.getLabelFromValue("cbICCIlluminant", "CIE_D50"), "CIE D50");
        }

        // ---- main title

        function test_sameTitleStoresNothing() {
            Script.setMainTitle("  Select your Job", true);
            compare(ombrelQt.callsTo("storePreviousMainTitle"), []);
            compare(mainRect.mainTitle, "  Select your Job");
        }

        function test_rememberedTitleComesBack() {
            Script.setMainTitle("  Save Job", true);
            compare(ombrelQt.callsTo("storePreviousMainTitle"), [["  Select your Job"]]);
            compare(mainRect.mainTitle, "  Save Job");
            Script.resetMainTitle();
            compare(mainRect.mainTitle, "  Select your Job");
            Script.setMainTitle("  Other", false);
            Script.resetMainTitle();
            compare(mainRect.mainTitle, "  Other", "nothing remembered, nothing restored");
        }

        // ---- navigation

        function test_navigation_data() {
            return [
                { tag: "front page", go: function () { Script.goFrontPage(true); }, shown: ["frontPage"],
                  title: "  Select your Job", mag: "PERSPECTIVE", calls: [] },
                { tag: "job list", go: function () { Script.goJobsSlide(); }, shown: ["jobsSlide"],
                  title: "  Select your Job", mag: "SLIDER", calls: [] },
                { tag: "job manager", go: function () { Script.goManageJobs(); }, shown: ["manageJobs"],
                  title: "  Manage your Jobs", mag: "INVISIBLE", calls: ["clearTemporaries"] },
                { tag: "targets overview", go: function () { Script.goTargetOverview(3); }, shown: ["targetsOverview"],
                  title: "  Studio - Targets Overview", mag: "INVISIBLE", calls: [] },
                { tag: "target selection", go: function () { Script.goSelectTargets(); }, shown: ["selectTargets"],
                  title: "  Studio - Select your Target", mag: "INVISIBLE", calls: [] },
                { tag: "measuring", go: function () { Script.goMeasureTarget(); },
                  shown: ["measureTarget", "profilingPage"], title: "  Measure your Target", mag: "INVISIBLE",
                  calls: ["setMeasureTarget", "dropShot"] },
                { tag: "film curve missing", go: function () { Script.goFilmCurveMissing(); },
                  shown: ["measureTarget", "filmCurveMissing"], title: "  Film Curve Missing", mag: "INVISIBLE",
                  calls: [] },
                { tag: "film curve", go: function () { Script.goFilmCurveExtraction(); },
                  shown: ["measureTarget", "filmCurveExtraction"], title: "  Extract Film Curve", mag: "INVISIBLE",
                  calls: [] },
                { tag: "white image", go: function () { Script.goWhiteShading(); },
                  shown: ["measureTarget", "whiteShading"], title: "  Supply White Image for Shading",
                  mag: "INVISIBLE", calls: [] },
                { tag: "grid placement", go: function () { Script.goProfiling(false); },
                  shown: ["measureTarget", "profilingPage"], title: "  Place the Grid", mag: "INVISIBLE",
                  calls: ["setProfilingStage", "justUsedJob"] },
                { tag: "quality control", go: function () { Script.goProfiling(true); },
                  shown: ["measureTarget", "profilingPage"], title: "  Quality Control", mag: "INVISIBLE",
                  calls: ["setProfilingStage"] },
                { tag: "progress", go: function () { Script.goProfilingProgress(chartItem); },
                  shown: ["measureTarget", "profilingProgress"], title: "  Creating Profile... ", mag: "INVISIBLE",
                  calls: [] }
            ];
        }

        function test_navigation(data) {
            currentJob.name = "Studio";
            showAllPages();
            ombrelQt.clearCalls();
            data.go();
            compare(visiblePages().sort(), data.shown.sort());
            compare(mainRect.mainTitle, data.title);
            compare(mainBar.magState, data.mag);
            var calls = ombrelQt.callNames().filter(function (n) { return n.indexOf("PreviousMainTitle") < 0; });
            compare(calls, data.calls);
        }

        function test_navigationArguments() {
            currentJob.name = "Studio";
            currentJob.put("isC1InsteadOfDCP", true);
            Script.goTargetOverview(3);
            compare(targetsOverview.jobName, "Studio");
            compare(targetsOverview.isC1InsteadOfDCP, true);
            compare(targetsOverview.tCount, 3);

            Script.goMeasureTarget();
            compare(ombrelQt.callsTo("dropShot"), [["currentImage"]]);
            compare(profilingPage.shows, [false]);

            Script.goProfiling(false);
            compare(ombrelQt.callsTo("setProfilingStage"), [["Adjust the Mask"]]);
            compare(ombrelQt.callsTo("justUsedJob"), [["Studio"]]);
            Script.goProfiling(true);
            compare(ombrelQt.callsTo("setProfilingStage")[1], ["Quality Control"]);

            Script.goProfilingProgress(chartItem);
            compare(profilingProgress.clientTarget, chartItem);

            Script.alertInFilmCurveExtraction("Bad TIFF");
            compare(filmCurveExtraction.alertText, "Bad TIFF");
        }

        function test_frontPageNormalisesTheToolbar() {
            mainBar.state = "INTRO";
            mainRect.isLocked = true;
            Script.goFrontPage(false);
            compare(frontPage.shows, [false]);
            compare(mainBar.state, "NORMAL");
            verify(mainBar.profilingMarked);
            verify(!mainRect.isLocked, "the window is free again");
        }

        // JOB EDITOR > NEW, wherever it is asked for: the job editor marked,
        // a new job begun on its target selection.
        function test_newJob() {
            currentJob.name = "New Job";
            showAllPages();
            mainBar.profilingMarked = true;
            ombrelQt.answer("setCurrentJob", true);
            Script.goNewJob();
            verify(!mainBar.profilingMarked);
            compare(ombrelQt.callsTo("setCurrentJob"), [["New Job", "new job", true]]);
            compare(ombrelQt.callsTo("refreshCurrentJob4UI").length, 1);
            compare(visiblePages(), ["selectTargets"]);
            compare(mainRect.mainTitle, "  New Job - Select your Target");
        }

        function test_introPages() {
            frontPage.visible = true;
            Script.goIntroPage(0);
            verify(mainRect.isLocked, "fixed while the intro shows");
            verify(intro.visible);
            verify(!frontPage.visible);
            compare(mainRect.mainTitle, "  Select your Job", "the welcome page keeps the title");

            Script.goIntroPage(2);
            verify(!intro.visible);
            verify(introPage.visible);
            compare(introPage.shows, [2]);
            compare(mainRect.mainTitle, "  Create");
            compare(introPage.sections.slice(0, 3), ["Expert Mode", "Multitargeting", "Illuminants"]);
            verify(introPage.sections[4].length > 20);

            Script.goIntroPage(4);
            compare(mainRect.mainTitle, "  Jobs");
            compare(introPage.sections.slice(0, 3), ["Create Jobs", "Manage Jobs", "Edit Jobs"]);
        }

        function test_showIntro() {
            frontPage.visible = true;
            Script.setShowIntro(true);
            compare(ombrelQt.callsTo("setEnabledIntro"), [[true]]);
            verify(intro.visible);
            compare(mainBar.resets, 1);

            Script.setShowIntro(false);
            compare(ombrelQt.callsTo("setEnabledIntro")[1], [false]);
            verify(!intro.visible);
            verify(frontPage.visible);

            frontPage.shows = [];
            Script.setShowIntro(false);
            compare(frontPage.shows, [], "without the intro showing nothing moves");
        }

        function test_videoEditionShowsNoIntro() {
            ombrelQt.answer("isVersionOmbrelVideo", true);
            Script.setShowIntro(true);
            verify(!intro.visible);
        }

        // ---- saving the current job

        function test_jobNeedingSpectralDataIsNotSaved() {
            currentJob.name = "Dual";
            ombrelQt.answer("isJobD65StdAWithoutSpectral", true);
            Script.saveCurrentJob(true, true, "front", null);
            verify(alertGeneric.visible);
            compare(alertGeneric.titleText, "Cannot Save Job");
            compare(alertGeneric.messageText, "Temperature 'D65 + Std. Illuminant A' requires spectral reference");
            compare(ombrelQt.callsTo("saveCurrentJob"), []);
            compare(visiblePages(), []);
        }

        function test_newJobIsSavedAndSelectedAgain() {
            currentJob.name = "Night";
            currentJob.put("isC1InsteadOfDCP", true);
            Script.saveCurrentJob(true, true, "front", null);
            var names = ombrelQt.callNames();
            var save = names.indexOf("saveCurrentJob");
            var select = names.indexOf("setCurrentJob");
            verify(save >= 0 && select > save, names);
            compare(ombrelQt.callsTo("saveCurrentJob"), [[true]]);
            compare(ombrelQt.callsTo("setCurrentJob"), [["Night", "afterSave", false]]);
            compare(frontPage.shows, [false]);
            compare(visiblePages(), ["frontPage"]);
        }

        function test_unmodifiedJobMovesOnWithoutSaving() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            ombrelQt.answer("isJobModified", false);
            Script.saveCurrentJob(true, false, "manage", null);
            compare(ombrelQt.callsTo("saveCurrentJob"), []);
            verify(!alertJobExists.visible);
            compare(visiblePages(), ["manageJobs"]);
        }

        function test_withoutCheckTheJobIsSaved() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            Script.saveCurrentJob(false, false, "new", null);
            compare(ombrelQt.callsTo("saveCurrentJob"), [[false]]);
            compare(ombrelQt.callsTo("doesJobExist"), []);
            compare(visiblePages(), ["manageJobs"]);
        }

        function test_modifiedJobAsksBeforeOverwriting() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            ombrelQt.answer("isJobModified", true);
            Script.saveCurrentJob(true, false, "manage", null);
            verify(alertJobExists.visible);
            compare(alertJobExists.nextUI, "manage");
            compare(ombrelQt.callsTo("saveCurrentJob"), []);

            mouseClick(findChild(alertJobExists, "okButton"), 10, 10);
            verify(!alertJobExists.visible);
            compare(ombrelQt.callsTo("saveCurrentJob"), [[false]]);
            compare(visiblePages(), ["manageJobs"]);
        }

        function test_renamedJobStartsProfiling() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            Script.saveCurrentJob(true, true, "profile", chartItem);
            verify(alertJobExists.visible, "assumed modified");

            mouseClick(findChild(alertJobExists, "cancelButton"), 10, 10);
            verify(alertRenameSaveJob.visible);
            compare(alertRenameSaveJob.nameText, "Studio");
            compare(mainRect.mainTitle, "  Save Job");

            ombrelQt.answer("doesJobExist", false);
            alertRenameSaveJob.nameText = "Studio Night";
            mouseClick(findChild(alertRenameSaveJob, "saveButton"), 10, 10);
            verify(!alertRenameSaveJob.visible);
            compare(currentJob.name, "Studio Night");
            compare(ombrelQt.callsTo("doesJobExist"), [["Studio"], ["Studio Night"]]);
            compare(ombrelQt.callsTo("saveCurrentJob").length, 1);
            compare(chartItem.action, "startProfiling");
            compare(profilingProgress.clientTarget, chartItem);
            compare(visiblePages(), ["profilingProgress"]);
        }

        // A name the controller refuses (it says why) comes back in the name
        // alert to be mended; the job keeps its name and nothing moves on.
        function test_aRefusedNameComesBackInTheAlert() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            Script.saveCurrentJob(true, true, "profile", chartItem);
            mouseClick(findChild(alertJobExists, "cancelButton"), 10, 10);
            ombrelQt.answer("doesJobExist", false);
            ombrelQt.answer("saveCurrentJob", false);
            var tooLong = new Array(301).join("n");
            alertRenameSaveJob.nameText = tooLong;
            mouseClick(findChild(alertRenameSaveJob, "saveButton"), 10, 10);
            compare(ombrelQt.callsTo("saveCurrentJob").length, 1);
            verify(alertRenameSaveJob.visible);
            compare(alertRenameSaveJob.nameText, tooLong);
            compare(currentJob.name, "Studio");
            compare(chartItem.action, "");
            compare(visiblePages(), []);

            ombrelQt.answer("saveCurrentJob", true);
            alertRenameSaveJob.nameText = "Studio Night";
            mouseClick(findChild(alertRenameSaveJob, "saveButton"), 10, 10);
            verify(!alertRenameSaveJob.visible);
            compare(currentJob.name, "Studio Night");
            compare(chartItem.action, "startProfiling");
            compare(visiblePages(), ["profilingProgress"]);
        }

        function test_renameCancelRestoresTheTitle() {
            currentJob.name = "Studio";
            ombrelQt.answer("doesJobExist", true);
            Script.saveCurrentJob(true, true, "front", null);
            mouseClick(findChild(alertJobExists, "cancelButton"), 10, 10);
            mouseClick(findChild(alertRenameSaveJob, "cancelButton"), 10, 10);
            verify(!alertRenameSaveJob.visible);
            compare(mainRect.mainTitle, "  Select your Job");
            compare(ombrelQt.callsTo("saveCurrentJob"), []);
        }
    }
}
