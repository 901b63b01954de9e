import QtQuick 2.9
import QtQuick.XmlListModel 2.0
import "../misc"
import "../bottom"
import "../script.js" as Script
import "../misc/Handlers.js" as Handlers

// The expert settings of the working job: the set bar, the profile-kind tabs
// and one lock combo box per setting, with BACK and SAVE JOB below; in the
// job editor also the choice of what raw shots make (DCP or Capture One) and
// the tab of the job's custom information texts.
// In process mode (opened from grid placement) the list holds only the open
// settings, changes are temporary, locks cannot change and the set tools,
// the raw-profile choice and the information are hidden. The page that opens it may take over its two buttons: BACK calls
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
    readonly property alias infoModel: infoModel
    readonly property alias infoGrid: infoGrid
    readonly property alias rawProfileToggle: rawProfileToggle
    property int raisedSettings: 0
    // The information texts as the controller publishes them. A field's own
    // edit comes back here too; it must not refill the fields under the
    // user's typing, so only changes made elsewhere (a set applied, another
    // job shown) reload them.
    readonly property string infoXml: currentJob.info === undefined ? "" : currentJob.info
    property bool editingInfo: false
    onInfoXmlChanged: if (!editingInfo) infoModel.xml = infoXml

    visible: false
    color: processMode ? "#E6ECEE" : "white"

    function show() {
        visible = true;
        tabs.init();
        setBar.init(currentJob.expertSetName);
        infoModel.xml = infoXml;
    }

    // Every keystroke goes into the working job at once, so whatever leaves
    // the page (saving included) finds the text as it is shown.
    function infoEdited(name, text) {
        editingInfo = true;
        ombrelQt.infoParamChanged(name, text);
        editingInfo = false;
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
        visible: tabs.state !== "INFO"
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

    XmlListModel {
        id: infoModel
        query: "/info/item"
        XmlRole { name: "_name"; query: "name/string()" }
        XmlRole { name: "_value"; query: "value/string()" }
    }

    GridView {
        id: infoGrid
        objectName: "infoGrid"
        visible: tabs.state === "INFO"
        x: grid.x
        y: grid.y
        width: grid.width
        height: grid.height
        cellWidth: props.u500
        cellHeight: props.u95
        boundsBehavior: Flickable.StopAtBounds
        model: infoModel
        delegate: Item {
            objectName: "info_" + _name
            width: infoGrid.cellWidth
            height: infoGrid.cellHeight
            property alias field: field
            LabelDesc {
                height: props.u20
                text: _name
            }
            Rectangle {
                y: props.u25
                width: props.u430
                height: props.u55
                color: "white"
                border.color: field.activeFocus ? "#7CBF6F" : "#D3D7DC"
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.IBeamCursor
                    onClicked: field.forceActiveFocus()
                }
                TextInput {
                    id: field
                    objectName: "field"
                    x: props.u15
                    width: parent.width - props.u30
                    anchors.verticalCenter: parent.verticalCenter
                    text: _value
                    color: "#1C1F27"
                    selectByMouse: true
                    clip: true
                    font.family: robotoBold.name
                    font.bold: true
                    font.pointSize: props.FT_18
                    selectionColor: "#7CBF6F"
                    selectedTextColor: "white"
                    onTextEdited: jobSettings.infoEdited(_name, text)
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
        infoTab: !jobSettings.processMode
        labelWidth: props.u270
    }

    RawProfileToggle {
        id: rawProfileToggle
        objectName: "rawProfileToggle"
        visible: !jobSettings.processMode
        z: 3
        x: parent.width - width - props.u40
        y: props.u10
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
