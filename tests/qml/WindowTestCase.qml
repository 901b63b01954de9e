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
        tryCompare(window, "visible", true, harness.patience);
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
        tryVerify(function () { found = findChild(window.contentItem, name); return found !== null; }, harness.patience, name);
        return found;
    }

    // A child made by a view, which may come a frame after its model.
    function child(parent, name) {
        var found = null;
        tryVerify(function () { found = findChild(parent, name); return found !== null; }, harness.patience, name);
        return found;
    }

    // Views and positioners lay out in the polish before the next frame:
    // the click waits until nothing above the button waits for it.
    function waitForLayout(target) {
        for (var i = target; i; i = i.parent)
            verify(waitForItemPolished(i, harness.patience), "laid out: " + target.objectName);
    }

    function clickButton(button) {
        waitForLayout(button);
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
        tryCompare(placement.gridTopBar.selector.targetModel, "count", count, harness.patience);
        tryCompare(placement.qaTopBar.selector.targetModel, "count", count, harness.patience);
        tryCompare(placement.qaTopBar.selector.targetModel, "status", 1, harness.patience);
        tryCompare(placement.gridTopBar.selector.targetModel, "status", 1, harness.patience);
        ombrelQt.clearCalls();
        return placement;
    }
}
