// The window's shared script, imported by the pages as Script: it switches
// pages, keeps the main title, saves the current job from the pages, and holds
// the choice tables of the expert settings. Its functions run in the context of
// the page that calls them and reach the window's pages and alerts by their ids
// (mainRect, mainBar, frontPage, ...). Decisions about files and names are the
// controller's; the script only asks and presents.

// ---------------------------------------------------------------------------
// Choice tables of the expert settings: the combo box title, the info bubble,
// and the entries with the text shown, the value stored in the job's expert
// settings and the table opened as a sub-list ("" for none).

function entry(label, value, children) {
    return { _label: label, _value: value === undefined ? label : value,
             _children: children === undefined ? "" : children, _selected: false };
}

function plainEntries(values) {
    return values.map(function (v) { return entry(v, v); });
}

var profileTypeTexts = {
    _comboLabel: qsTr("PROFILE TYPE"),
    _infoTitle: qsTr("Profile Type"),
    _info: qsTr("Profiles are optimized for art reproduction, photography or for scanning originals.")
};

function profileTypeTable(entries) {
    return { _comboLabel: profileTypeTexts._comboLabel, _infoTitle: profileTypeTexts._infoTitle,
             _info: profileTypeTexts._info, _data: entries };
}

function onOffEntries() {
    return [entry(qsTr("On"), "On"), entry(qsTr("Off"), "Off")];
}

var cbcameraIlluminant = {
    _comboLabel: qsTr("TEMPERATURE"),
    _infoTitle: qsTr("Temperature"),
    _info: qsTr("Make a profile from one image or from daylight and Tungsten shots. The latter will let you use the temperature slider in Adobe Camera Raw."),
    _data: [entry(qsTr("As Shot"), "As Shot"), entry(qsTr("D65 + Std. Illuminant A"), "D65 + Std. Illuminant A")]
};

var cbICCIlluminant = {
    _comboLabel: qsTr("ILLUMINANTS"),
    _infoTitle: qsTr("Illuminant"),
    _info: qsTr("Make a profile that simulates different lighting. Various CIE standards are selectable."),
    _data: [entry(qsTr("CIE D50"), "CIE_D50"),
            entry(qsTr("Standard Illuminants"), "", "cbilluminants_standard"),
            entry(qsTr("Fluorescent Illuminants"), "", "cbilluminants_fluorecent"),
            entry(qsTr("Custom Illuminants"), "", "cbilluminants_custom")]
};

var cbilluminants_standard = { _comboLabel: "", _infoTitle: "", _info: "",
    _data: plainEntries(["CIE_A", "CIE_B", "CIE_C", "CIE_D50", "CIE_D55", "CIE_D65", "CIE_D75", "CIE_E"]) };

var cbilluminants_fluorecent = { _comboLabel: "", _infoTitle: "", _info: "",
    _data: plainEntries(["CIE_F1", "CIE_F2", "CIE_F3", "CIE_F4", "CIE_F5", "CIE_F6",
                         "CIE_F7", "CIE_F8", "CIE_F9", "CIE_F10", "CIE_F11", "CIE_F12"]) };

// Filled from the controller's custom illuminants when a list asks for it.
var cbilluminants_custom = { _comboLabel: "", _infoTitle: "", _info: "", _data: [] };

var cbprofileType = profileTypeTable([entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"),
                                      entry(qsTr("Photography"), "Photography"),
                                      entry(qsTr("Scanner"), "Scanner")]);

var cbprofileTypeCamera = profileTypeTable([entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"),
                                            entry(qsTr("Repro+"), "Repro+"),
                                            entry(qsTr("Photography"), "Photography"),
                                            entry(qsTr("Grayscale"), "Grayscale")]);

var cbprofileTypeC1 = profileTypeTable([entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"),
                                        entry(qsTr("Photography"), "Photography"),
                                        entry(qsTr("Photography (match Generic)"), "Photography (match Generic)"),
                                        entry(qsTr("Grayscale"), "Grayscale")]);

