import QtQuick 2.3
import "Handlers.js" as Handlers
import "../script.js" as Script

// A combo box with a title, an info bubble and a lock. Its list comes from a
// choice table of the script (dataProvider) or from a "|"-joined text
// (dynamicDataProvider). Choosing an entry shows its label and calls
// valueChanged (value) on superItem; the lock calls lockChanged (locked).
Item {
    id: combo

    property var superItem: null
    property string title: ""
    property real comboSelectionWidth: props.u300
    property real comboHeight: props.u55
    property real comboSelectorWidth: props.u55
    property real maximumHeight: props.u300
    property color comboColor: "white"
    property color comboOverColor: "#E3E7EC"
    property color comboSelectorColor: "#F0F2F5"
    property color comboSelectorOverColor: "#E3E7EC"
    property string infoTitle: ""
    property string infoMessage: ""
    property string lockTooltipTitle: ""
    property string lockTooltipMessage: ""
    property string dataProvider: ""
    property string dynamicDataProvider: ""
    property string currentSelection: ""
    property bool lockEnabled: true
    property bool lockEditable: true
    property bool isLocked: false
    property bool isLockFixed: false
    property bool isValueFixed: false
    property bool infoEnabled: true
    property bool horizontal: false
    property bool belowLabel: false
    property bool upPopup: false
    // A choice leaves the shown text alone: it stays clear, or follows what
    // the owner binds to currentSelection (the value the choice changed).
    property bool keepSelectionClear: false

    // What the script reported for the list.
    property bool isStaticList: true
    readonly property alias model: listInfo.model
    readonly property alias longest: listInfo.longest
    readonly property alias listOffset: listInfo.listOffset
    readonly property alias defaultValue: listInfo.defaultValue
    readonly property alias popup: popup
    readonly property alias childPopup: childPopup
    readonly property alias infoTip: infoTip
    readonly property alias lockToggle: lock

    readonly property real itemHeight: props.u50
    readonly property real listHeight: Math.min(itemHeight * listInfo.model.count + 2, maximumHeight)
    readonly property real popupWidth: Math.max(listInfo.longest * props.FT_18 + props.u50,
                                                comboSelectionWidth + comboSelectorWidth + props.u60)
    // Relative to the top of the box.
    readonly property real popupY: upPopup ? -(listHeight - (isStaticList ? itemHeight : 0))
                                   : belowLabel ? comboHeight
                                   : (isStaticList ? 0 : -listInfo.listOffset * itemHeight)
    readonly property bool lockShown: lockEnabled && !isLockFixed
    // Above its neighbours while its list or its info bubble shows.
    readonly property bool raised: popup.visible || childPopup.visible || infoTip.visible
    readonly property real titleHeight: horizontal || (title === "" && !infoEnabled) ? 0 : props.u25
    readonly property real boxX: horizontal ? titleRow.implicitWidth + props.u15 : 0
    readonly property real boxY: titleHeight

    z: raised ? 100 : 0
    width: boxX + comboSelectionWidth + comboSelectorWidth + (lockShown ? props.u15 + lock.width : 0)
    height: boxY + comboHeight

    QtObject {
        id: listInfo
        property string list: ""
        property ListModel model: ListModel {}
        property int longest: 4
        property string defaultValue: ""
        property int listOffset: 1
        property string title: ""
        property string infoTitle: ""
        property string info: ""
    }

    QtObject {
        id: childInfo
        property string list: ""
        property ListModel model: ListModel {}
        property int longest: 4
        property string defaultValue: ""
        property int listOffset: 1
        property string title: ""
        property string infoTitle: ""
        property string info: ""
    }

    // The lock reports here; this relays to the combo box's owner.
    QtObject {
        id: lockRelay
        function lockChanged(locked) {
            Handlers.call(combo.superItem, "lockChanged", locked);
        }
    }

    function takeListTexts() {
        title = listInfo.title;
        infoTitle = listInfo.infoTitle;
        infoMessage = listInfo.info;
    }

    onDataProviderChanged: {
        comboHeight = props.u55;
        maximumHeight = props.u300;
        isStaticList = true;
        listInfo.list = dataProvider;
        Script.initStaticListModel(listInfo);
        takeListTexts();
    }

    onDynamicDataProviderChanged: {
        isStaticList = false;
        Script.initDynamicListModel(dynamicDataProvider, listInfo);
        takeListTexts();
    }

    onIsLockedChanged: lock.state = isLocked ? "LOCKED" : "UNLOCKED"
    Component.onCompleted: lock.state = isLocked ? "LOCKED" : "UNLOCKED"

    // Called by the pop-up list with the chosen entry, or by a user with a
    // value alone to send it again (the shown text then stays).
    function selectionChanged(value, label) {
        if (label !== undefined && !keepSelectionClear)
            currentSelection = label;
        Handlers.call(superItem, "valueChanged", value);
        console.log("Selection changed: v=" + value + ",l=" + label);
    }

    function openPopup() {
        if (isValueFixed || listInfo.model.count === 0)
            return;
        popup.open();
    }

    function closePopups() {
        popup.close();
    }

    // A sub-list of the entry at rowY (inside the list) opens beside the list.
    function openChildList(tableName, rowY) {
        childInfo.list = tableName;
        Script.initStaticListModel(childInfo);
        childPopup.width = childInfo.longest * props.FT_18 + props.u50;
        childPopup.x = popup.x + popup.width;
        childPopup.y = popup.y + rowY - childInfo.listOffset * itemHeight;
        childPopup.open();
    }

    Row {
        id: titleRow
        y: combo.horizontal ? combo.boxY + (combo.comboHeight - height) / 2 : 0
        height: props.u20
        spacing: props.u10
        visible: combo.titleHeight > 0 || combo.horizontal

        LabelDesc {
            text: combo.title
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            id: infoIcon
            objectName: "infoIcon"
            visible: combo.infoEnabled
            width: props.u20
            height: props.u20
            radius: width / 2
            color: infoArea.containsMouse ? "#1C1F27" : "#9C9FA7"
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.centerIn: parent
                text: "i"
                color: "white"
                font.family: robotoBold.name
                font.bold: true
                font.pointSize: props.FT_12
            }
            MouseArea {
                id: infoArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: combo.toggleInfo()
            }
        }
    }

    function toggleInfo() {
        if (infoTip.state === "ACTIVATED") {
            infoTip.state = "HIDDEN";
        } else {
            infoTip.state = "ACTIVATED";
        }
    }

    Rectangle {
        id: box
        objectName: "box"
        x: combo.boxX
        y: combo.boxY
        width: combo.comboSelectionWidth + combo.comboSelectorWidth
        height: combo.comboHeight
        color: combo.isValueFixed ? "#F4F4F4" : (boxArea.containsMouse ? combo.comboOverColor : combo.comboColor)
        border.color: "#D3D7DC"

        LabelContent {
            objectName: "selection"
            x: props.u15
            width: combo.comboSelectionWidth - props.u20
            anchors.verticalCenter: parent.verticalCenter
            text: combo.currentSelection
            color: combo.isValueFixed ? "#C0C0C0" : "#A0A0A0"
            // A long entry (a method's full name, a longer word of another
            // language) is set smaller to be read whole, before it is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: props.FT_12
        }

        Rectangle {
            objectName: "selector"
            x: combo.comboSelectionWidth
            width: combo.comboSelectorWidth
            height: parent.height
            visible: !combo.isValueFixed
            color: boxArea.containsMouse ? combo.comboSelectorOverColor : combo.comboSelectorColor
            border.color: "#D3D7DC"
            Column {
                anchors.centerIn: parent
                spacing: props.u5
                Image {
                    source: "qrc:/images/arrow_up.svg"
                    width: props.u10
                    height: props.u10
                    sourceSize.width: width
                    sourceSize.height: height
                }
                Image {
                    source: "qrc:/images/arrow_down.svg"
                    width: props.u10
                    height: props.u10
                    sourceSize.width: width
                    sourceSize.height: height
                }
            }
        }

        MouseArea {
            id: boxArea
            anchors.fill: parent
            hoverEnabled: true
            enabled: !combo.isValueFixed
            cursorShape: Qt.PointingHandCursor
            onClicked: popup.visible ? combo.closePopups() : combo.openPopup()
        }
    }

    LockToggle {
        id: lock
        visible: combo.lockShown
        editable: combo.lockEditable
        x: box.x + box.width + props.u15
        y: box.y + (box.height - height) / 2
        superItem: lockRelay
        tooltipTitle: combo.lockTooltipTitle
        tooltipMessage: combo.lockTooltipMessage
    }

    ToolTip {
        id: infoTip
        timeout: 4000
        xcenter: titleRow.x + infoIcon.x + infoIcon.width / 2
        ytip: titleRow.y
        title: combo.infoTitle
        message: combo.infoMessage
    }

    PopupListView {
        id: popup
        objectName: "popup"
        z: 1000
        x: box.x
        y: box.y + combo.popupY
        width: combo.popupWidth
        itemHeight: combo.itemHeight
        maximumHeight: combo.maximumHeight
        list: listInfo.model
        childPopup: childPopup
        parentCombo: combo
        opener: box
    }

    PopupListView {
        id: childPopup
        objectName: "childPopup"
        z: 1001
        itemHeight: combo.itemHeight
        maximumHeight: combo.maximumHeight
        list: childInfo.model
        parentPopup: popup
        parentCombo: combo
    }
}
