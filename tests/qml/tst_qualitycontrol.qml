import QtQuick 2.3
import QtTest 1.0

// Quality control, the progress page and the pages that ask for an image,
// in the whole window over the stub controller and the stand-in chart item:
// the delta-E group, the quality-control bar, the stage alerts, the run's
// progress and its end.
Item {
    id: scene
    width: 200
    height: 200

    WindowTestCase {
        name: "QualityControl"

        function init() {
            harness.resetAll();
            currentJob.name = "Studio";
            currentJob.targets = harness.targetsXml([{ name: "ColorChecker SG", shots: 1 },
                                                     { name: "ColorChecker 24", shots: 2 },
                                                     { name: "IT8.7-2", shots: 1 }], 0);
            currentJob.currentTargetShots = harness.shotsXml(["/shots/a.dng", "/shots/b.dng"], 0);
            currentJob.targetCount = 3;
            currentJob.profileNamePrefix = "Nikon D850 ";
            currentJob.profileName = "Studio Daylight";
            currentJob.profileNameTag = "DCP";
            currentJob.compareProfileName = "Nikon D850 Standard";
            allProfiles.put("list", "Nikon D850 Standard|Nikon D850 Studio");
        }

        // ---- the delta-E group

        function test_deltaEGroupFollowsTheImageProfile() {
            var placement = openPlacement(false);
            var group = findChild(placement.qaTopBar, "deltaEGroup");
            verify(!group.visible);
            placement.chartItem.signalImageHasProfile(true);
            verify(group.visible);
            verify(findChild(group, "formulaLabel").visible, "labels outside quality control");
            verify(!findChild(group, "formulaCombo").visible);
            placement.chartItem.signalImageHasProfile(false);
            verify(!group.visible);
        }

        function test_deltaEGroupInQualityControl() {
            var placement = openPlacement(true);
            var chart = placement.chartItem;
            chart.signalImageHasProfile(true);
            var group = findChild(placement.qaTopBar, "deltaEGroup");
            verify(findChild(group, "formulaCombo").visible);
            verify(findChild(group, "methodCombo").visible);
            verify(!findChild(group, "methodLabel").visible);
            compare(String(findChild(group, "verdict").color), "#e83613");
            chart.qualityControlPassed = true;
            compare(String(findChild(group, "verdict").color), "#9be08e");

            findChild(group, "formulaCombo").selectionChanged("\u0394E 76", "\u0394E 76");
            compare(chart.qaMethodValue, "\u0394E 76");
            findChild(group, "methodCombo").selectionChanged("FADGI", "FADGI");
            compare(chart.qcMethodValue, "FADGI");
            findChild(group, "qaSlider").zoomChanged(0.5);
            compare(chart.qaSliderValue, 0.5);
            chart.qaSliderValue = 0.1;
            compare(findChild(group, "qaSlider").percentage, 0.1, "the slider follows the chart item");
            chart.setState("deltaEValue", "3.2");
            compare(findChild(group, "deltaEValue").text, "3.2");
            clickButton(findChild(group, "reportButton"));
            compare(chart.actions(), ["writeReport"]);
        }

        // A formula and a method chosen in quality control go to the chart
        // item; when it judges by others (the next job's run opens on that
        // job's own), the boxes show those, never the earlier choice.
        function test_boxesShowWhatTheChartItemJudgesBy() {
            var placement = openPlacement(true);
            var chart = placement.chartItem;
            chart.signalImageHasProfile(true);
            var group = findChild(placement.qaTopBar, "deltaEGroup");
            var formula = findChild(group, "formulaCombo");
            var method = findChild(group, "methodCombo");
            formula.selectionChanged("\u0394E 76", "\u0394E 76");
            method.selectionChanged("Metamorfoze V2 Extra Light", "Metamorfoze V2 Extra Light");
            compare(chart.qcMethodValue, "Metamorfoze V2 Extra Light");
            compare(method.currentSelection, "Metamorfoze V2 Extra Light");
            chart.qaMethodValue = "\u0394E 2000";
            chart.qcMethodValue = "Metamorfoze Full";
            compare(formula.currentSelection, "\u0394E 2000");
            compare(method.currentSelection, "Metamorfoze Full");
            compare(findChild(method, "selection").text, "Metamorfoze Full");
        }

        // ---- the quality-control bar

        function test_qualityControlBar() {
            var placement = openPlacement(true);
            var bar = placement.qaBar;
            compare(findChild(bar, "profileName").text, "Nikon D850 Studio Daylight");
            var finder = findChild(bar, "showProfileButton");
            mouseClick(finder, finder.width / 2, finder.height / 2);
            compare(ombrelQt.callsTo("showProfileInFinder"), [["Nikon D850 Studio Daylight"]]);

            clickButton(bar.compareCheck);
            compare(ombrelQt.callNames().slice(-2), ["setCompareProfileActiveChecked", "selectedProfileCompareChanged"]);
            compare(ombrelQt.callsTo("setCompareProfileActiveChecked"), [[true]]);
            compare(ombrelQt.callsTo("selectedProfileCompareChanged"), [["Nikon D850 Standard"]]);
            bar.compareCombo.selectionChanged("Nikon D850 Studio", "Nikon D850 Studio");
            compare(ombrelQt.callsTo("selectedProfileCompareChanged")[1], ["Nikon D850 Studio"]);

            clickButton(findChild(bar, "startButton"));
            compare(ombrelQt.callsTo("resetRuntime"), [[false, true]]);
            verify(item("frontPage").visible);
        }

        // The compare box names what the controller compares with: after a
        // profile was chosen, the next job's list names another.
        function test_compareBoxNamesWhatIsCompared() {
            var placement = openPlacement(true);
            var bar = placement.qaBar;
            bar.compareCombo.selectionChanged("Nikon D850 Studio", "Nikon D850 Studio");
            compare(ombrelQt.callsTo("selectedProfileCompareChanged"), [["Nikon D850 Studio"]]);
            currentJob.compareProfileName = "Nikon D850 Studio"; // as the controller names it
            compare(bar.compareCombo.currentSelection, "Nikon D850 Studio");
            allProfiles.put("list", "Gray 2.2");
            currentJob.compareProfileName = "Gray 2.2";
            compare(bar.compareCombo.currentSelection, "Gray 2.2");
            compare(findChild(bar.compareCombo, "selection").text, "Gray 2.2");
        }

        // Quality control opens on the profile just made: a box ticked before
        // is cleared and the controller is told; the chosen name stays.
        function test_qualityControlOpensOnTheNewProfile() {
            var placement = openPlacement(true);
            var bar = placement.qaBar;
            clickButton(bar.compareCheck);
            verify(bar.compareCheck.checked);
            ombrelQt.clearCalls();
            item("profilingPage").show(true);
            verify(!bar.compareCheck.checked);
            compare(ombrelQt.callsTo("setCompareProfileActiveChecked"), [[false]]);
            compare(ombrelQt.callsTo("selectedProfileCompareChanged"), [["Nikon D850 Standard"]]);
            compare(bar.compareCombo.currentSelection, "Nikon D850 Standard");
            ombrelQt.clearCalls();
            item("profilingPage").show(true);
            compare(ombrelQt.callsTo("setCompareProfileActiveChecked"), [], "an unticked box is left alone");
        }

        // ---- the stage alerts of grid placement

        function test_gridPlacementAlerts() {
            var placement = openPlacement(false);
            currentJob.alertWarningTitle = "Error loading Job";
            currentJob.alertWarningMessage = "Error, either targetdefinition or reference data are malformed";
            var warning = findChild(placement.alerts, "warningAlert");
            verify(warning.visible);
            compare(warning.messageText, "Error, either targetdefinition or reference data are malformed");
            verify(String(findChild(warning, "resultImage").source).indexOf("failure") >= 0);
            clickButton(findChild(warning, "okButton"));
            compare(currentJob.alertWarningTitle, "");
            verify(!warning.visible);
            verify(item("profilingPage").visible, "a warning keeps the page");

            currentJob.alertCriticalTitle = "Error";
            var critical = findChild(placement.alerts, "criticalAlert");
            verify(critical.visible);
            clickButton(findChild(critical, "okButton"));
            compare(currentJob.alertCriticalTitle, "");
            compare(ombrelQt.callsTo("resetRuntime"), [[false, true]]);
            verify(item("frontPage").visible);
        }

        // ---- the progress page

        function openProgress(progress) {
            var placement = openPlacement(false);
            currentJob.progressValue = progress;
            window.contentItem.forceActiveFocus();
            item("profilingPage").hide();
            var page = item("profilingProgress");
            page.clientTarget = placement.chartItem;
            page.visible = true;
            return page;
        }

        function test_progress_data() {
            return [
                { tag: "0", p: 0, bars: [0, 0, 0], cancel: true },
                { tag: "32", p: "32", bars: [96, 0, 0], cancel: true },
                { tag: "33", p: "33", bars: [100, 0, 0], cancel: true },
                { tag: "50", p: "50", bars: [100, 51, 0], cancel: true },
                { tag: "65", p: "65", bars: [100, 96, 0], cancel: true },
                { tag: "66", p: "66", bars: [100, 100, 0], cancel: true },
                { tag: "98.9", p: "98.9", bars: [100, 100, 98.7], cancel: true },
                { tag: "99", p: "99", bars: [100, 100, 99], cancel: false },
                { tag: "100", p: "100", bars: [100, 100, 100], cancel: false }
            ];
        }

        function test_progress(data) {
            var page = openProgress(data.p);
            for (var i = 0; i < 3; ++i) {
                var bar = findChild(page, "bar" + (i + 1));
                compare(bar.value, data.bars[i], "bar " + (i + 1));
                compare(String(bar.progressColor), data.bars[i] >= 100 ? "#497b3f" : "#ffffff");
            }
            compare(findChild(page, "cancelButton").visible, data.cancel);
            compare(findChild(page, "progressText").text, Math.floor(Number(data.p)) + "% complete");
        }

        function test_cancelAndSuccess() {
            var page = openProgress("40");
            clickButton(findChild(page, "cancelButton"));
            compare(page.clientTarget.actions(), ["cancelProfiling"]);
            ombrelQt.signalProfilingSuccess();
            verify(item("profilingPage").visible);
            verify(!page.visible);
            compare(window.mainTitle, "  Quality Control");
            verify(item("gridPlacement").qualityControl);
            compare(ombrelQt.callsTo("setProfilingStage"), [["Quality Control"]]);
        }

        function test_progressAlerts_data() {
            return [
                { tag: "warning", key: "alertWarningTitle", alert: "warningAlert", qa: false, success: false },
                { tag: "critical", key: "alertCriticalTitle", alert: "criticalAlert", qa: false, success: false },
                { tag: "information", key: "alertInformationTitle", alert: "informationAlert", qa: true, success: true }
            ];
        }

        function test_progressAlerts(data) {
            var page = openProgress("20");
            currentJob[data.key] = "Aborted by user";
            var alert = findChild(page.alerts, data.alert);
            verify(alert.visible);
            compare(alert.titleText, "Aborted by user");
            verify(String(findChild(alert, "resultImage").source).indexOf(data.success ? "success" : "failure") >= 0);
            clickButton(findChild(alert, "okButton"));
            compare(currentJob[data.key], "");
            verify(item("profilingPage").visible);
            compare(item("gridPlacement").qualityControl, data.qa);
            compare(ombrelQt.callsTo("resetRuntime"), [], "the progress page resets nothing");
        }

        // ---- the pages that ask for an image

        function test_imagePages() {
            openWindow();
            var white = item("whiteShading");
            white.filesChosen("file:///shots/white.tif");
            compare(ombrelQt.callsTo("dropWhite"), [["file:///shots/white.tif"]]);
            var whiteDrop = findChild(white, "whiteDropArea");
            compare(whiteDrop.state, "NORMAL");
            currentJob.WhiteProgress = 45;
            compare(whiteDrop.state, "LOADING");
            compare(findChild(whiteDrop, "progressText").text, "45%");
            currentJob.WhiteProgress = 100;
            compare(whiteDrop.state, "NORMAL");
            var urls = [];
            whiteDrop.chooseFile = function () { urls.push("asked"); };
            white.visible = true;
            mouseClick(whiteDrop, whiteDrop.width / 2, 20);
            compare(urls, ["asked"]);
            clickButton(findChild(white, "backButton"));
            compare(ombrelQt.callsTo("resetRuntime"), [[false, true]]);
            verify(item("frontPage").visible);

            var tiff = item("filmCurveExtraction");
            findChild(tiff, "tiffDropArea").filesChosen(["file:///shots/c1.tif", "file:///shots/other.tif"]);
            compare(ombrelQt.callsTo("dropC1Tif"), [["file:///shots/c1.tif"]]);
            compare(findChild(tiff, "tiffDropArea").nameFilters, ["Capture One TIFF files (*.tif)"]);
            tiff.visible = true;
            clickButton(findChild(tiff, "helpButton"));
            compare(ombrelQt.callsTo("helpFilmCurveExtraction").length, 1);

            var missing = item("filmCurveMissing");
            missing.visible = true;
            var panel = missing.panel;
            compare(panel.titleText, "Could not find a Film Curve!");
            compare(panel.messageText, "Please load the corresponding TIFF processed in Capture One with these settings:\n"
                                       + "ICC Profile: 'Embed camera profile'\nCurve: 'Linear Response'");
            clickButton(findChild(panel, "helpIcon"));
            compare(ombrelQt.callsTo("helpFilmCurveExtraction").length, 2);
            clickButton(findChild(panel, "okButton"));
            verify(tiff.visible);
            compare(window.mainTitle, "  Extract Film Curve");
        }

        // ---- the correction panels at the window's fixed size

        // Every control of `item` that shows, as "<name> <x>,<y> <w>x<h>",
        // when it lies outside `bounds` (window coordinates) or is cut by a
        // view that clips it from the side.
        function outside(item, bounds, clip, found) {
            if (!item.visible || item.opacity === 0)
                return;
            var r = item.mapToItem(null, 0, 0, item.width, item.height);
            var top = clip ? Math.max(r.y, clip.y) : r.y;
            var bottom = clip ? Math.min(r.y + r.height, clip.y + clip.height) : r.y + r.height;
            if (item.width > 0 && item.height > 0 && top < bottom) {
                var left = clip ? Math.max(bounds.x, clip.x) : bounds.x;
                var right = clip ? Math.min(bounds.x + bounds.width, clip.x + clip.width) : bounds.x + bounds.width;
                if (r.x < left - 0.5 || r.x + r.width > right + 0.5 || top < bounds.y - 0.5
                        || bottom > bounds.y + bounds.height + 0.5)
                    found.push((item.objectName || String(item)) + " " + Math.round(r.x) + "," + Math.round(r.y)
                               + " " + Math.round(r.width) + "x" + Math.round(r.height));
            }
            var inner = item.clip ? r : clip;
            for (var i = 0; i < item.children.length; ++i)
                outside(item.children[i], bounds, inner, found);
        }

        function correctionEntries(count, isLab) {
            var list = [];
            for (var i = 0; i < count; ++i)
                list.push(Qt.createQmlObject("import QtQuick 2.0; QtObject {"
                    + " property string color: '#808080'; property int patchCol: " + i + "; property int patchRow: 3;"
                    + " property int patchType: 2; property int patchPrimary: 0;"
                    + " property real inLab_L: 50; property real inLab_a: -0.04; property real inLab_b: 0.3;"
                    + " property real inLab_C: 199.96; property real inLab_h: 359.96;"
                    + " property real deltaLab_L: -0.04; property real deltaLab_a: -199.9; property real deltaLab_b: 0;"
                    + " property real deltaLab_C: -0.01; property real deltaLab_h: -359.9;"
                    + " property bool deltaIsLab: " + isLab + "; property bool allowDeltaLOnly: false }", scene));
            return list;
        }

        // Both panels, more rows than they show (the scroll bar shows): every
        // field, its + and -, the bar and the scroll bar lie inside the
        // window, and no field lies under the scroll bar.
        function test_correctionPanelsLieInsideTheWindow_data() {
            return [{ tag: "gray", type: "gray", list: "grayCorrectionList", isLab: true },
                    { tag: "prim", type: "prim", list: "primCorrectionList", isLab: false }];
        }

        function test_correctionPanelsLieInsideTheWindow(data) {
            harness.setContextList(data.list, correctionEntries(20, data.isLab));
            ombrelQt.answer("deltaIsLab", data.isLab);
            var placement = openPlacement(true);
            compare(window.width, window.minimumWidth, "the program's fixed size");
            compare(window.height, window.minimumHeight);
            placement.toggleCorrectionPanel(data.type);
            var panel = data.type === "gray" ? placement.grayPanel : placement.primPanel;
            tryCompare(panel.rows, "count", 20, harness.patience);
            waitForRendering(panel);
            var bar = null;
            for (var i = 0; i < panel.children[0].children.length; ++i)
                if (panel.children[0].children[i].flickable === panel.rows)
                    bar = panel.children[0].children[i];
            verify(bar !== null && bar.visible, "more rows than the panel shows");

            var found = [];
            outside(panel, { x: 0, y: 0, width: window.width, height: window.height }, null, found);
            compare(found, [], "controls outside the window");

            var barLeft = bar.mapToItem(null, 0, 0).x;
            var row = child(panel.rows, "correctionRow0");
            var fields = data.isLab ? ["fieldL", "fielda", "fieldb"] : ["fieldL", "fieldC", "fieldh"];
            for (var f = 0; f < fields.length; ++f) {
                var field = child(row, fields[f]);
                var right = field.mapToItem(null, field.width, 0).x;
                verify(right <= barLeft, fields[f] + " ends at " + right + ", the scroll bar begins at " + barLeft);
            }
            // A value that rounds to zero reads 0.0, never -0.0.
            compare(findChild(child(row, "fieldL"), "deltaInput").text, "0.0");
            compare(findChild(child(row, fields[1]), "rendered").text, data.isLab ? "0.0" : "200.0");
        }
    }
}