var cbprofileTypeICC = profileTypeTable([entry(qsTr("Art Repro / Archival"), "Art Repro / Archival"),
                                         entry(qsTr("Photography"), "Photography"),
                                         entry(qsTr("Scanner"), "Scanner"),
                                         entry(qsTr("Grayscale"), "Grayscale")]);

var cbexposureOffset = {
    _comboLabel: qsTr("EXPOSURE OFFSET"),
    _infoTitle: qsTr("Exposure Offset"),
    _info: qsTr("Increase the exposure by a multiple of half stops."),
    _data: [entry(qsTr("Auto "), "Auto"), entry(qsTr("None "), "None")]
               .concat(plainEntries(["0.5", "1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"]))
};

var cbgrayCorrection = {
    _comboLabel: qsTr("GRAY EDIT"),
    _infoTitle: qsTr("Gray Edit"),
    _info: qsTr("A gray correction will be applied, based on specific gray patches in the selected target."),
    _data: onOffEntries()
};

var cbprimCorrection = {
    _comboLabel: qsTr("COLOR EDIT"),
    _infoTitle: qsTr("Color Edit"),
    _info: qsTr("A color correction will be applied, based on specific color patches in the selected target."),
    _data: onOffEntries()
};

var cbshading = {
    _comboLabel: qsTr("SHADING"),
    _infoTitle: qsTr("Shading"),
    _info: qsTr("A second image of a gray or white card will be used to compensate for inhomogeneous lighting."),
    _data: onOffEntries()
};

var cbbatchMode = {
    _comboLabel: qsTr("BATCH MODE"),
    _infoTitle: qsTr("Batch Mode"),
    _info: qsTr("batch mode not implemented"),
    _data: onOffEntries()
};

var cbprofileOptimization = {
    _comboLabel: qsTr("PROFILE OPTIMIZATION"),
    _infoTitle: qsTr("Profile Optimization"),
    _info: qsTr("Color error is defined in \u2206E. \u2206E2000L is the newest formula."),
    _data: plainEntries(["\u0394E 76", "\u0394E 94", "\u0394E 2000", "\u0394E 2000L"])
};

var cbwhitePoint = {
    _comboLabel: qsTr("WHITE POINT/EXP.COMP"),
    _infoTitle: qsTr("White Point"),
    _info: qsTr("Auto Exposure will make the identical profile from different exposures."),
    _data: [entry(qsTr("None"), "None"), entry(qsTr("Auto Exposure"), "Auto Exposure")]
};

var cbconnectionSpace = {
    _comboLabel: qsTr("CONNECTION SPACE"),
    _infoTitle: qsTr("Connection Space"),
    _info: qsTr("Choose Lab space if you want to use the Color Editor in Capture One. Otherwise XYZ space yields more precision."),
    _data: plainEntries(["XYZ", "Lab"])
};

var cbgrayWeight = {
    _comboLabel: qsTr("GRAY WEIGHT"),
    _infoTitle: qsTr("Gray Weight"),
    _info: qsTr("Gray Weight not implemented"),
    _data: [entry(qsTr("Auto"), "Auto"), entry(qsTr("More"), "More"), entry(qsTr("Much More"), "Much More")]
};

// The method names are the stored values, shown as the quality-control page
// names them; FADGI comes fourth here, unlike the method codes of the
// settings store.
var cbqualityControl = {
    _comboLabel: qsTr("QUALITY CONTROL"),
    _infoTitle: qsTr("Quality Control"),
    _info: qsTr("Different quality control formulas can be selected to evaluate the final profile."),
    _data: plainEntries(["Metamorfoze V2 Extra Light", "Metamorfoze V2 Light", "Metamorfoze V2 Full", "FADGI"])
               .concat([entry(qsTr("ISO/TS 19264 Level A"), "ISO/TS 19264 Level A"),
                        entry(qsTr("ISO/TS 19264 Level B"), "ISO/TS 19264 Level B"),
                        entry(qsTr("ISO/TS 19264 Level C"), "ISO/TS 19264 Level C")])
               .concat(plainEntries(["Metamorfoze Extra Light", "Metamorfoze Light", "Metamorfoze Full"]))
               .concat([entry(qsTr("Custom"), "Custom")])
};

