#include "ChartItemFixtures.h"

#include "tests/jobs/ProfilingFixtures.h"
#include "tests/jobs/ShotFixtures.h"

#include "jobs/TargetDescription.h"

#include <QQmlProperty>
#include <QUrl>

#include <cmath>

k4_Job* RecordingChartHost::findJobByName(const QString& name)
{
    for (k4_Job* job : jobs)
        if (job && job->name() == name)
            return job;
    return nullptr;
}

bool RecordingChartHost::selectNextTarget4Drop()
{
    calls << QStringLiteral("selectNextTarget4Drop()");
    if (!working)
        return false;
    const int next = working->currentTargetIndex() + 1;
    if (next >= int(working->targets().size()))
        return false;
    working->selectTarget(next);
    return true;
}

void RecordingChartHost::selectTarget4Profiling(int index)
{
    calls << QStringLiteral("selectTarget4Profiling(%1)").arg(index);
    if (!working)
        return;
    working->selectTarget(0);
    if (index < 0 || index >= int(working->targets().size()))
        return;
    working->selectTarget(index);
    const TargetDescription* target = working->currentTarget();
    if (target && !target->shots.isEmpty() && chartItem)
        chartItem->selectShot(target->shots.first(), 1);
}

int RecordingChartHost::count(const QString& call) const
{
    return int(calls.count(call));
}

bool drawColorCheckerShot(const QString& path, DrawnChart& chart)
{
    chart.rgb = profiling::colorCheckerDeviceValues();
    if (chart.rgb.empty())
        return false;
    const int pitch = chart.patch + chart.gap;
    const int chartW = 2 * chart.margin + 6 * pitch - chart.gap;
    const int chartH = 2 * chart.margin + 4 * pitch - chart.gap;
    chart.width = chart.turnedClockwise ? chartH : chartW;
    chart.height = chart.turnedClockwise ? chartW : chartH;

    shots::TiffSpec spec;
    spec.width = uint32_t(chart.width);
    spec.height = uint32_t(chart.height);
    spec.rowsPerStrip = 16;
    spec.make = "Test";
    spec.model = "Camera";
    const DrawnChart c = chart;
    spec.value = [c, chartH](uint32_t x, uint32_t y, uint16_t channel) {
        // Back from the shot to the upright chart: a quarter turn clockwise
        // took chart (u, v) to shot (chartH - 1 - v, u).
        const int u = c.turnedClockwise ? int(y) : int(x);
        const int v = c.turnedClockwise ? chartH - 1 - int(x) : int(y);
        const int pitch = c.patch + c.gap;
        const int px = u - c.margin, py = v - c.margin;
        const bool inFrame = px >= -c.gap && py >= -c.gap && px < 6 * pitch && py < 4 * pitch;
        if (!inFrame)
            return 190.0 * 257;
        const int column = px < 0 ? -1 : px / pitch;
        const int row = py < 0 ? -1 : py / pitch;
        if (column < 0 || row < 0 || px % pitch >= c.patch || py % pitch >= c.patch)
            return 20.0 * 257;
        return std::round(c.rgb[size_t(row * 6 + column)][channel] * 257.0);
    };
    return shots::writeTiff(path, spec);
}

std::unique_ptr<k4_Job> colorCheckerJob(const QTemporaryDir& dir, const QString& name, const DrawnChart& chart)
{
    profiling::setUpProgramFolders();
    auto job = std::make_unique<k4_Job>(dir.filePath(QStringLiteral("Film Curves")), dir.filePath(QStringLiteral("tmp")));
    job->setName(name);
    std::unique_ptr<TargetDescription> description = profiling::colorCheckerDescription();
    description->patchWidth = float(chart.patch);
    description->patchHeight = float(chart.patch);
    description->horizontalGap = float(chart.gap);
    description->verticalGap = float(chart.gap);
    // As a job file holds it: the reference's text with the description.
    description->setReferenceFile(description->referenceFile);
    job->targets().push_back(std::move(description));
    job->selectTarget(0);
    if (!job->prepareCurrentTarget())
        return nullptr;
    return job;
}

bool dropShotAndWait(k4_Job& job, QObject& chartItem, const QString& shotPath)
{
    const QString shot = QUrl::fromLocalFile(shotPath).toString();
    if (TargetDescription* target = job.currentTarget())
        target->addShot(shot);
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    // Through the property, as the pages write it.
    if (!QQmlProperty::write(&chartItem, QStringLiteral("shot"), shot))
        return false;
    return profiling::waitFor(loaded) && loaded.at(0).at(0).toBool();
}
