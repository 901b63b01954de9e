import QtQuick 2.3
import QtQuick.XmlListModel 2.0
import "../misc"
import "../bottom"
import "../script.js" as Script
import "../misc/Handlers.js" as Handlers

// The expert settings of the working job: the set bar, the profile-kind tabs
// and one lock combo box per setting, with BACK and SAVE JOB below.
// In process mode (opened from grid placement) the list holds only the open
// settings, changes are temporary, locks cannot change and the set tools are
// hidden. The page that opens it may take over its two buttons: BACK calls
// expertSettingsClosed and SAVE calls expertSettingsSave on parentItem when
// it has them; otherwise BACK returns to the target selection and SAVE JOB
// asks for the job's name.
Rectangle {
    id: jobSettings

    property bool processMode: false
    property var parentItem: null
    property real usableHeight: height + props.u50
    property alias backLabel: bottomBar.backLabel
    property alias saveLabel: bottomBar.saveLabel
    readonly property alias setBar: setBar
    readonly property alias tabs: tabs
    readonly property alias settingsModel: settingsModel
    readonly property alias grid: grid
    readonly property alias saveAlert: saveAlert
    property int raisedSettings: 0

    visible: false
    color: processMode ? "#E6ECEE" : "white"

    function show() {
        visible = true;
        tabs.init();
        setBar.init(currentJob.expertSetName);
    }

    function hide() {
        visible = false;
    }

    function queryFor(tab) {
        switch (tab) {
        case "CAMERA": return "/expertSettings/itemCamera";
        case "C1": return "/expertSettings/itemC1";
        case "ICC": return "/expertSettings/itemIcc";
        default: return "/expertSettings/itemAll";
        }
    }

    // The bottom bar's buttons.
    function backClicked() {
        hide();
        if (parentItem && typeof parentItem.expertSettingsClosed === "function")
            parentItem.expertSettingsClosed();
        else
            Script.goSelectTargets();
    }

    function saveClicked() {
        if (parentItem && typeof parentItem.expertSettingsSave === "function")
            parentItem.expertSettingsSave();
        else
            saveAlert.open();
    }

    XmlListModel {
        id: settingsModel
        xml: {
            var text = jobSettings.processMode ? currentJob.expertTrimmed : currentJob.expert;
            return text === undefined ? "" : text;
        }
        query: jobSettings.queryFor(tabs.state)
        XmlRole { name: "_name"; query: "name/string()" }
        XmlRole { name: "_value"; query: "value/string()" }
        XmlRole { name: "_index"; query: "index/number()" }
        XmlRole { name: "_locked"; query: "locked/string()" }
        XmlRole { name: "_lockFixed"; query: "lockFixed/string()" }
        XmlRole { name: "_valueFixed"; query: "valueFixed/string()" }
    }

    GridView {
        id: grid
        objectName: "settingsGrid"
        x: props.u40
        y: tabs.y + tabs.height + props.u30
        width: parent.width - props.u80
        height: bottomBar.y - y
        cellWidth: props.u500
        cellHeight: props.u95
        boundsBehavior: Flickable.StopAtBounds
        model: settingsModel
        // A setting whose list is open lifts the grid above the bars.
        z: jobSettings.raisedSettings > 0 ? 4 : 0
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            z: combo.raised ? 100 : 0
            property bool raised: combo.raised
            onRaisedChanged: jobSettings.raisedSettings += raised ? 1 : -1
            Component.onDestruction: if (raised) jobSettings.raisedSettings -= 1
            ComboBoxLock {
                id: combo
                objectName: "setting_" + _name
                superItem: combo
                dataProvider: "cb" + _name
                currentSelection: Script.getLabelFromValue("cb" + _name, _value)
                comboSelectionWidth: props.u250
                isLocked: _locked === "true"
                isLockFixed: _lockFixed === "true"
                isValueFixed: _valueFixed === "true"
                lockEditable: !jobSettings.processMode
                lockTooltipTitle: qsTr("Parameter is locked")
                lockTooltipMessage: qsTr("The parameter won't be changeable during the job procedure.")
                function valueChanged(value) {
                    ombrelQt.expertParamChanged(_name, value, jobSettings.processMode);
                    setBar.markChanged();
                }
                function lockChanged(locked) {
                    ombrelQt.expertParamLockChanged(_name, locked);
                }
            }
        }
    }

    // Above the grid, so that a long list scrolls under them.
    Rectangle {
        width: parent.width
        height: tabs.y + tabs.height + props.u10
        color: jobSettings.color
        z: 1
    }

    ExpertModeBar {
        id: setBar
        objectName: "setBar"
        width: parent.width
        z: 3
        processMode: jobSettings.processMode
        alertLayer: jobSettings
    }

    ExpertModeToggle {
        id: tabs
        objectName: "kindTabs"
        z: 2
        y: setBar.height + props.u10
        width: parent.width
        processMode: jobSettings.processMode
    }

    ExpertBottomBar {
        id: bottomBar
        objectName: "expertBar"
        z: 2
        y: jobSettings.usableHeight - props.u125
        parentItem: jobSettings
    }

    SaveJobAlert {
        id: saveAlert
        objectName: "saveJobAlert"
        z: 200
    }
}