var cbobserver = {
    _comboLabel: qsTr("OBSERVER"),
    _infoTitle: qsTr("Observer"),
    _info: qsTr("The ten degree observer is used for looking at large color areas."),
    _data: [entry(qsTr("2-Degree"), "2-Degree"), entry(qsTr("10-Degree"), "10-Degree")]
};

var choiceTables = {
    cbcameraIlluminant: cbcameraIlluminant, cbICCIlluminant: cbICCIlluminant,
    cbilluminants_standard: cbilluminants_standard, cbilluminants_fluorecent: cbilluminants_fluorecent,
    cbilluminants_custom: cbilluminants_custom, cbprofileType: cbprofileType,
    cbprofileTypeCamera: cbprofileTypeCamera, cbprofileTypeC1: cbprofileTypeC1, cbprofileTypeICC: cbprofileTypeICC,
    cbexposureOffset: cbexposureOffset, cbgrayCorrection: cbgrayCorrection, cbprimCorrection: cbprimCorrection,
    cbshading: cbshading, cbbatchMode: cbbatchMode, cbprofileOptimization: cbprofileOptimization,
    cbwhitePoint: cbwhitePoint, cbconnectionSpace: cbconnectionSpace, cbgrayWeight: cbgrayWeight,
    cbqualityControl: cbqualityControl, cbobserver: cbobserver
};

function getListFromName(listName) {
    return choiceTables.hasOwnProperty(listName) ? choiceTables[listName] : null;
}

// The label of the first entry with that value; the value itself when the
// table or the entry is missing.
function getLabelFromValue(listName, value) {
    var table = getListFromName(listName);
    if (table === null)
        return value;
    for (var i = 0; i < table._data.length; ++i) {
        if (table._data[i]._value === value)
            return table._data[i]._label;
    }
    return value;
}

// Which shot a target of a dual-illuminant job wants, by its tint
// (ombrelQt.getTargetTint): daylight on the chart, tungsten on its clone;
// "" for the targets of other jobs. `brief` for a narrow place.
function shotWanted(tint, brief) {
    if (tint === "blue")
        return brief ? qsTr("Daylight (D65)") : qsTr("Daylight shot (D65)");
    if (tint === "yellow")
        return brief ? qsTr("Tungsten (A)") : qsTr("Tungsten shot (Std. Illuminant A)");
    return "";
}

// msg is the list holder of a combo box: its table name (list), its ListModel
// (model) and the texts and sizes the combo box shows.
function initStaticListModel(msg) {
    if (msg.list === "cbilluminants_custom") {
        initDynamicListModel(ombrelQt.getCustomIlluminants(), msg);
        return;
    }
    var table = getListFromName(msg.list);
    if (table !== null)
        initListModelWithObject(msg, table);
}

function initDynamicListModel(listStr, msg) {
    var parts = String(listStr).split("|");
    initListModelWithObject(msg, { _comboLabel: "", _infoTitle: "", _info: "", _data: plainEntries(parts) });
}

function initListModelWithObject(msg, listObject) {
    msg.model.clear();
    var longest = 4;
    var defaultValue = "";
    var haveDefault = false;
    for (var i = 0; i < listObject._data.length; ++i) {
        var e = listObject._data[i];
        msg.model.append({ _label: e._label, _value: e._value, _children: e._children, _selected: false });
        longest = Math.max(longest, e._label.length, e._value.length);
        if (!haveDefault && e._children !== "") {
            defaultValue = e._value !== "" ? e._value : e._label;
            haveDefault = true;
        }
    }
    var count = listObject._data.length;
    msg.longest = longest;
    msg.defaultValue = defaultValue;
    msg.listOffset = count > 3 ? 2 : (count === 1 ? 0 : 1);
    msg.title = listObject._comboLabel;
    msg.infoTitle = listObject._infoTitle;
    msg.info = listObject._info;
}

