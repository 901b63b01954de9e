import QtQuick 2.3
import "../script.js" as Script

// The two modes of the window: PROFILING (the job carousel) and JOB EDITOR
// (the job manager). Either half re-sorts and reloads the current job first.
Row {
    id: modeToggle

    property bool isProfiling: true

    ToggleHalf {
        objectName: "profilingHalf"
        text: qsTr("PROFILING")
        marked: modeToggle.isProfiling
        onClicked: modeToggle.choose(true)
    }
    ToggleHalf {
        objectName: "editorHalf"
        text: qsTr("JOB EDITOR")
        marked: !modeToggle.isProfiling
        onClicked: modeToggle.choose(false)
    }

    function choose(profiling) {
        ombrelQt.applySortedJobsList(true, true);
        ombrelQt.reloadJob(currentJob.name);
        ombrelQt.resetRuntime(false, true);
        isProfiling = profiling;
        if (profiling)
            Script.goFrontPage(true);
        else
            Script.goManageJobs();
    }
}
