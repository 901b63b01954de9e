import QtQuick 2.3
import QtTest 1.0
import "qrc:/qml/misc"

// The alert dialogs: which handler each button calls on the owner, and which
// buttons close the alert.
Item {
    id: scene
    width: 1200
    height: 800

    FontLoader { id: robotoBold; source: "qrc:/assets/fonts/Roboto-Bold.ttf" }
    FontLoader { id: robotoMedium; source: "qrc:/assets/fonts/Roboto-Medium.ttf" }
    FontLoader { id: robotoLight; source: "qrc:/assets/fonts/Roboto-Light.ttf" }
    FontLoader { id: robotoRegular; source: "qrc:/assets/fonts/Roboto-Regular.ttf" }

    // The window's title, which the save-job alert changes while it shows.
    Item {
        id: mainRect
        property string mainTitle: "  Select your Job"
    }

    // The owner of an alert: records every handler the alert calls.
    QtObject {
        id: owner
        property var calls: []
        function note(name, args) { calls.push(name + "(" + Array.prototype.slice.call(args).join(",") + ")"); }
        function onOK() { note("onOK", arguments); }
        function onCancel() { note("onCancel", arguments); }
        function onClicked() { note("onClicked", arguments); }
        function deleteJob() { note("deleteJob", arguments); }
        function deleteSet() { note("deleteSet", arguments); }
        function duplicateJob(name) { note("duplicateJob", arguments); }
        function duplicateSet(name) { note("duplicateSet", arguments); }
        function saveSet(name) { note("saveSet", arguments); }
        function saveAndStartClicked() { note("saveAndStartClicked", arguments); }
        function saveAndNewClicked() { note("saveAndNewClicked", arguments); }
        function continueClicked() { note("continueClicked", arguments); }
        function helpClicked() { note("helpClicked", arguments); }
    }

    Component { id: alertGeneric; AlertGeneric {} }
    Component { id: alertOKCancel; AlertOKCancel { parentItem: owner } }
    Component { id: alertDeleteJob; AlertDeleteJob { parentItem: owner } }
    Component { id: alertDeleteSet; AlertDeleteSet { parentItem: owner } }
    Component { id: alertDuplicateJob; AlertDuplicateJob { parentItem: owner } }
    Component { id: alertDuplicateSet; AlertDuplicateSet { parentItem: owner } }
    Component { id: alertSaveSet; AlertSaveSet { parentItem: owner } }
    Component { id: alertSaveJob; AlertSaveJob { parentItem: owner } }
    Component { id: alertJobCompleted; AlertJobCompleted { parentItem: owner } }
    Component { id: alertMultiTarget; AlertMultiTarget { parentItem: owner } }

    TestCase {
        name: "Alerts"
        when: windowShown

        function initTestCase() {
            harness.watchWarnings();
        }

        function init() {
            harness.resetAll();
            owner.calls = [];
            mainRect.mainTitle = "  Select your Job";
        }

        function cleanupTestCase() {
            compare(harness.warnings(), [], "QML warnings");
        }

        function test_buttons_data() {
            return [
                { tag: "generic OK", alert: alertGeneric, button: "okButton", calls: [], closes: true },
                { tag: "OK", alert: alertOKCancel, button: "okButton", calls: ["onOK()"], closes: true },
                { tag: "cancel", alert: alertOKCancel, button: "cancelButton", calls: ["onCancel()"], closes: true },
                { tag: "delete job", alert: alertDeleteJob, button: "deleteButton", calls: ["deleteJob()"], closes: true },
                { tag: "keep job", alert: alertDeleteJob, button: "cancelButton", calls: [], closes: true },
                { tag: "delete set", alert: alertDeleteSet, button: "deleteButton", calls: ["deleteSet()"], closes: true },
                { tag: "keep set", alert: alertDeleteSet, button: "cancelButton", calls: [], closes: true },
                { tag: "duplicate job", alert: alertDuplicateJob, button: "saveButton", name: "Night",
                  calls: ["duplicateJob(Night)"], closes: true },
                { tag: "no duplicate", alert: alertDuplicateJob, button: "cancelButton", calls: [], closes: true },
                { tag: "duplicate set", alert: alertDuplicateSet, button: "saveButton", name: "Night",
                  calls: ["duplicateSet(Night)"], closes: true },
                { tag: "save set", alert: alertSaveSet, button: "saveButton", name: "Studio",
                  calls: ["saveSet(Studio)"], closes: true },
                { tag: "job completed", alert: alertJobCompleted, button: "okButton", calls: ["onClicked()"],
                  closes: false },
                { tag: "multitarget", alert: alertMultiTarget, button: "continueButton", calls: ["continueClicked()"],
                  closes: true },
                { tag: "single target", alert: alertMultiTarget, button: "cancelButton", calls: [], closes: true }
            ];
        }

        function test_buttons(data) {
            var alert = createTemporaryObject(data.alert, scene, { visible: true });
            if (data.name !== undefined)
                alert.nameText = data.name;
            mouseClick(findChild(alert, data.button), 10, 10);
            compare(owner.calls, data.calls);
            compare(alert.visible, !data.closes);
        }

        function test_texts_data() {
            return [
                { tag: "generic", alert: alertGeneric, title: "MESSAGE", message: "" },
                { tag: "delete job", alert: alertDeleteJob, title: "DELETE JOB",
                  message: "If you delete this Job all settings and information will be lost. Are you sure ?" },
                { tag: "multitarget", alert: alertMultiTarget, title: "ATTENTION",
                  message: "If you select more than one Target your current Job will be a Multitargeting Job" },
                { tag: "job completed", alert: alertJobCompleted, title: "",
                  message: "\n\n\n\n\nProfile creation successfully completed!" }
            ];
        }

        function test_texts(data) {
            var alert = createTemporaryObject(data.alert, scene);
            compare(alert.titleText, data.title);
            compare(alert.messageText, data.message);
            compare(alert.dialogWidth, 460);
            compare(alert.dialogHeight, 425);
            compare(alert.buttonsTop, alert.dialogTop + 355);
        }

        function test_nameFieldStartsWithEnter() {
            var alert = createTemporaryObject(alertDuplicateJob, scene);
            compare(alert.nameText, "Enter");
            compare(alert.enterNameField.y, alert.dialogTop + 250);
        }

        function test_helpIcon() {
            var alert = createTemporaryObject(alertOKCancel, scene, { visible: true });
            verify(!findChild(alert, "helpIcon").visible);
            alert.helpItem = owner;
            mouseClick(findChild(alert, "helpIcon"));
            compare(owner.calls, ["helpClicked()"]);
        }

        function test_saveJobButtons_data() {
            return [
                { tag: "simplest save", saveOnly: true, simplest: true, start: false, button: "saveButton",
                  calls: ["onOK()"], title: "  Save Job" },
                { tag: "save and start", saveOnly: true, simplest: false, start: true, button: "saveButton",
                  calls: ["saveAndStartClicked()"], title: "  Save Job" },
                { tag: "save and new", saveOnly: true, simplest: false, start: false, button: "saveButton",
                  calls: ["saveAndNewClicked()"], title: "  Save Job" },
                { tag: "cancel", saveOnly: true, simplest: true, start: false, button: "cancelButton",
                  calls: [], title: "  Select your Job" },
                { tag: "three: start profiling", saveOnly: false, simplest: false, start: false,
                  button: "startProfilingThird", calls: ["saveAndStartClicked()"], title: "  Save Job" },
                { tag: "three: add new job", saveOnly: false, simplest: false, start: false,
                  button: "addNewJobThird", calls: ["saveAndNewClicked()"], title: "  Save Job" },
                { tag: "three: cancel", saveOnly: false, simplest: false, start: false,
                  button: "cancelThird", calls: [], title: "  Select your Job" }
            ];
        }

        function test_saveJobButtons(data) {
            var alert = createTemporaryObject(alertSaveJob, scene,
                                              { saveOnly: data.saveOnly, simplestSave: data.simplest,
                                                startProfiling: data.start });
            alert.show();
            verify(alert.visible);
            compare(mainRect.mainTitle, "  Save Job");
            mouseClick(findChild(alert, data.button), 10, 10);
            verify(!alert.visible);
            compare(owner.calls, data.calls);
            compare(mainRect.mainTitle, data.title, "cancelling restores the title");
        }
    }
}
