import QtQuick 2.3
import "../misc/Handlers.js" as Handlers

// The warning, critical and information messages the controller leaves in
// the currentJob keys, each shown while its title is set. OK empties the
// title and then calls warningConfirmed, criticalConfirmed or
// informationConfirmed on parentItem. Warnings and critical messages show
// the failure image, information the success image.
Item {
    id: alerts

    property var parentItem: null
    readonly property alias warning: warning
    readonly property alias critical: critical
    readonly property alias information: information

    anchors.fill: parent
    z: 150

    function key(name) {
        var value = currentJob[name];
        return value === undefined || value === null ? "" : String(value);
    }

    StageAlert {
        id: warning
        objectName: "warningAlert"
        parentItem: warning
        visible: alerts.key("alertWarningTitle") !== ""
        titleText: alerts.key("alertWarningTitle")
        messageText: alerts.key("alertWarningMessage")
        function onClicked() {
            currentJob.alertWarningTitle = "";
            Handlers.call(alerts.parentItem, "warningConfirmed");
        }
    }
    StageAlert {
        id: critical
        objectName: "criticalAlert"
        parentItem: critical
        visible: alerts.key("alertCriticalTitle") !== ""
        titleText: alerts.key("alertCriticalTitle")
        messageText: alerts.key("alertCriticalMessage")
        function onClicked() {
            currentJob.alertCriticalTitle = "";
            Handlers.call(alerts.parentItem, "criticalConfirmed");
        }
    }
    StageAlert {
        id: information
        objectName: "informationAlert"
        parentItem: information
        showSuccess: true
        visible: alerts.key("alertInformationTitle") !== ""
        titleText: alerts.key("alertInformationTitle")
        messageText: alerts.key("alertInformationMessage")
        function onClicked() {
            currentJob.alertInformationTitle = "";
            Handlers.call(alerts.parentItem, "informationConfirmed");
        }
    }
}
