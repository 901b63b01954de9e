import QtQuick 2.3
import QtTest 1.0
import "qrc:/qml/job"

// The front page's carousel and strip, the drop target and the job list, each
// on its own over the stub controller.
Item {
    id: scene
    width: 1200
    height: 750

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    ListModel { id: jobRows }

    Component {
        id: stripComponent
        JobsNavigation {
            id: strip
            property var clicked: []
            y: 500
            width: 1200
            height: 100
            model: jobRows
            parentItem: strip
            function jobClicked(index) { clicked.push(index); }
        }
    }
    Component { id: frontPageComponent; FrontPage { width: 1200; height: 750; usableHeight: 800 } }
    Component { id: overlayComponent; DropOverlay { x: 100; y: 100; jobName: "Studio" } }
    Component { id: jobViewComponent; JobView { width: 1200; height: 750; jobName: "Studio"; targetsCount: 2 } }
    Component { id: jobsSlideComponent; JobsSlide { width: 1200; height: 750 } }

    TestCase {
        name: "JobPages"
        when: windowShown

        function initTestCase() {
            harness.watchWarnings();
        }

        function init() {
            harness.resetAll();
        }

        function cleanupTestCase() {
            compare(harness.warnings(), [], "QML warnings");
        }

        function fillJobs(count) {
            jobRows.clear();
            for (var i = 0; i < count; ++i)
                jobRows.append({ jobname: "Job " + i, _targetsCount: String(i + 1) });
        }

        function jobs(list, enabledOnly) {
            return harness.jobsXml(list.map(function (n) { return { name: n, targets: 2, enabled: true }; }),
                                   enabledOnly);
        }

        function shownNames(strip) {
            var names = [];
            for (var i = 0; i < strip.shown; ++i)
                names.push(findChild(findChild(strip, "cell" + i), "name").text);
            return names;
        }

        // ---- the strip

        function test_stripWindow_data() {
            return [
                { tag: "six jobs, last selected", count: 6, index: 5, start: 2 },
                { tag: "six jobs, first selected", count: 6, index: 0, start: 0 },
                { tag: "six jobs, inside the window", count: 6, index: 3, start: 0 },
                { tag: "six jobs, just past the window", count: 6, index: 4, start: 2 },
                { tag: "three jobs", count: 3, index: 2, start: 0 },
                { tag: "ten jobs, middle", count: 10, index: 5, start: 5 }
            ];
        }

        function test_stripWindow(data) {
            fillJobs(data.count);
            var strip = createTemporaryObject(stripComponent, scene);
            strip.setCurrentIndex(data.index);
            compare(strip.start, data.start);
            compare(strip.marked, data.index);
            verify(strip.shown <= 4);
            var expected = [];
            for (var i = data.start; i < Math.min(data.count, data.start + 4); ++i)
                expected.push("Job " + i);
            compare(shownNames(strip), expected);
        }

        function test_stripWithoutArrowsForFourJobs() {
            fillJobs(3);
            var strip = createTemporaryObject(stripComponent, scene);
            compare(findChild(strip, "leftArrow"), null);
            fillJobs(4);
            compare(findChild(strip, "rightArrow"), null);
            fillJobs(5);
            verify(findChild(strip, "rightArrow") !== null);
        }

        function test_stripPaging() {
            fillJobs(6);
            var strip = createTemporaryObject(stripComponent, scene);
            strip.setCurrentIndex(0);
            var left = findChild(strip, "leftArrow");
            var right = findChild(strip, "rightArrow");
            verify(!left.enabledArrow, "nothing before the start");
            verify(right.enabledArrow);
            mouseClick(right);
            compare(strip.start, 4);
            compare(strip.clicked, [4], "the job at the new start is selected");
            verify(!right.enabledArrow);
            mouseClick(left);
            compare(strip.start, 0);
            compare(strip.clicked, [4, 0]);

            fillJobs(5);
            strip.start = 0;
            mouseClick(findChild(strip, "rightArrow"));
            compare(strip.start, 1, "start + 1 reaching the count pulls the start back to count - 4");
        }

        function test_stripDotClickAndHover() {
            fillJobs(3);
            var strip = createTemporaryObject(stripComponent, scene);
            strip.setCurrentIndex(0);
            var dot = findChild(findChild(strip, "cell2"), "dot");
            mouseClick(dot);
            compare(strip.clicked, [2]);
            mouseMove(dot, dot.width / 2, dot.height / 2);
            verify(strip.preview.visible);
            compare(strip.preview.jobName, "Job 2");
            compare(strip.preview.targetCount, 3);
            compare(strip.preview.imageSource, "image://targets/Job 2.0");
            tryCompare(strip.preview, "targetIndex", 1, harness.patience, "the next target after 500 ms");
            verify(ombrelQt.callsTo("getTargetTint").length > 0);
            mouseMove(strip, 5, 95);
            verify(!strip.preview.visible);
        }

        // ---- the front page

        function frontPage() {
            allEnabledJobs.put("xml", jobs(["A", "B", "C", "D", "E", "F"], true));
            var page = createTemporaryObject(frontPageComponent, scene);
            tryCompare(page.jobsModel, "count", 6, harness.patience);
            return page;
        }

        function test_frontPageWithoutIndexDoesNothing() {
            var page = frontPage();
            harness.clearWarnings();
            ombrelQt.clearCalls();
            page.show(true);
            verify(page.visible);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), []);
            verify(harness.messages().indexOf("undefined job index, setting to zero") >= 0);
        }

        function test_frontPageShowSelectsTheJob() {
            var page = frontPage();
            allEnabledJobs.put("currentIndex", 5);
            ombrelQt.clearCalls();
            page.show(true);
            compare(page.carousel.currentIndex, 5);
            compare(page.strip.start, 2);
            compare(page.strip.marked, 5);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), [[5, "FrontPage", false]]);
            compare(ombrelQt.callsTo("refreshCurrentJob4UI").length, 1);

            ombrelQt.clearCalls();
            ombrelQt.answer("setCurrentEnabledJobByIndex", false);
            page.show(true);
            compare(ombrelQt.callsTo("refreshCurrentJob4UI"), [], "a job already current is not refreshed");

            ombrelQt.clearCalls();
            page.show(false);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), []);
        }

        function test_frontPageFollowsTheController() {
            var page = frontPage();
            page.visible = true;
            allEnabledJobs.put("currentIndex", 3);
            ombrelQt.clearCalls();
            ombrelQt.currentJobIndexChanged();
            compare(page.carousel.currentIndex, 3);
            compare(page.strip.marked, 3);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), [], "no echo to the controller");
        }

        function test_frontPageStripSelectsJobs() {
            var page = frontPage();
            allEnabledJobs.put("currentIndex", 0);
            page.show(false);
            ombrelQt.clearCalls();
            // The strip makes and lays out its cells a frame or more later.
            var dot = null;
            tryVerify(function () { var c = findChild(page.strip, "cell1"); dot = c ? findChild(c, "dot") : null; return dot !== null; },
                      harness.patience);
            for (var i = dot; i; i = i.parent)
                verify(waitForItemPolished(i, harness.patience));
            mouseClick(dot);
            compare(page.carousel.currentIndex, 1);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), [[1, "FrontPage", false]]);
        }

        function test_frontPageSwipeSelectsTheJob() {
            var page = frontPage();
            allEnabledJobs.put("currentIndex", 0);
            page.show(false);
            ombrelQt.clearCalls();
            mouseDrag(page.carousel, 900, 200, -700, 0);
            tryVerify(function () { return ombrelQt.callsTo("setCurrentEnabledJobByIndex").length === 1; }, harness.patience);
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex")[0], [1, "FrontPage", false]);
            compare(page.strip.marked, 1);
        }

        function modelNames(model) {
            var names = [];
            for (var i = 0; i < model.count; ++i)
                names.push(model.get(i).jobname);
            return names;
        }

        // Every job a strip lets the user reach: its dots, page by page through the arrows.
        function reachableNames(strip) {
            var names = [];
            var left = findChild(strip, "leftArrow");
            while (left && left.enabledArrow)
                mouseClick(left);
            for (;;) {
                shownNames(strip).forEach(function (n) { if (names.indexOf(n) < 0) names.push(n); });
                var right = findChild(strip, "rightArrow");
                if (!right || !right.enabledArrow)
                    break;
                mouseClick(right);
            }
            return names.sort();
        }

        // The job list changes while another page shows (the job manager) and
        // the front page comes back; the controller's index is what it
        // publishes then: unchanged when the current job went away.
        function test_frontPageStripAfterTheListChanged_data() {
            return [
                { tag: "the shown job of five deleted", after: ["A", "B", "C", "D"], index: 4, marked: "D" },
                { tag: "two jobs deleted", after: ["A", "B", "C"], index: 4, marked: "C" },
                { tag: "another job deleted", after: ["A", "B", "C", "E"], index: 3, marked: "E" },
                { tag: "the shown job duplicated", after: ["A", "B", "C", "D", "E", "E Copy"], index: 5, marked: "E Copy" },
                { tag: "a job enabled", after: ["A", "B", "C", "D", "X", "E"], index: 5, marked: "E" },
                { tag: "the shown job moved first", after: ["E", "A", "B", "C", "D"], index: 0, marked: "E" },
                { tag: "the current job gone", after: ["A", "B", "C", "D"], index: -1, marked: "D" }
            ];
        }

        function test_frontPageStripAfterTheListChanged(data) {
            allEnabledJobs.put("xml", jobs(["A", "B", "C", "D", "E"], true));
            var page = createTemporaryObject(frontPageComponent, scene);
            tryCompare(page.jobsModel, "count", 5, harness.patience);
            allEnabledJobs.put("currentIndex", 4);
            page.show(true);
            compare(page.strip.start, 1);

            page.hide();
            allEnabledJobs.put("xml", jobs(data.after, true));
            allEnabledJobs.put("currentIndex", data.index);
            tryVerify(function () { return modelNames(page.jobsModel).join("|") === data.after.join("|"); },
                      harness.patience, "the new list loaded");
            ombrelQt.clearCalls();
            page.show(true);

            var strip = page.strip;
            compare(strip.shown, Math.min(4, data.after.length), "no empty place in the strip");
            compare(strip.arrowsShown, data.after.length > 4);
            compare(strip.jobAt(strip.marked).jobname, data.marked);
            compare(page.carousel.currentIndex, strip.marked);
            verify(strip.marked >= strip.start && strip.marked < strip.start + 4, "the marked job is in the window");
            compare(ombrelQt.callsTo("setCurrentEnabledJobByIndex"), [[strip.marked, "FrontPage", false]]);
            compare(reachableNames(strip), data.after.slice().sort(), "every job can be reached");
        }

        // The list changes under the page it is shown on.
        function test_frontPageStripFollowsTheListWhileShown() {
            allEnabledJobs.put("xml", jobs(["A", "B", "C", "D", "E"], true));
            var page = createTemporaryObject(frontPageComponent, scene);
            tryCompare(page.jobsModel, "count", 5, harness.patience);
            allEnabledJobs.put("currentIndex", 4);
            page.show(true);
            allEnabledJobs.put("xml", jobs(["A", "B", "C", "D"], true));
            tryCompare(page.jobsModel, "count", 4, harness.patience);
            compare(page.strip.start, 0);
            compare(shownNames(page.strip), ["A", "B", "C", "D"]);
            compare(page.strip.marked, page.carousel.currentIndex);
        }

        function test_frontPageShowsNamesUnchanged() {
            allEnabledJobs.put("xml", jobs(["R&D", "<x>"], true));
            var page = createTemporaryObject(frontPageComponent, scene, { visible: true });
            tryCompare(page.jobsModel, "count", 2, harness.patience);
            compare(page.jobsModel.get(0).jobname, "R&D");
            compare(page.jobsModel.get(1).jobname, "<x>");
            compare(findChild(findChild(page.strip, "cell1"), "name").text, "<x>");
        }

        // A name as long as a job's may be stays in its place: broken where
        // it must (also within a word) and, where even the smallest letters
        // leave no room, cut short.
        function test_jobViewKeepsTheLongestNameInItsPlace_data() {
            var words = "", blankless = "", widest = "";
            while (words.length < 244)
                words += "Gemäldegalerie Reproduktion ";
            while (blankless.length < 244)
                blankless += "Gemaeldegalerie_Reproduktion_";
            while (widest.length < 244)
                widest += "W";
            return [{ tag: "short", name: "Studio", cut: false },
                    { tag: "words", name: words.substring(0, 244) },
                    { tag: "one word", name: blankless.substring(0, 244) },
                    { tag: "widest letters", name: widest.substring(0, 244), cut: true }];
        }

        function test_jobViewKeepsTheLongestNameInItsPlace(data) {
            var view = createTemporaryObject(jobViewComponent, scene, { jobName: data.name });
            var text = findChild(view, "jobNameText");
            verify(text.contentWidth <= text.width + 1, "as wide as its place: " + text.contentWidth);
            verify(text.contentHeight <= text.height + 1, "as high as its place: " + text.contentHeight);
            if (data.cut !== undefined)
                compare(text.truncated, data.cut);
            var right = text.mapToItem(scene, text.width, 0).x;
            verify(right <= scene.width, "inside the page");
        }

        function test_jobViewCountsTargetsStillToShoot() {
            var page = frontPage();
            allEnabledJobs.put("currentIndex", 0);
            page.show(false);
            var view = null;
            tryVerify(function () { view = page.carousel.currentItem; return view !== null; }, harness.patience);
            compare(view.jobName, "A");
            compare(view.remaining, 2);
            currentJob.name = "A";
            currentJob.put("targetCount", 2);
            currentJob.put("currentTarget", 2);
            currentJob.put("currentTargetIcon", "image://targets/A.1");
            currentJob.put("currentTint", "yellow");
            ombrelQt.imagePreLoaded();
            compare(view.remaining, 0, "the last target is being processed");
            compare(view.dropView.first.ticon, "image://targets/A.1");
            compare(view.dropView.first.ttint, "yellow");
            ombrelQt.currentJobReset();
            compare(view.remaining, 2);
            compare(view.dropView.first.ticon, view.icon);
        }

        function test_dropViewShowsTheTargetShotLast() {
            var page = frontPage();
            allEnabledJobs.put("currentIndex", 0);
            page.show(false);
            var view = null;
            tryVerify(function () { view = page.carousel.currentItem; return view !== null; }, harness.patience);
            var drop = view.dropView;
            drop.showTargets("yellow", "blue", "image://targets/A.0", "image://targets/A.1");
            compare(drop.first.ticon, "image://targets/A.0", "the previous target");
            compare(drop.first.ttint, "yellow");
            drop.showTargets("", "", "", "image://targets/A.1");
            compare(drop.first.ticon, "image://targets/A.1");
            compare(drop.first.ttint, view.tint, "the job's tint when none given");
            drop.showTargets("", "", "", "");
            compare(drop.first.ticon, view.icon);

            currentJob.name = "A";
            drop.showTargets("", "blue", "image://targets/A.0", "image://targets/A.1");
            ombrelQt.imageLoaded();
            compare(drop.second.ticon, "image://targets/A.1");
            compare(drop.second.state, "MOVEIN");
            compare(drop.first.state, "FADE");
        }

        // ---- the drop target

        function test_dropAndBrowseUseTheFirstFile_data() {
            return [
                { tag: "becomes current", current: true, refreshes: 1 },
                { tag: "refused", current: false, refreshes: 0 }
            ];
        }

        function test_dropAndBrowseUseTheFirstFile(data) {
            var overlay = createTemporaryObject(overlayComponent, scene);
            ombrelQt.answer("setCurrentJob", data.current);
            overlay.filesChosen(["file:///shots/one.IIQ", "file:///shots/two.IIQ"]);
            compare(ombrelQt.callsTo("setCurrentJob"), [["Studio", "dropped", false]]);
            compare(ombrelQt.callsTo("refreshCurrentJob4UI").length, data.refreshes);
            compare(ombrelQt.callsTo("dropShot"), [["file:///shots/one.IIQ"]], "the shot is handed over either way");
            var names = ombrelQt.callNames();
            verify(names.indexOf("setCurrentJob") < names.indexOf("dropShot"));
            overlay.filesChosen([]);
            compare(ombrelQt.callsTo("dropShot").length, 1);
        }

        function test_overlayLoadingState_data() {
            return [
                { tag: "idle", name: "Studio", progress: 0, state: "NORMAL" },
                { tag: "loading", name: "Studio", progress: 42, state: "LOADING" },
                { tag: "a number text", name: "Studio", progress: "42", state: "LOADING" },
                { tag: "done", name: "Studio", progress: 100, state: "NORMAL" },
                { tag: "another job loads", name: "Other", progress: 42, state: "NORMAL" }
            ];
        }

        function test_overlayLoadingState(data) {
            var overlay = createTemporaryObject(overlayComponent, scene);
            currentJob.name = data.name;
            currentJob.put("imageProgress", data.progress);
            compare(overlay.state, data.state);
            compare(findChild(overlay, "loadingBox").visible, data.state === "LOADING");
            if (data.state === "LOADING")
                compare(findChild(overlay, "progressText").text, "42%");
        }

        // A dual-illuminant job says which shot its next target wants:
        // daylight on the chart, tungsten on the clone; other jobs say nothing.
        function test_overlayTellsTheShotTheNextTargetWants() {
            ombrelQt.answer("getTargetTint", function (job, index) { return index === 1 ? "yellow" : "blue"; });
            var view = createTemporaryObject(jobViewComponent, scene);
            var wanted = findChild(view.dropView.overlay, "shotWanted");
            verify(wanted.visible);
            compare(wanted.text, "Daylight shot (D65)");
            currentJob.name = "Studio";
            currentJob.targetCount = 2;
            currentJob.currentTarget = 1;
            ombrelQt.imagePreLoaded();
            compare(wanted.text, "Tungsten shot (Std. Illuminant A)");
            verify(ombrelQt.callsTo("getTargetTint").some(function (c) { return c[0] === "Studio" && c[1] === 1; }));
            ombrelQt.currentJobReset();
            compare(wanted.text, "Daylight shot (D65)", "back to the chart");

            ombrelQt.answer("getTargetTint", "transparent");
            var single = createTemporaryObject(jobViewComponent, scene);
            verify(!findChild(single.dropView.overlay, "shotWanted").visible);
        }

        function test_overlayBadge() {
            var overlay = createTemporaryObject(overlayComponent, scene, { remaining: 3 });
            var badge = findChild(overlay, "remainingBadge");
            compare(findChild(badge, "countText").text, "3");
            compare(badge.color, "#7cbf6f");
            overlay.isC1InsteadOfDCP = true;
            compare(badge.color, "#60a4d8");
        }

        // ---- the job list

        function test_jobListRows() {
            allEnabledJobs.put("xml", jobs(["R&D", "<x>", "Studio"], true));
            var slide = createTemporaryObject(jobsSlideComponent, scene, { visible: true });
            tryCompare(slide.jobsModel, "count", 3, harness.patience);
            var row = null;
            tryVerify(function () { row = findChild(slide.list, "jobNameText"); return row !== null; }, harness.patience);
            compare(slide.jobsModel.get(1).jobname, "<x>");
            verify(findChild(slide.list, "noMoreJobs") !== null);
        }
    }
}
