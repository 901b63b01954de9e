#pragma once
// Fixtures of the chart-item tests: a host that stands in for the controller
// (it records every call and selects targets and shots as the controller
// does), real jobs over a ColorChecker shot drawn as a camera would see it (a
// dark frame with gaps between the patches on a light background, upright or
// turned), and waiting for signals.

#include "views/ombrelQtChartHostIF.h"
#include "views/ombrelQtChartItemIF.h"
#include "jobs/k4_Job.h"
#include "views/ChartItemHost.h"

#include <QPointer>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <vector>

class DesktopServicesIF;

class RecordingChartHost : public ombrelQtChartHostIF {
public:
    RecordingChartHost() { setChartItemHost(this); }
    ~RecordingChartHost() override { setChartItemHost(nullptr); }
    RecordingChartHost(const RecordingChartHost&) = delete;
    RecordingChartHost& operator=(const RecordingChartHost&) = delete;

    // Jobs findJobByName answers from, and the job the target selections act
    // on (the controller's working job); not owned.
    std::vector<k4_Job*> jobs;
    k4_Job* working = nullptr;
    ombrelQtChartItemIF* chartItem = nullptr;
    ombrelQtMagnifierIF* magnifier = nullptr;
    DesktopServicesIF* desktop = nullptr;
    // Every call but the patch and picker information, as "name(arguments)".
    QStringList calls;
    // Alerts as "title|message".
    QStringList warnings;
    QStringList criticals;
    QStringList progress;
    int patchInfos = 0;
    int pickerInfos = 0;

    void setChartItem(ombrelQtChartItemIF* item) override { chartItem = item; }
    void setMagnifier(ombrelQtMagnifierIF* m) override { magnifier = m; }
    k4_Job* findJobByName(const QString& name) override;
    void alertWarning(const QString& title, const QString& message) override
    {
        warnings << title + QLatin1Char('|') + message;
    }
    void alertCritical(const QString& title, const QString& message) override
    {
        criticals << title + QLatin1Char('|') + message;
    }
    void setCurrentReference(const QString& name) override { record("setCurrentReference", name); }
    void makeReferencesUIList() override { calls << QStringLiteral("makeReferencesUIList()"); }
    // As the controller: the next target becomes current, false after the last.
    bool selectNextTarget4Drop() override;
    // As the controller: target `index` becomes current and its first shot
    // is shown on the chart item.
    void selectTarget4Profiling(int index) override;
    void setCurrentMeasureIndex(int patchesBefore, int cellIndex, int column, int row, int columns, int rows,
                                bool ctrl, bool alt) override
    {
        calls << QStringLiteral("setCurrentMeasureIndex(%1,%2,%3,%4,%5,%6,%7,%8)")
                     .arg(patchesBefore)
                     .arg(cellIndex)
                     .arg(column)
                     .arg(row)
                     .arg(columns)
                     .arg(rows)
                     .arg(ctrl)
                     .arg(alt);
    }
    void setProfileNameTag(const QString& tag) override { record("setProfileNameTag", tag); }
    void setProfileName(const QString& name, int prefixLength) override
    {
        calls << QStringLiteral("setProfileName(%1,%2)").arg(name).arg(prefixLength);
    }
    void setProfilingProgress(const QString& percent) override { progress << percent; }
    void setCreatedProfilePath(const QString& path) override { record("setCreatedProfilePath", path); }
    void makeProfilesUIList(bool grayOnly) override { record("makeProfilesUIList", grayOnly ? "gray" : "all"); }
    void profilingSucceeded() override { calls << QStringLiteral("profilingSucceeded()"); }
    void setColorCorrectionProfile(const QString& path) override { record("setColorCorrectionProfile", path); }
    void toggleColorPicker(bool on) override { record("toggleColorPicker", on ? "true" : "false"); }
    void catchColorPicker(QPoint) override { ++pickerInfos; }
    void catchPatchInfo(bool, QPoint, bool, bool, QColor, QColor, double, double, double, double, double, double,
                        double, double, double, double, double, double, double, double, double, double, double, double,
                        double) override
    {
        ++patchInfos;
    }
    DesktopServicesIF* desktopServices() override { return desktop; }

    int count(const QString& call) const;

private:
    void record(const char* name, const QString& argument)
    {
        calls << QString::fromLatin1(name) + QLatin1Char('(') + argument + QLatin1Char(')');
    }
};

// A ColorChecker 24 drawn as a camera sees it: 6 x 4 patches of `patch`
// pixels with `gap` pixels of dark frame between them, on a light ground.
struct DrawnChart {
    int patch = 60;
    int gap = 16;
    int margin = 40;
    // The shot turned a quarter clockwise (the chart's top on the right).
    bool turnedClockwise = false;
    std::vector<std::array<double, 3>> rgb; // device values 0..255, patch order
    int width = 0;
    int height = 0;
};

// Writes the 16-bit TIFF; false when the reference or libtiff fails.
bool drawColorCheckerShot(const QString& path, DrawnChart& chart);

// A job "name" with one ColorChecker target over Argyll's reference whose
// patch to pitch ratio is that of `chart`; null when its model cannot be made.
std::unique_ptr<k4_Job> colorCheckerJob(const QTemporaryDir& dir, const QString& name, const DrawnChart& chart);

// Loads the shot into the job's current target as a drop does (the shot is
// kept on the target, the chart item takes it as its shot) and waits until
// the job has loaded it; false when it did not load.
bool dropShotAndWait(k4_Job& job, QObject& chartItem, const QString& shotPath);
