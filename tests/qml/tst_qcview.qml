import QtQuick 2.3
import QtTest 1.0
import "qrc:/qml/profile"

// The overlays of quality control on their own: the patch information's
// placement and columns, the colour picker, and a correction panel with its
// bar, head, rows and delta fields.
Item {
    id: scene
    width: 1000
    height: 700

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    Item {
        id: chartArea
        width: 800
        height: 600
        QAPatchInfo { id: patchInfo; chartHeight: chartArea.height }
        ColorPicker { id: picker }
    }

    QaColorCorrectionList {
        id: panel
        x: 600
        height: 600
        type: "gray"
    }

    Component {
        id: entryComponent
        QtObject {
            property string color: "#808080"
            property int patchCol: 0
            property int patchRow: 0
            property int patchType: 2
            property int patchPrimary: 0
            property real inLab_L: 50
            property real inLab_a: 1.25
            property real inLab_b: -2.5
            property real inLab_C: 2.8
            property real inLab_h: 296.6
            property bool allowDeltaLOnly: false
            property bool deltaIsLab: true
            property real deltaLab_L: 0
            property real deltaLab_a: 0
            property real deltaLab_b: 0
            property real deltaLab_C: 0
            property real deltaLab_h: 0
        }
    }

    TestCase {
        name: "QcView"
        when: windowShown

        property var entries: []

        function initTestCase() {
            harness.watchWarnings();
        }

        function cleanupTestCase() {
            compare(harness.warnings(), [], "QML warnings");
        }

        function init() {
            panel.open = false;
            patchInfo.measuring = false;
            harness.resetAll();
        }

        function cleanup() {
            panel.entries = [];
            for (var i = 0; i < entries.length; ++i)
                entries[i].destroy();
            entries = [];
        }

        // ---- the patch information

        function showPatch(x, y) {
            var values = { x: x, y: y, refColor: "#05c8ff", profColor: "#10c0f0", refL: "56.3", delL: "0.8",
                           profL: "57.1", refH: "262.5", delAB: "1.3", delE: "1.1", avgDE: "1.4", maxDE: "3.9",
                           visible: true };
            for (var k in values)
                qaPatchInfo[k] = values[k];
        }

        function cellText(line, column) {
            return findChild(findChild(patchInfo, "line" + line), "cell" + column).text;
        }

        function test_patchInfoPlacement_data() {
            return [
                { tag: "upper half", y: 100, above: false, top: 110 },
                { tag: "middle", y: 300, above: false, top: 310 },
                { tag: "lower half", y: 450, above: true, top: 450 - 10 - 160 }
            ];
        }

        function test_patchInfoPlacement(data) {
            showPatch(400, data.y);
            verify(patchInfo.visible);
            compare(patchInfo.above, data.above);
            compare(patchInfo.y, data.top);
            compare(patchInfo.width, 350);
            compare(patchInfo.height, 160);
            compare(patchInfo.x, 400 - 175, "centred on the point");
            var tip = findChild(patchInfo, "tip");
            compare(tip.y < 0, !data.above, "the tip points at the patch");
            qaColorPicker.visible = true;
            verify(!patchInfo.visible, "no readings while the colour picker shows");
            qaColorPicker.visible = false;
            verify(patchInfo.visible);
            qaPatchInfo.visible = false;
            verify(!patchInfo.visible);
        }

        function test_patchInfoColumns() {
            showPatch(400, 100);
            compare(cellText(0, 1), "Reference");
            compare(cellText(0, 2), "\u0394");
            compare(cellText(1, 0), " L:");
            compare(cellText(1, 1), "56.3");
            compare(cellText(1, 2), "0.8");
            compare(cellText(1, 3), "57.1");
            compare(cellText(5, 1), "262.5");
            compare(cellText(6, 0), "\u0394ab:");
            compare(cellText(6, 2), "1.3");
            compare(cellText(7, 0), "\u0394E:");
            compare(cellText(7, 1), "\u00f8 1.4");
            compare(cellText(7, 2), "1.1");
            compare(cellText(7, 3), "max 3.9");
            qaPatchInfo.avgDE = "";
            compare(cellText(7, 1), "", "no sign without a mean");
            compare(String(findChild(patchInfo, "refSwatch").color), "#05c8ff");
            compare(String(findChild(findChild(patchInfo, "line1"), "cell0").parent.parent.color), "#ffffff");
            compare(String(findChild(patchInfo, "line2").color), "#00000000");

            // Measuring: the reference only.
            patchInfo.measuring = true;
            compare(patchInfo.width, 150);
            verify(!findChild(patchInfo, "profSwatch").visible);
            compare(findChild(findChild(patchInfo, "line1"), "cell2"), null);
            compare(cellText(1, 1), "56.3");
        }

        // ---- the colour picker

        function test_colorPicker() {
            qaColorPicker.x = 300;
            qaColorPicker.y = 200;
            qaColorPicker.visible = true;
            verify(picker.visible);
            compare(picker.x, 300 - 128);
            compare(picker.y, 200 - 128);
            picker.zoom.setPixel("#ff804000", " 50.0%", " 25.0%", "");
            compare(String(findChild(picker, "swatch").color), "#804000");
            compare(findChild(picker, "valueR").text, " 50.0%");
            compare(findChild(picker, "valueB").text, "");
            mouseClick(picker, 128, 128);
            compare(ombrelQt.callsTo("toggleColorPicker"), [[true]]);
            qaColorPicker.visible = false;
            verify(!picker.visible);
        }

        // ---- a correction panel

        function makeEntries(list) {
            entries = list.map(function (props) { return entryComponent.createObject(scene, props); });
            panel.entries = entries;
            panel.open = true;
            tryCompare(panel.rows, "count", list.length, harness.patience);
            wait(0);
            return entries;
        }

        // Rows come from the view, which may make them a frame after the list.
        function field(row, name) {
            var found = null;
            tryVerify(function () {
                found = findChild(findChild(panel.rows, "correctionRow" + row), name);
                return found !== null;
            }, harness.patience, name);
            return found;
        }

        function test_panelBarAndHead() {
            ombrelQt.answer("isColorCorrectionEnabled", true);
            ombrelQt.answer("deltaIsLab", true);
            panel.open = true;
            compare(ombrelQt.callsTo("setMoveImage"), [[-165, 0]]);
            compare(ombrelQt.callsTo("getGrayCorrectionChromaMaxRange").length, 1);
            compare(panel.chromaMaxRange, 100);
            compare(panel.chromaReduction, 1);
            panel.updateCorrectionEnabled();
            compare(panel.toggle.state, "ENABLED");
            compare(ombrelQt.callsTo("enableColorCorrections"), [], "showing the state reports nothing");
            compare(findChild(findChild(panel, "correctionHead"), "headColumn1").children[1].text, "\u0394a");

            mouseClick(panel.toggle, 10, 10);
            tryCompare(panel.toggle, "state", "DISABLED", harness.patience);
            compare(ombrelQt.callsTo("enableColorCorrections"), [["gray", false]]);

            // The controller's word counts while the panel is open.
            ombrelQt.answer("isColorCorrectionEnabled", true);
            ombrelQt.signalCorrectionEnabledChanged();
            compare(panel.toggle.state, "ENABLED");
            compare(ombrelQt.callsTo("enableColorCorrections").length, 1);

            var reset = findChild(panel, "resetButton");
            mouseClick(reset, reset.width / 2, reset.height / 2);
            compare(ombrelQt.callsTo("resetColorCorrections"), [["gray"]]);

            ombrelQt.answer("allowDeltaLOnly", true);
            panel.updateCorrectionEnabled();
            verify(findChild(findChild(panel, "correctionHead"), "headColumn1") === null, "lightness only");
            panel.open = false;
            compare(ombrelQt.callsTo("setMoveImage")[1], [165, 0]);
        }

        function test_rowsShowTheirChannels() {
            makeEntries([{ deltaIsLab: true }, { deltaIsLab: false, inLab_C: 31.46 }, { allowDeltaLOnly: true }]);
            verify(field(0, "fielda") !== null);
            verify(field(0, "fieldb").visible);
            compare(findChild(field(0, "fielda"), "rendered").text, "1.3");
            verify(field(1, "fieldC") !== null);
            compare(field(1, "fieldh").limit, 360);
            compare(findChild(field(1, "fieldC"), "rendered").text, "31.5");
            verify(!field(2, "fielda").visible);
            verify(!field(2, "fieldb").visible);
            verify(field(2, "fieldL").visible);
        }

        function test_typedDelta() {
            var list = makeEntries([{ deltaIsLab: false, deltaLab_h: 12 }]);
            var input = findChild(field(0, "fieldh"), "deltaInput");
            mouseClick(input, 5, 5);
            verify(input.activeFocus);
            compare(input.selectedText, "12.0", "focus selects the text");
            keyClick(Qt.Key_3);
            keyClick(Qt.Key_6);
            keyClick(Qt.Key_5);
            keyClick(Qt.Key_Return);
            compare(list[0].deltaLab_h, 12, "365 is beyond the hue limit");
            keyClick(Qt.Key_Backspace);
            keyClick(Qt.Key_Period);
            keyClick(Qt.Key_5);
            keyClick(Qt.Key_Return);
            compare(list[0].deltaLab_h, 36.5);
            compare(input.text, "36.5");

            // An untouched field writes nothing when editing ends.
            var inputL = findChild(field(0, "fieldL"), "deltaInput");
            mouseClick(inputL, 5, 5);
            keyClick(Qt.Key_Return);
            list[0].deltaLab_L = 7;
            compare(inputL.text, "7.0", "the field follows the entry");
        }

        function test_steps_data() {
            return [
                { tag: "plus", channel: "fieldL", key: "deltaLab_L", start: 1.0, button: "plus", shift: false, result: 1.1 },
                { tag: "minus", channel: "fieldL", key: "deltaLab_L", start: 1.0, button: "minus", shift: false, result: 0.9 },
                { tag: "shift plus", channel: "fieldL", key: "deltaLab_L", start: 1.0, button: "plus", shift: true, result: 2.0 },
                { tag: "clamped at 100", channel: "fieldL", key: "deltaLab_L", start: 99.95, button: "plus", shift: false,
                  result: 100 },
                { tag: "a clamped at -200", channel: "fielda", key: "deltaLab_a", start: -199.5, button: "minus", shift: true,
                  result: -200 }
            ];
        }

        function test_steps(data) {
            var start = {};
            start[data.key] = data.start;
            var list = makeEntries([start]);
            var button = findChild(findChild(field(0, data.channel), "stepper"), data.button);
            mouseClick(button, 5, 5, Qt.LeftButton, data.shift ? Qt.ShiftModifier : Qt.NoModifier);
            fuzzyCompare(list[0][data.key], data.result, 1e-9);
        }

        function test_hoverMarksThePatch() {
            makeEntries([{ patchCol: 3, patchRow: 5 }, { patchCol: 4, patchRow: 5 }]);
            var row1 = null;
            tryVerify(function () { row1 = findChild(panel.rows, "correctionRow1"); return row1 !== null; }, harness.patience);
            mouseMove(row1, 20, 20);
            tryVerify(function () { return ombrelQt.callsTo("showHoverCenteredAtPatch").length > 0; }, harness.patience);
            compare(ombrelQt.callsTo("showHoverCenteredAtPatch").slice(-1)[0], [4, 5]);
            mouseMove(scene, 100, 650);
            tryVerify(function () { return ombrelQt.callsTo("hideHoverCenteredAtPatch").length === 1; }, harness.patience);
        }
    }
}
