import QtQuick 2.3

// Stands in for the controller "ombrelQt": every slot the pages call records
// its name and arguments and returns what the test set with answer(name,
// value), else what the controller gives after start-up. An answer that is a
// function is called with the slot's arguments. The signals are the
// controller's; a test emits them by calling them.
QtObject {
    id: stub

    // Kept in one object that is changed in place and never replaced, so a
    // binding that calls a slot does not depend on the record (the real
    // controller's slots notify nothing either).
    readonly property var store: ({ calls: [], results: {}, previousMainTitle: "" })
    readonly property var calls: store.calls

    signal sortingJobsChanged()
    signal imagePreLoaded()
    signal imageLoaded()
    signal currentJobIndexChanged()
    signal currentJobNameChanged()
    signal currentJobReset()
    signal currentJobLostFocus()
    signal setShowIntroMessage(bool show)
    signal targetSelectionCompleted()
    signal signalProfilingSuccess()
    signal signalCorrectionEnabledChanged()
    signal measureModeChanged()
    signal hasImageProfileChanged()
    signal referenceChanged()

    function reset() {
        store.calls.length = 0;
        var names = Object.keys(store.results);
        for (var i = 0; i < names.length; ++i)
            delete store.results[names[i]];
        store.previousMainTitle = "";
    }
    function answer(name, value) {
        store.results[name] = value;
    }
    function record(name, args) {
        store.calls.push({ name: name, args: Array.prototype.slice.call(args) });
    }
    function result(name, fallback, args) {
        if (!store.results.hasOwnProperty(name))
            return fallback;
        var value = store.results[name];
        return typeof value === "function" ? value.apply(null, args === undefined ? [] : Array.prototype.slice.call(args))
                                           : value;
    }
    // The calls of one slot, oldest first, each as its list of arguments.
    function callsTo(name) {
        return store.calls.filter(function (c) { return c.name === name; })
                          .map(function (c) { return c.args; });
    }
    function callNames() {
        return store.calls.map(function (c) { return c.name; });
    }
    function clearCalls() {
        store.calls.length = 0;
    }

    // Window, intro and menu (controller object and UI state).
    function isIntroEnabled() { record("isIntroEnabled", arguments); return result("isIntroEnabled", false); }
    function setEnabledIntro(show) { record("setEnabledIntro", arguments); }
    function isQMLMenuEnabled() { record("isQMLMenuEnabled", arguments); return result("isQMLMenuEnabled", true); }
    function isVersionOmbrelRaw() { record("isVersionOmbrelRaw", arguments); return result("isVersionOmbrelRaw", false); }
    function isVersionOmbrelVideo() { record("isVersionOmbrelVideo", arguments); return result("isVersionOmbrelVideo", false); }
    function menuAction_Preferences() { record("menuAction_Preferences", arguments); }
    function menuAction_Support() { record("menuAction_Support", arguments); }
    function menuAction_switchIntro() { record("menuAction_switchIntro", arguments); }
    function menuAction_About() { record("menuAction_About", arguments); }
    function storePreviousMainTitle(title) { record("storePreviousMainTitle", arguments); store.previousMainTitle = title; }
    function getPreviousMainTitle() { record("getPreviousMainTitle", arguments); return store.previousMainTitle; }
    function openPDFManual() { record("openPDFManual", arguments); }
    function versionStr(decimals) { record("versionStr", arguments); return result("versionStr", "6.4"); }
    function refreshCurrentJob4UI() { record("refreshCurrentJob4UI", arguments); }

    // Jobs and their order.
    function setCurrentJob(name, origin, force) { record("setCurrentJob", arguments); return result("setCurrentJob", true); }
    function setCurrentEnabledJobByIndex(index, origin, force) {
        record("setCurrentEnabledJobByIndex", arguments);
        return result("setCurrentEnabledJobByIndex", true);
    }
    function saveCurrentJob(isC1InsteadOfDCP) {
        record("saveCurrentJob", arguments);
        return result("saveCurrentJob", true);
    }
    function reloadJob(name) { record("reloadJob", arguments); }
    function resetRuntime(imageOnly, updateUI) { record("resetRuntime", arguments); }
    function duplicateJob(name, newName) { record("duplicateJob", arguments); }
    function deleteJob(name) { record("deleteJob", arguments); }
    function doesJobExist(name) { record("doesJobExist", arguments); return result("doesJobExist", false); }
    function isJobModified(name) { record("isJobModified", arguments); return result("isJobModified", false); }
    function isJobD65StdAWithoutSpectral(name) {
        record("isJobD65StdAWithoutSpectral", arguments);
        return result("isJobD65StdAWithoutSpectral", false);
    }
    function jobEnabled(name) { record("jobEnabled", arguments); }
    function jobDisabled(name) { record("jobDisabled", arguments); }
    function expertParamChanged(name, value, temporaryChange) { record("expertParamChanged", arguments); }
    function expertParamLockChanged(name, locked) { record("expertParamLockChanged", arguments); }
    function infoParamChanged(name, value) { record("infoParamChanged", arguments); }
    function clearTemporaries() { record("clearTemporaries", arguments); }
    function applySortedJobsList(refreshUI, onlyIfChanged) { record("applySortedJobsList", arguments); }
    function isSortingJobsAuto() { record("isSortingJobsAuto", arguments); return result("isSortingJobsAuto", true); }
    function setSortingJobsAuto(isAuto) { record("setSortingJobsAuto", arguments); }
    function justUsedJob(name) { record("justUsedJob", arguments); }
    function movedJobPrepare(name, indexFrom, indexTo) { record("movedJobPrepare", arguments); }
    function movedJobNow() { record("movedJobNow", arguments); }
    function movedJobReset() { record("movedJobReset", arguments); }

    // Expert-setting sets.
    function applySet(name) { record("applySet", arguments); }
    function saveSet(name) { record("saveSet", arguments); }
    function duplicateSet(name, newName) { record("duplicateSet", arguments); }
    function deleteSet(name) { record("deleteSet", arguments); }
    function doesSetExist(name) { record("doesSetExist", arguments); return result("doesSetExist", false); }

    // Targets, shots and reference files.
    function targetSelected(name) { record("targetSelected", arguments); }
    function targetUnselected(name) { record("targetUnselected", arguments); }
    function targetMultiplicity(name) { record("targetMultiplicity", arguments); return result("targetMultiplicity", 0, arguments); }
    function hasJob() { record("hasJob", arguments); return result("hasJob", false); }
    function hasJobWithOneTarget() { record("hasJobWithOneTarget", arguments); return result("hasJobWithOneTarget", false); }
    function changeTargetReferenceFile(targetName, url) { record("changeTargetReferenceFile", arguments); }
    function selectTarget4Profiling(index) { record("selectTarget4Profiling", arguments); }
    function loadShot4Profiling(index) { record("loadShot4Profiling", arguments); }
    function dropShot(url) { record("dropShot", arguments); }
    function dropC1Tif(url) { record("dropC1Tif", arguments); }
    function dropWhite(url) { record("dropWhite", arguments); }
    function shotDialogFolder() { record("shotDialogFolder", arguments); return result("shotDialogFolder", "file:///home"); }
    function referenceDialogFolder(folder) { record("referenceDialogFolder", arguments); return result("referenceDialogFolder", "file:///home"); }
    function shotNameFilters() { record("shotNameFilters", arguments); return result("shotNameFilters", ["All files (*)"]); }
    function areDualShotsSwapped() {
        record("areDualShotsSwapped", arguments);
        return result("areDualShotsSwapped", false, arguments);
    }
    function getTargetTint(jobName, targetIndex) {
        record("getTargetTint", arguments);
        return result("getTargetTint", "blue", arguments);
    }
    function getCustomIlluminants() { record("getCustomIlluminants", arguments); return result("getCustomIlluminants", ""); }
    function currentReferenceChanged(refName) { record("currentReferenceChanged", arguments); }
    function copyTargetReferenceFile(targetName, url) { record("copyTargetReferenceFile", arguments); }
    function createSetReference(refName, numRows, numCols) { record("createSetReference", arguments); }

    // Spot measuring.
    function setMeasureTarget() { record("setMeasureTarget", arguments); }
    function initMeasure() { record("initMeasure", arguments); }
    function endMeasure() { record("endMeasure", arguments); }
    function isMeasureMode() { record("isMeasureMode", arguments); return result("isMeasureMode", false); }

    // Profiling stage, profile names and comparison.
    function setProfilingStage(stage) { record("setProfilingStage", arguments); }
    function isExpertModeLocked() { record("isExpertModeLocked", arguments); return result("isExpertModeLocked", false); }
    function hasStatDeltaE() { record("hasStatDeltaE", arguments); return result("hasStatDeltaE", false); }
    function hasImageProfile() { record("hasImageProfile", arguments); return result("hasImageProfile", false); }
    function setProfileName(profileName, prefixLength) { record("setProfileName", arguments); }
    function isReadOnlyProfileName() { record("isReadOnlyProfileName", arguments); return result("isReadOnlyProfileName", false); }
    function doesProfileExist(profileName) { record("doesProfileExist", arguments); return result("doesProfileExist", false, arguments); }
    function setCompareProfileActiveChecked(checked) { record("setCompareProfileActiveChecked", arguments); }
    function selectedProfileCompareChanged(profileName) { record("selectedProfileCompareChanged", arguments); }
    function showProfileInFinder(profileName) { record("showProfileInFinder", arguments); }
    function showHoverCenteredAtPatch(col, row) { record("showHoverCenteredAtPatch", arguments); }
    function hideHoverCenteredAtPatch() { record("hideHoverCenteredAtPatch", arguments); }
    function setMoveImage(distX, distY) { record("setMoveImage", arguments); }
    function isShowQCPassed() { record("isShowQCPassed", arguments); return result("isShowQCPassed", true); }
    function helpFilmCurveExtraction() { record("helpFilmCurveExtraction", arguments); }

    // Colour corrections and the colour picker.
    function isColorCorrectionChosen(typeStr) {
        record("isColorCorrectionChosen", arguments);
        return result("isColorCorrectionChosen", true, arguments);
    }
    function isColorEditAllowed() { record("isColorEditAllowed", arguments); return result("isColorEditAllowed", true); }
    function isColorCorrectionEnabled(typeStr) {
        record("isColorCorrectionEnabled", arguments);
        return result("isColorCorrectionEnabled", false, arguments);
    }
    function enableColorCorrections(typeStr, enable) { record("enableColorCorrections", arguments); }
    function resetColorCorrections(typeStr) { record("resetColorCorrections", arguments); }
    function allowDeltaLOnly(typeStr, index) { record("allowDeltaLOnly", arguments); return result("allowDeltaLOnly", false, arguments); }
    function deltaIsLab(typeStr, index) { record("deltaIsLab", arguments); return result("deltaIsLab", false, arguments); }
    function getGrayCorrectionChromaMaxRange() { record("getGrayCorrectionChromaMaxRange", arguments); return 100; }
    function getGrayCorrectionChromaRange() { record("getGrayCorrectionChromaRange", arguments); return 10; }
    function getGrayCorrectionChromaMaxReduction() { record("getGrayCorrectionChromaMaxReduction", arguments); return 10; }
    function getGrayCorrectionChromaReduction() { record("getGrayCorrectionChromaReduction", arguments); return 1; }
    function setSetupColorCorrectionsAllowed(isAllowed) { record("setSetupColorCorrectionsAllowed", arguments); }
    function emitSignalCorrectionEnabledChanged() { record("emitSignalCorrectionEnabledChanged", arguments); }
    function getShowSignalPatchColors() {
        record("getShowSignalPatchColors", arguments);
        return result("getShowSignalPatchColors", true);
    }
    function toggleColorPicker(selectedColor) { record("toggleColorPicker", arguments); }
}
