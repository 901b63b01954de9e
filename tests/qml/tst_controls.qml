import QtQuick 2.3
import QtTest 1.0
import "qrc:/qml/misc"

// The shared controls: their numbers and the handlers they call.
Item {
    id: scene
    width: 1200
    height: 800

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    Component { id: progressBar; ProgressBar { width: 200; height: 10 } }
    Component { id: zoomSlider; ZoomSlider { property var zooms: []; function zoomChanged(z) { zooms.push(z); } } }
    Component { id: toolTip; ToolTip { title: "T"; message: "M" } }
    Component {
        id: onOffToggle
        OnOffToggle {
            id: t
            property var states: []
            superItem: t
            function stateChanged(s) { states.push(s); }
        }
    }
    Component {
        id: lockToggle
        LockToggle {
            id: l
            property var locks: []
            superItem: l
            tooltipTitle: "Parameter is locked"
            function lockChanged(locked) { locks.push(locked); }
        }
    }
    Component {
        id: spinBox
        SpinBoxVertical {
            id: s
            property var steps: []
            parentItem: s
            function onClicked(step) { steps.push(step); }
        }
    }
    Component {
        id: scrolledList
        Item {
            property alias view: view
            property alias bar: bar
            property int rows: 40
            width: 300
            height: 200
            ListView {
                id: view
                width: 300
                height: 200
                model: parent.rows
                delegate: Rectangle { width: 300; height: 20 }
            }
            ScrollBar { id: bar; flickable: view }
        }
    }
    Component { id: expertTabs; ExpertModeToggle { width: 1200 } }
    Component { id: nameField; NameField { width: 300; height: 30 } }
    Component { id: plainInput; TextInput { width: 300; height: 30 } }
    Component {
        id: basicButton
        BasicButton {
            id: b
            property int clicks: 0
            parentItem: b
            label: "NEW"
            function onClicked() { clicks++; }
        }
    }

    TestCase {
        name: "Controls"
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

        function visiblePart(bar, name) {
            return findChild(bar, name).visible;
        }

        function test_progressBarCaps_data() {
            return [
                { tag: "0 shows nothing", value: 0, corners: false, left: false, middle: false, right: false },
                { tag: "1 shows nothing", value: 1, corners: false, left: false, middle: false, right: false },
                { tag: "3 shows the left cap", value: 3, corners: false, left: true, middle: false, right: false },
                { tag: "5 still the left cap", value: 5, corners: false, left: true, middle: false, right: false },
                { tag: "6 shows all", value: 6, corners: false, left: true, middle: true, right: true },
                { tag: "a number text", value: "50", corners: false, left: true, middle: true, right: true },
                { tag: "hidden corners", value: 50, corners: true, left: false, middle: true, right: false }
            ];
        }

        function test_progressBarCaps(data) {
            var bar = createTemporaryObject(progressBar, scene, { progressValue: data.value, hideCorners: data.corners });
            compare(visiblePart(bar, "leftCap"), data.left);
            compare(visiblePart(bar, "middle"), data.middle);
            compare(visiblePart(bar, "rightCap"), data.right);
        }

        function test_progressBarMiddleWidth() {
            var bar = createTemporaryObject(progressBar, scene, { progressValue: 50 });
            compare(findChild(bar, "middle").width, (200 - 5) * 0.5);
            bar.progressValue = 100;
            compare(findChild(bar, "middle").width, 195);
        }

        function test_zoomSliderText_data() {
            return [
                { tag: "90%", max: 1, percentage: 0.9, percentChar: true, text: "90%" },
                { tag: "without the sign", max: 1, percentage: 0.9, percentChar: false, text: "90" },
                { tag: "factor 4 at a quarter", max: 4, percentage: 0.25, percentChar: true, text: "100%" },
                { tag: "rounded", max: 4, percentage: 0.3333, percentChar: true, text: "133%" }
            ];
        }

        function test_zoomSliderText(data) {
            var slider = createTemporaryObject(zoomSlider, scene,
                                               { maxpercent: data.max, percentage: data.percentage,
                                                 showPercentChar: data.percentChar });
            compare(slider.valueText, data.text);
        }

        function test_zoomSliderStartsAtFactorOne() {
            var slider = createTemporaryObject(zoomSlider, scene);
            compare(slider.percentage, 0.25);
            compare(slider.valueText, "100%");
        }

        function test_zoomSliderSetZoomClampsWithoutCall() {
            var slider = createTemporaryObject(zoomSlider, scene, { maxpercent: 4 });
            slider.setZoom(2);
            compare(slider.percentage, 0.5);
            slider.setZoom(9);
            compare(slider.percentage, 1);
            slider.setZoom(-1);
            compare(slider.percentage, 0);
            compare(slider.zooms.length, 0);
        }

        function test_zoomSliderClickReportsTheFactor() {
            var slider = createTemporaryObject(zoomSlider, scene, { maxpercent: 4, showValue: false, width: 200 });
            var track = findChild(slider, "track");
            mouseClick(track, 150, track.height / 2);
            fuzzyCompare(slider.percentage, 0.75, 0.01);
            compare(slider.zooms.length, 1);
            fuzzyCompare(slider.zooms[0], 3, 0.05);
            mouseClick(track, 199.5, track.height / 2);
            fuzzyCompare(slider.zooms[1], 4, 0.05);
        }

        // A tip at either edge of the window is moved inside it and still
        // points at its place.
        function test_toolTipStaysInTheWindow_data() {
            return [
                { tag: "at the left edge", xcenter: 30 },
                { tag: "in the middle", xcenter: 600 },
                { tag: "at the right edge", xcenter: 1170 }
            ];
        }

        function test_toolTipStaysInTheWindow(data) {
            var tip = createTemporaryObject(toolTip, scene, {
                xcenter: data.xcenter, ytip: 400, title: "Temperature",
                message: "Make a profile from one image or from daylight and Tungsten shots." });
            tip.state = "ACTIVATED";
            verify(tip.width > 200, "a wide tip");
            var left = tip.mapToItem(null, 0, 0).x;
            verify(left >= 0, "left edge at " + left);
            verify(left + tip.width <= scene.width, "right edge at " + (left + tip.width));
            var pointer = findChild(tip, "pointer");
            fuzzyCompare(pointer.mapToItem(null, pointer.width / 2, pointer.height / 2).x, data.xcenter, 1);
        }

        function test_toolTipTiming() {
            var tip = createTemporaryObject(toolTip, scene);
            compare(tip.timeout, 2000);
            compare(tip.fadeInDuration, 100);
            compare(tip.fadeOutDuration, 500);
            compare(findChild(tip, "stayTimer").interval, 2100);
            compare(tip.state, "HIDDEN");
            compare(tip.opacity, 0);

            tip.timeout = 400;
            var shownAt = Date.now();
            tip.state = "ACTIVATED";
            tryCompare(tip, "opacity", 1, harness.patience);
            if (Date.now() - shownAt < 400)
                compare(tip.state, "ACTIVATED", "stays for its time-out");
            tryCompare(tip, "state", "HIDDEN", harness.patience);
            verify(Date.now() - shownAt >= 480, "not before fade-in and time-out passed");
            tryCompare(tip, "opacity", 0, harness.patience);
            verify(!tip.visible);
        }

        function test_onOffToggleReportsEveryChange() {
            var t = createTemporaryObject(onOffToggle, scene);
            compare(t.states, [], "the first state is no change");
            t.state = "DISABLED";
            compare(t.states, ["DISABLED"], "a change from outside is reported");
            mouseClick(t);
            compare(t.state, "DISABLED", "the knob slides first");
            tryCompare(t, "state", "ENABLED", harness.patience);
            compare(t.states, ["DISABLED", "ENABLED"]);
        }

        function test_onOffToggleWithoutHandler() {
            var t = createTemporaryObject(onOffToggle, scene, { superItem: null });
            t.state = "DISABLED";
            compare(t.states, []);
        }

        function test_lockToggle() {
            var l = createTemporaryObject(lockToggle, scene, { y: 100 });
            compare(l.state, "LOCKED");
            mouseClick(l, 10, 10);
            compare(l.state, "UNLOCKED");
            compare(l.locks, [false]);
            compare(l.tooltip.state, "HIDDEN");
            mouseClick(l, l.width - 10, 10);
            compare(l.state, "LOCKED");
            compare(l.locks, [false, true]);
            compare(l.tooltip.state, "ACTIVATED", "locking shows the tool tip");
            l.state = "FROZEN";
            mouseClick(l, l.width / 2, 10);
            compare(l.state, "FROZEN");
            compare(l.locks.length, 2);
            l.state = "UNLOCKED";
            l.editable = false;
            mouseClick(l, 10, 10);
            compare(l.state, "UNLOCKED", "not editable");
        }

        function test_spinBoxSteps() {
            var s = createTemporaryObject(spinBox, scene);
            mouseClick(findChild(s, "plus"));
            mouseClick(findChild(s, "minus"));
            mouseClick(findChild(s, "plus"), 5, 5, Qt.LeftButton, Qt.ShiftModifier);
            mouseClick(findChild(s, "minus"), 5, 5, Qt.LeftButton, Qt.ShiftModifier);
            compare(s.steps, [0.1, -0.1, 1.0, -1.0]);
        }

        function test_scrollBar() {
            var list = createTemporaryObject(scrolledList, scene);
            var bar = list.bar;
            verify(bar.visible);
            compare(bar.x, 300 - bar.width, "on the right edge");
            compare(bar.handleHeight, Math.max(20, 200 / 800 * bar.trackHeight));
            mouseClick(findChild(bar, "downEnd"));
            compare(list.view.contentY, 50, "the end area scrolls a quarter of the view");
            mouseClick(findChild(bar, "upEnd"));
            compare(list.view.contentY, 0);
            var track = findChild(bar, "track");
            mouseClick(track, track.width / 2, track.height - 1);
            fuzzyCompare(list.view.contentY, 600, 1, "a click on the track jumps there");
            list.rows = 5;
            verify(!bar.visible, "not needed for a short list");
        }

        function test_basicButtonWidthAndClicks() {
            var b = createTemporaryObject(basicButton, scene);
            compare(b.height, 35);
            var plain = b.width;
            b.icon = "qrc:/images/save_white.svg";
            compare(b.width, plain + 25);
            mouseClick(b);
            compare(b.clicks, 1);
            b.disabled = true;
            compare(b.color, "#d0d0d0");
            mouseClick(b);
            compare(b.clicks, 1, "a disabled button calls nothing");
            b.isCircle = true;
            compare(b.width, b.height);
            // A round button's label: inside its circle, or in a pill with
            // round ends when the circle is too small for it (a translation).
            b.icon = "";
            b.height = 40;
            b.fontSize = 7;
            b.label = "RESET";
            compare(b.width, b.height, "a short label keeps the circle");
            b.label = "ZURÜCKSETZEN";
            var caption = findChild(b, "caption");
            verify(b.width > caption.implicitWidth, "the pill holds its label: " + b.width);
            compare(b.radius, b.height / 2);
            verify(caption.x >= b.height / 4 && caption.x + caption.implicitWidth <= b.width - b.height / 4,
                   "the label clear of the round ends");
        }

        // Which tab the expert page opens on, by the job's locks and the kind of
        // profile being named.
        function test_expertModeToggleInit_data() {
            return [
                { tag: "editor shows everything", process: false, removeAll: false, tag2: "", locks: {}, state: "ALL" },
                { tag: "editor without the all tab", process: false, removeAll: true, tag2: "", locks: {}, state: "CAMERA" },
                { tag: "process, DCP", process: true, removeAll: true, tag2: "DCP", locks: {}, state: "CAMERA" },
                { tag: "process, C1", process: true, removeAll: true, tag2: "C1", locks: {}, state: "C1" },
                { tag: "process, ICC", process: true, removeAll: true, tag2: "ICC", locks: {}, state: "ICC" },
                { tag: "process, camera locked", process: true, removeAll: true, tag2: "",
                  locks: { expertCameraAllLocked: true }, state: "C1" },
                { tag: "process, all tab kept", process: true, removeAll: false, tag2: "", locks: {}, state: "ALL" },
                { tag: "process, all locked", process: true, removeAll: false, tag2: "",
                  locks: { expertAllAllLocked: true }, state: "CAMERA" },
                { tag: "process, nothing open", process: true, removeAll: true, tag2: "",
                  locks: { expertCameraAllLocked: true, expertC1AllLocked: true, expertIccAllLocked: true }, state: "ICC",
              shown: false }
            ];
        }

        function test_expertModeToggleInit(data) {
            currentJob.put("expertRemoveAllTab", data.removeAll);
            currentJob.put("profileNameTag", data.tag2);
            for (var key in data.locks)
                currentJob.put(key, data.locks[key]);
            var tabs = createTemporaryObject(expertTabs, scene, { processMode: data.process });
            tabs.init();
            compare(tabs.state, data.state);
            compare(findChild(tabs, "tab" + data.state).visible, data.shown !== false);
        }

        function test_expertModeToggleClickSelects() {
            var tabs = createTemporaryObject(expertTabs, scene);
            tabs.init();
            mouseClick(findChild(tabs, "tabICC"));
            compare(tabs.state, "ICC");
        }

        // Names become file names: the field keeps out \ / : * ? " < > | when
        // typed and when pasted.
        function test_nameFieldRefusesFileCharacters_data() {
            return ["\\", "/", ":", "*", "?", "\"", "<", ">", "|"].map(function (c) { return { tag: c, character: c }; });
        }

        function test_nameFieldRefusesFileCharacters(data) {
            var field = createTemporaryObject(nameField, scene, { text: "Studio" });
            field.forceActiveFocus();
            field.cursorPosition = field.text.length;
            keyClick(data.character);
            compare(field.text, "Studio", "typed");
            keyClick("A");
            compare(field.text, "StudioA");

            var clip = createTemporaryObject(plainInput, scene, { text: "a" + data.character + "b" });
            clip.selectAll();
            clip.copy();
            field.selectAll();
            field.paste();
            compare(field.text, "StudioA", "pasted");

            clip.text = "Night 2";
            clip.selectAll();
            clip.copy();
            field.selectAll();
            field.paste();
            compare(field.text, "Night 2", "a clean paste is taken");
        }
    }
}