// ---------------------------------------------------------------------------
// Main title. The controller keeps the title to return to, so every page's
// copy of this script sees the same one.

function setMainTitle(title, remember) {
    console.log("setting title to:" + title);
    if (title === mainRect.mainTitle)
        return;
    ombrelQt.storePreviousMainTitle(remember ? mainRect.mainTitle : "");
    mainRect.mainTitle = title;
}

function resetMainTitle() {
    var previous = ombrelQt.getPreviousMainTitle();
    console.log("Resetting to:" + previous);
    if (previous !== "")
        mainRect.mainTitle = previous;
}

// ---------------------------------------------------------------------------
// Intro

var introTitles = [qsTr("Select"), qsTr("Create"), qsTr("Control"), qsTr("Jobs")];

var introSections = [
    [qsTr("Drag & Drop"), qsTr("Place Grid"), qsTr("Tools")],
    [qsTr("Expert Mode"), qsTr("Multitargeting"), qsTr("Illuminants")],
    [qsTr("Signal Colors"), qsTr("Quality Statistics"), qsTr("Compare Profile")],
    [qsTr("Create Jobs"), qsTr("Manage Jobs"), qsTr("Edit Jobs")]
];

var infoPage1 = qsTr("Drag the raw shot of your chart onto the job, or click to browse for it. While the shot loads, the job shows how far loading has come.");
var infoPage2 = qsTr("The corners of the chart are found automatically and a quick profile is made at once. Each patch shows two triangles: the reference color and the color through the profile.");
var infoPage3 = qsTr("Zoom and rotate the shot, and use the loupe to read the red, green and blue values of a pixel. A profile name is suggested for you.");
var infoPage4 = qsTr("The expert settings decide which profile you get: a DCP from raw files, an ICC profile otherwise. Lock settings in the job editor so that they stay as they are.");
var infoPage5 = qsTr("A job can hold several targets, for instance a color chart and a spectrally measured patch of a special pigment.");
var infoPage6 = qsTr("For a profile with two illuminants shoot the chart in daylight first (shown bluish), then under Tungsten light (shown yellowish).");
var infoPage7 = qsTr("Signal colors show at a glance which patches pass quality control. Hover over a patch to read its values.");
var infoPage8 = qsTr("Read the Lab and LCh values of each patch. The quantifier slider starts at 50 %, and a dot marks the average.");
var infoPage9 = qsTr("Compare your new profile with an existing profile of the same camera.");
var infoPage10 = qsTr("Create jobs for your daily work. Choosing 'D65 + Std. Illuminant A' makes a job with two targets by itself.");
var infoPage11 = qsTr("Sort your jobs, deactivate the ones you do not need, delete or duplicate them.");
var infoPage12 = qsTr("Change the reference files and the expert settings of a job at any time.");

function introTexts(page) {
    var all = [infoPage1, infoPage2, infoPage3, infoPage4, infoPage5, infoPage6,
               infoPage7, infoPage8, infoPage9, infoPage10, infoPage11, infoPage12];
    return all.slice((page - 1) * 3, page * 3);
}

function setShowIntro(show) {
    ombrelQt.setEnabledIntro(show);
    if (show && !ombrelQt.isVersionOmbrelVideo()) {
        goIntroPage(0);
        mainBar.reset();
    } else if (intro.visible || introPage.visible) {
        goFrontPage(false);
    }
}

// ---------------------------------------------------------------------------
// Navigation. One page of the set shows at a time; the pages that help the
// grid placement (film curve, white image, profiling, progress) leave the
// measuring page as it is.

function pageSet() {
    return [frontPage, jobsSlide, manageJobs, targetsOverview, selectTargets, measureTarget,
            filmCurveMissing, filmCurveExtraction, whiteShading, profilingPage, profilingProgress];
}

