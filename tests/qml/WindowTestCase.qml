import QtQuick 2.3
import QtTest 1.0

// A test case over the whole window (qrc:/qml/main.qml): each test opens it
// afresh (openWindow), finds its items by object name (item) and clicks
// buttons once the pending layout is done (clickButton). Every file fails on
// any QML warning logged while it ran.
TestCase {
    id: testCase

    property var window: null

    when: windowShown

    function initTestCase() {
        harness.watchWarnings();
    }

    function cleanupTestCase() {
        closeWindow();
        compare(harness.warnings(), [], "QML warnings");
    }

    function cleanup() {
        closeWindow();
    }

    function openWindow() {
        var component = Qt.createComponent("qrc:/qml/main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = component.createObject(null);
        verify(window !== null);
        tryCompare(window, "visible", true);
        waitForRendering(window.contentItem);
        return window;
    }

    function closeWindow() {
        if (window) {
            window.destroy();
            window = null;
            wait(0);
        }
    }

    function item(name) {
        var found = null;
        tryVerify(function () { found = findChild(window.contentItem, name); return found !== null; }, 2000, name);
        return found;
    }

    // A child made by a view, which may come a frame after its model.
    function child(parent, name) {
        var found = null;
        tryVerify(function () { found = findChild(parent, name); return found !== null; }, 2000, name);
        return found;
    }

    // Positioners lay out on the next frame: the click waits for it.
    function clickButton(button) {
        wait(0);
        verify(button.visible, button.objectName + " shows");
        mouseClick(button, button.width / 2, button.height / 2);
    }

    // Grid placement (or quality control with qa) of the current job, the
    // target selector's list loaded with `targets` entries.
    function openPlacement(qa, targets) {
        openWindow();
        item("frontPage").visible = false;
        item("profilingPage").show(qa);
        var placement = item("gridPlacement");
        // Both top bars list the targets; a list that loads marks the
        // controller's current target.
        var count = targets === undefined ? 3 : targets;
        tryCompare(placement.gridTopBar.selector.targetModel, "count", count);
        tryCompare(placement.qaTopBar.selector.targetModel, "count", count);
        tryCompare(placement.qaTopBar.selector.targetModel, "status", 1);
        tryCompare(placement.gridTopBar.selector.targetModel, "status", 1);
        ombrelQt.clearCalls();
        return placement;
    }
}
