import QtQuick 2.3
import "../misc"
import "../script.js" as Script

// The save-job alert of the job editor with its three choices: the entered
// name becomes the job's name, and the script saves the job (asking first when
// a job of that name exists) and goes to the front page (START PROFILING) or
// to the job manager (ADD NEW JOB). A name the controller refuses comes back
// in the alert.
AlertSaveJob {
    id: alert

    parentItem: alert
    saveOnly: false

    // Opens with the current job's name selected (a new job's in the
    // user's language).
    function open() {
        nameText = Script.shownJobName();
        show();
    }

    function saveAndStartClicked() {
        Script.saveCurrentJobAs(alert, true, true, "front");
    }

    function saveAndNewClicked() {
        Script.saveCurrentJobAs(alert, true, true, "new");
    }
}