function hidePage(page) {
    if (!page.visible)
        return;
    if (typeof page.hide === "function")
        page.hide();
    else
        page.visible = false;
}

function showPage(page) {
    if (typeof page.show === "function")
        page.show();
    else
        page.visible = true;
}

function hideOtherPages(shown, keepMeasuring) {
    var pages = pageSet();
    for (var i = 0; i < pages.length; ++i) {
        var page = pages[i];
        if (shown.indexOf(page) >= 0 || (keepMeasuring && page === measureTarget))
            continue;
        hidePage(page);
    }
}

function goIntroPage(page) {
    mainRect.setFixedWindowMode(true);
    hideOtherPages([], false);
    if (page === 0) {
        hidePage(introPage);
        intro.show();
        return;
    }
    var sections = introSections[page - 1];
    var texts = introTexts(page);
    setMainTitle("  " + introTitles[page - 1], false);
    hidePage(intro);
    introPage.show(page, sections[0], sections[1], sections[2], texts[0], texts[1], texts[2]);
}

function goFrontPage(setCurrentJob) {
    setMainTitle("  " + qsTr("Select your Job"), false);
    mainBar.state = "NORMAL";
    mainBar.setMagState("PERSPECTIVE");
    mainBar.setProfilingState();
    hideOtherPages([frontPage], false);
    hidePage(intro);
    hidePage(introPage);
    frontPage.show(setCurrentJob);
    mainRect.setFixedWindowMode(false);
}

function goJobsSlide() {
    setMainTitle("  " + qsTr("Select your Job"), false);
    mainBar.setMagState("SLIDER");
    hideOtherPages([jobsSlide], false);
    showPage(jobsSlide);
}

function goManageJobs() {
    setMainTitle("  " + qsTr("Manage your Jobs"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([manageJobs], false);
    showPage(manageJobs);
    ombrelQt.clearTemporaries();
}

// The job's name as the titles show it. A job being made is named "New Job"
// by the controller until it is saved (no job is current yet): that name is
// the program's, so it is shown in the user's language.
function shownJobName() {
    var name = currentJob.name === undefined ? "" : String(currentJob.name);
    return name === "New Job" && !ombrelQt.hasJob() ? qsTr("New Job") : name;
}

function goTargetOverview(tcount) {
    setMainTitle("  " + shownJobName() + " - " + qsTr("Targets Overview"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([targetsOverview], false);
    targetsOverview.jobName = currentJob.name;
    targetsOverview.isC1InsteadOfDCP = currentJob.isC1InsteadOfDCP === true;
    targetsOverview.tCount = tcount;
    showPage(targetsOverview);
}

function goSelectTargets() {
    setMainTitle("  " + shownJobName() + " - " + qsTr("Select your Target"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([selectTargets], false);
    showPage(selectTargets);
}

// JOB EDITOR > NEW: a new job in the job editor, begun on the target
// selection page.
function goNewJob() {
    mainBar.setEditorState();
    if (ombrelQt.setCurrentJob("New Job", "new job", true))
        ombrelQt.refreshCurrentJob4UI();
    goSelectTargets();
}

function goMeasureTarget() {
    ombrelQt.setMeasureTarget();
    setMainTitle("  " + qsTr("Measure your Target"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([profilingPage, measureTarget], false);
    profilingPage.show(false);
    measureTarget.visible = true;
    ombrelQt.dropShot("currentImage");
}

function goFilmCurveMissing() {
    setMainTitle("  " + qsTr("Film Curve Missing"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([filmCurveMissing], true);
    showPage(filmCurveMissing);
}

function goFilmCurveExtraction() {
    setMainTitle("  " + qsTr("Extract Film Curve"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([filmCurveExtraction], true);
    showPage(filmCurveExtraction);
}

function goWhiteShading() {
    setMainTitle("  " + qsTr("Supply White Image for Shading"), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([whiteShading], true);
    showPage(whiteShading);
}

function goProfiling(qa) {
    setMainTitle("  " + (qa ? qsTr("Quality Control") : qsTr("Place the Grid")), false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([profilingPage], true);
    profilingPage.show(qa);
    if (qa) {
        ombrelQt.setProfilingStage("Quality Control");
    } else {
        ombrelQt.setProfilingStage("Adjust the Mask");
        ombrelQt.justUsedJob(currentJob.name);
    }
}

function goProfilingProgress(clientTarget) {
    setMainTitle("  " + qsTr("Creating Profile...") + " ", false);
    mainBar.setMagState("INVISIBLE");
    hideOtherPages([profilingProgress], true);
    profilingProgress.clientTarget = clientTarget;
    showPage(profilingProgress);
}

function alertInFilmCurveExtraction(errorText) {
    filmCurveExtraction.alert(errorText);
}

// ---------------------------------------------------------------------------
// Saving the current job from the pages. The script asks before it saves: a
// job that needs spectral reference data it lacks is never saved, and an
// existing job that changed is overwritten only after the user agreed.
// False when the controller refused the name (it said why): the page stays
// as it is, the job with every choice made, for another name.

function saveCurrentJob(checkExist, assumeModified, nextUI, targetObj) {
    var name = currentJob.name;
    if (ombrelQt.isJobD65StdAWithoutSpectral(name)) {
        alertGeneric.titleText = qsTr("Cannot Save Job");
        alertGeneric.messageText = qsTr("Temperature") + " '" + qsTr("D65 + Std. Illuminant A") + "' "
                                   + qsTr("requires spectral reference");
        alertGeneric.visible = true;
        return;
    }
    if (checkExist && ombrelQt.doesJobExist(name)) {
        if (ombrelQt.isJobModified(name) || assumeModified) {
            alertJobExists.nextUI = nextUI;
            alertJobExists.targetObj = targetObj === undefined ? null : targetObj;
            alertJobExists.visible = true;
            return;
        }
    } else if (ombrelQt.saveCurrentJob(currentJob.isC1InsteadOfDCP === true) === false) {
        return false;
    }
    continueAfterSave(nextUI, targetObj);
    return true;
}

// Saves the current job under the name typed in a name alert. A refused name
// goes back into the alert, shown again, to be mended; the job keeps its
// name meanwhile.
function saveCurrentJobAs(alert, checkExist, assumeModified, nextUI, targetObj) {
    var previous = currentJob.name;
    var typed = alert.nameText;
    currentJob.name = typed;
    if (saveCurrentJob(checkExist, assumeModified, nextUI, targetObj) === false) {
        currentJob.name = previous;
        alert.nameText = typed;
        alert.show();
    }
}

// nextUI "profile" hands the start to the chart item (targetObj) by its action
// word and follows the run on the progress page.
function continueAfterSave(nextUI, targetObj) {
    var name = currentJob.name;
    if (nextUI === "front") {
        goFrontPage(false);
        ombrelQt.setCurrentJob(name, "afterSave", false);
    } else if (nextUI === "manage" || nextUI === "new") {
        goManageJobs();
    } else if (nextUI === "profile") {
        targetObj.action = "startProfiling";
        goProfilingProgress(targetObj);
    }
}

// The buttons of the existing-job alert (OVERWRITE, RENAME) and of the
// rename alert that follows RENAME.
function overwriteExistingJob() {
    alertJobExists.visible = false;
    saveCurrentJob(false, false, alertJobExists.nextUI, alertJobExists.targetObj);
}

function renameExistingJob() {
    alertJobExists.visible = false;
    alertRenameSaveJob.nextUI = alertJobExists.nextUI;
    alertRenameSaveJob.targetObj = alertJobExists.targetObj;
    alertRenameSaveJob.nameText = currentJob.name;
    alertRenameSaveJob.show();
}

function saveRenamedJob() {
    alertRenameSaveJob.hide(false);
    saveCurrentJobAs(alertRenameSaveJob, true, true, alertRenameSaveJob.nextUI, alertRenameSaveJob.targetObj);
}
