// Quality control and its report from one job to the next, through the
// program's window: a job of two charts is judged, its report says which
// chart each row belongs to, and a method and a compare profile are chosen
// in its quality control; the next job (a grayscale profile judged by a
// method of its own) opens on its own method, its square, method box and
// report name the same method, and its compare box names what a tick
// compares with.
#include "RoadChecks.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "tests/engine/CameraSimChart.h"
#include "app/k4_Application.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrections.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class RoadQualityControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        program.setPictureSet(QStringLiteral("qc"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    // An entry of an expert setting, on its tab of the expert settings.
    struct ExpertPick {
        QString tab, setting;
        int entry;
    };

    // The job editor's new job of the charts (each added by its row's right
    // half), with entries of the expert settings picked; saved, the front
    // page shows it ready for its shots.
    void createJob(const QString& name, const QStringList& charts, const QList<ExpertPick>& expert = {})
    {
        ASSERT_TRUE(program.click(program.find(QStringLiteral("editorHalf"))));
        ASSERT_TRUE(program.click(program.find(QStringLiteral("newButton"))));
        for (const QString& chart : charts) {
            ASSERT_TRUE(program.addChart(chart)) << chart.toStdString();
            // A second chart makes the job one of several charts: the program asks first.
            QQuickItem* ask = program.find(QStringLiteral("multiTargetAlert"), 0);
            if (ask && ask->isVisible()) {
                ASSERT_TRUE(program.click(program.find(ask, QStringLiteral("continueButton"))));
            }
        }
        program.picture(name + QStringLiteral("-charts"));
        QQuickItem* bar = program.find(QStringLiteral("targetBar"));
        if (!expert.isEmpty()) {
            ASSERT_TRUE(program.click(program.find(bar, QStringLiteral("expertButton"))));
            QQuickItem* page = program.find(QStringLiteral("expertPage"));
            ASSERT_TRUE(page && page->isVisible());
            for (const ExpertPick& setting : expert) {
                QQuickItem* tabs = program.find(page, QStringLiteral("kindTabs"));
                if (tabs->property("state").toString() != setting.tab) {
                    ASSERT_TRUE(program.click(program.find(tabs, QStringLiteral("tab") + setting.tab)));
                }
                // A tab or a choice makes the settings' rows anew a moment later.
                ASSERT_TRUE(program.pick(page, QStringLiteral("setting_") + setting.setting, setting.entry))
                    << setting.setting.toStdString();
            }
            program.picture(name + QStringLiteral("-expert-settings"));
            bar = program.find(page, QStringLiteral("expertBar"));
        }
        ASSERT_TRUE(program.click(program.find(bar, QStringLiteral("saveButton"))));
        program.type(name);
        ASSERT_TRUE(program.saveAndStartProfiling()) << program.alertsText().toStdString();
        ASSERT_TRUE(program.controller().currentJob());
        ASSERT_EQ(program.controller().currentJob()->targets().size(), size_t(charts.size()));
    }

    // The shots dropped on the job's charts in turn, grid placement opening
    // with the last; the run; quality control, judged over the profile as
    // the job's corrections left it.
    void profile(const QStringList& shots)
    {
        k4_Job* job = program.controller().currentJob();
        for (int i = 0; i < shots.size(); ++i) {
            ASSERT_TRUE(program.drop(program.currentJobDrop(), {shots[i]}));
            if (i + 1 < shots.size()) {
                ASSERT_TRUE(program.waitFor([&] { return job->currentTargetIndex() == i + 1; }, 2 * road::kPatience))
                    << program.alertsText().toStdString();
            }
        }
        page = program.find(QStringLiteral("gridPlacement"), 0);
        ASSERT_TRUE(program.waitFor([&] { return page && page->isVisible(); }, 2 * road::kPatience))
            << program.alertsText().toStdString();
        QQuickItem* gridBar = program.find(page, QStringLiteral("gridBar"));
        QQuickItem* right = program.find(gridBar, QStringLiteral("rightButton"));
        QQuickItem* list = program.find(program.find(page, QStringLiteral("gridTopBar")), QStringLiteral("selectorList"));
        QQuickItem* selector = list ? list->parentItem() : nullptr;
        ASSERT_TRUE(selector);
        // NEXT from one chart to the next once the page shows the chart as
        // chosen: its selector marks the target of the controller's latest
        // list of targets, once it has made that list into rows.
        for (int i = 1; i < shots.size(); ++i) {
            ASSERT_TRUE(program.waitFor([&] {
                return program.listsLoaded() && job->currentTargetIndex() == i - 1
                       && selector->property("selectedIndex").toInt() == i - 1;
            }));
            ASSERT_TRUE(program.click(right));
            ASSERT_TRUE(program.waitFor([&] { return job->currentTargetIndex() == i; }));
        }
        QSignalSpy rewritten(&program.controller().colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
        qaBar = program.profile(page);
        ASSERT_TRUE(qaBar) << program.alertsText().toStdString();
        chartItem = qobject_cast<CppImageWidget*>(program.find(page, QStringLiteral("chartItem")));
        ASSERT_TRUE(chartItem && chartItem->gridWidget());
        if (program.controller().isColorCorrectionEnabled(QStringLiteral("gray"))
            || program.controller().isColorCorrectionEnabled(QStringLiteral("prim"))) {
            ASSERT_TRUE(program.waitFor([&] { return !rewritten.isEmpty(); })) << "the corrections write the profile";
        }
        QSignalSpy judged(chartItem, SIGNAL(signalQualityControlPassedChanged()));
        chartItem->update();
        ASSERT_TRUE(program.waitFor([&] { return !judged.isEmpty(); })) << "a verdict painted";
        qaTopBar = program.find(page, QStringLiteral("qaTopBar"));
    }

    // REPORT into the shots' folder: the page written, rendered by headless
    // Chromium into the pictures.
    QString writeReport(const QString& name)
    {
        program.desktop().savePath = dir.filePath(name + QStringLiteral(".html"));
        program.desktop().openedUrls.clear();
        EXPECT_TRUE(program.click(program.find(qaTopBar, QStringLiteral("reportButton"))));
        EXPECT_TRUE(program.waitFor([&] { return !program.desktop().openedUrls.isEmpty(); }))
            << program.alertsText().toStdString();
        // Kept beside the pictures, to be read whole.
        const QString kept = program.pictureFolder() + QStringLiteral("/qc-") + name + QStringLiteral("-report");
        QFile::remove(kept + QStringLiteral(".html"));
        QFile::copy(program.desktop().savePath, kept + QStringLiteral(".html"));
        const QString chromium = testsupport::findTool(QStringLiteral("chromium"));
        if (!chromium.isEmpty())
            road::renderInChromium(chromium, program.desktop().savePath, kept + QStringLiteral(".png"));
        return QString::fromUtf8(road::readBytes(program.desktop().savePath));
    }

    // The verdict the window gives the job: each chart chosen in quality
    // control's chart selector and painted, its square read; passed when
    // every chart's square is green.
    bool windowVerdict()
    {
        k4_Job* job = program.controller().currentJob();
        QQuickItem* list = program.find(qaTopBar, QStringLiteral("selectorList"));
        EXPECT_TRUE(list);
        bool passed = true;
        for (int i = 0; list && i < int(job->targets().size()); ++i) {
            // The selector makes its cells anew after each choice.
            EXPECT_TRUE(program.clickNamed(list, QStringLiteral("target%1").arg(i)));
            EXPECT_TRUE(program.waitFor([&] { return job->currentTargetIndex() == i; }));
            QSignalSpy judged(chartItem, SIGNAL(signalQualityControlPassedChanged()));
            chartItem->update();
            EXPECT_TRUE(program.waitFor([&] { return !judged.isEmpty(); })) << "chart " << i << " painted";
            program.picture(QStringLiteral("chart-%1-judged").arg(i));
            passed = passed && chartItem->qualityControlPassed();
        }
        return passed;
    }

    QString shownText(QQuickItem* combo) const
    {
        return program.find(combo, QStringLiteral("selection"))->property("text").toString();
    }

    QTemporaryDir dir;
    road::Program program;
    QQuickItem* page = nullptr;
    QQuickItem* qaBar = nullptr;
    QQuickItem* qaTopBar = nullptr;
    CppImageWidget* chartItem = nullptr;
};

// The verdict line of a report.
QString reportVerdict(const QString& report)
{
    return QRegularExpression(QStringLiteral("<h3 align=\"left\">([^<$]*(passed|failed))</h3>")).match(report).captured(1);
}

// The rows a report shows red (failed).
int redRows(const QString& report)
{
    return report.count(QRegularExpression(QStringLiteral("<td class=\"(odd|even)failed\">(\\d+)</td>")));
}

// The ColorChecker 24 as the camera of the simulation sees it, the camera
// the SG's shots are made with: a job of both charts is then one camera's,
// and its profile fits both.
road::Chart colorChecker24OfTheSimulatedCamera()
{
    road::Chart chart = road::colorChecker24();
    const SyntheticChart sim = camsim::loadCameraSimChart(
        testsupport::sharedDataPath(QStringLiteral("camera-sim")).toStdString(), camsim::Chart::CC24);
    if (!chart.isValid() || sim.count() != 24)
        return road::Chart();
    for (size_t i = 0; i < 24; ++i)
        chart.camera[i] = {sim.rgb[3 * i] / 255, sim.rgb[3 * i + 1] / 255, sim.rgb[3 * i + 2] / 255};
    chart.frame = {0.5 * chart.camera[23][0], 0.5 * chart.camera[23][1], 0.5 * chart.camera[23][2]};
    chart.card = chart.camera[20];
    return chart;
}

TEST_F(RoadQualityControl, TheNextJobOpensOnItsOwnMethodAndComparesWithWhatItsBoxNames)
{
    const road::Chart small = road::colorChecker24();
    const road::Chart large = road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
    ASSERT_TRUE(small.isValid() && large.isValid());
    const QString smallShot = dir.filePath(QStringLiteral("Studio 24.tif"));
    const QString largeShot = dir.filePath(QStringLiteral("Studio SG.tif"));
    ASSERT_TRUE(road::writeTiff16(smallShot, small, road::Placement()));
    ASSERT_TRUE(road::writeTiff16(largeShot, large, road::Placement()));

    // A job of two charts: each row of its report under its chart's name.
    // (The two shots come from two simulated cameras, so one profile fits
    // them poorly: what counts here is where the rows go.)
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Two charts"), {small.name, large.name}));
    ASSERT_NO_FATAL_FAILURE(profile({smallShot, largeShot}));
    program.picture(QStringLiteral("two-charts-quality-control"));
    const QString twoCharts = writeReport(QStringLiteral("Two charts"));
    const int first = twoCharts.indexOf(QStringLiteral("<b>Target: %1 (Studio 24.tif)</b>").arg(small.name));
    const int second = twoCharts.indexOf(QStringLiteral("<b>Target: %1 (Studio SG.tif)</b>").arg(large.name));
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    const QRegularExpression rowIndex(QStringLiteral("<td class=\"\\w+\">(\\d+)</td>\\n<td class=\"\\w+\">"));
    EXPECT_EQ(twoCharts.mid(first, second - first).count(rowIndex), small.rows * small.columns);
    EXPECT_EQ(twoCharts.mid(second).count(rowIndex), large.rows * large.columns);
    // Its headline is the window's verdict over both charts: failed, with
    // the rows that failed shown red.
    const bool window = windowVerdict();
    EXPECT_FALSE(window) << "one profile fits the shots of two cameras poorly";
    EXPECT_EQ(reportVerdict(twoCharts).toStdString(), window ? "Custom QC passed" : "Custom QCfailed");
    EXPECT_GT(redRows(twoCharts), 0);

    // A method and a compare profile chosen in its quality control.
    QQuickItem* methodCombo = program.find(qaTopBar, QStringLiteral("methodCombo"));
    ASSERT_TRUE(program.pick(methodCombo, 0));
    EXPECT_EQ(shownText(methodCombo), QStringLiteral("Metamorfoze V2 Extra Light"));
    EXPECT_EQ(chartItem->qcMethodValue(), QStringLiteral("Metamorfoze V2 Extra Light"));
    QQuickItem* compareCombo = program.find(qaBar, QStringLiteral("compareCombo"));
    ASSERT_TRUE(program.pick(compareCombo, 0));
    const QString chosen = shownText(compareCombo);
    EXPECT_EQ(chosen, QStringLiteral("Road Simulated 5 Two charts"));
    program.picture(QStringLiteral("two-charts-method-and-compare-chosen"));
    ASSERT_TRUE(program.click(program.find(qaBar, QStringLiteral("startButton"))));

    // The next job: a grayscale profile, judged by ISO/TS 19264 Level A.
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Gray"), {small.name},
                                      {{QStringLiteral("ICC"), QStringLiteral("qualityControl"), 4},
                                       {QStringLiteral("ICC"), QStringLiteral("profileTypeICC"), 3}}));
    k4_Job* job = program.controller().currentJob();
    ASSERT_EQ(job->expertSettings()->qualityControl(), QStringLiteral("ISO/TS 19264 Level A"));
    ASSERT_NO_FATAL_FAILURE(profile({smallShot}));
    program.picture(QStringLiteral("gray-quality-control"));

    // Its own method in the box, in the chart item and the grid that colour
    // the patches, and in its report with the verdict of its square (the
    // boxes looked for again: the first job's page may be gone).
    methodCombo = program.find(qaTopBar, QStringLiteral("methodCombo"));
    compareCombo = program.find(qaBar, QStringLiteral("compareCombo"));
    ASSERT_TRUE(methodCombo && compareCombo);
    EXPECT_EQ(shownText(methodCombo), QStringLiteral("ISO/TS 19264 Level A"));
    EXPECT_EQ(chartItem->qcMethodValue(), QStringLiteral("ISO/TS 19264 Level A"));
    EXPECT_EQ(chartItem->gridWidget()->qcStatistics().qcMethod, 3);
    const bool square = chartItem->qualityControlPassed();
    const QString gray = writeReport(QStringLiteral("Gray"));
    EXPECT_EQ(reportVerdict(gray),
              square ? QStringLiteral("ISO/TS19264 Level A passed") : QStringLiteral("ISO/TS19264 Level A failed"));

    // Its compare box names the profile a tick compares with.
    const QString named = program.controller().currentJobMap().value(QStringLiteral("compareProfileName")).toString();
    EXPECT_NE(named, chosen) << "a gray job lists gray profiles only";
    EXPECT_EQ(shownText(compareCombo), named);
    ASSERT_TRUE(program.click(program.find(qaBar, QStringLiteral("compareCheck"))));
    ASSERT_TRUE(program.waitFor([&] { return chartItem->gridWidget()->imageProfile() != nullptr; }));
    program.picture(QStringLiteral("gray-compared"));
    EXPECT_EQ(chartItem->gridWidget()->imageProfile()->description(), shownText(compareCombo));
}

// A job of two charts shot by one camera: quality control shows both
// charts' squares green, whatever method the user picks, and the report
// says what the window says, with no row red under "passed".
TEST_F(RoadQualityControl, AReportOfSeveralChartsSaysTheWindowsVerdict)
{
    const road::Chart small = colorChecker24OfTheSimulatedCamera();
    const road::Chart large = road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
    ASSERT_TRUE(small.isValid() && large.isValid());
    const QString smallShot = dir.filePath(QStringLiteral("One camera 24.tif"));
    const QString largeShot = dir.filePath(QStringLiteral("One camera SG.tif"));
    ASSERT_TRUE(road::writeTiff16(smallShot, small, road::Placement()));
    ASSERT_TRUE(road::writeTiff16(largeShot, large, road::Placement()));
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Two"), {small.name, large.name}));
    ASSERT_NO_FATAL_FAILURE(profile({smallShot, largeShot}));

    // The job's own method (Custom), then others picked in the method box.
    struct Method {
        int entry; // in the method box; -1: as the job opens
        const char* name;
        const char* passed;
        const char* failed;
    };
    const Method methods[] = {{-1, "Custom", "Custom QC passed", "Custom QCfailed"},
                              {5, "ISO/TS 19264 Level B", "ISO/TS19264 Level B passed", "ISO/TS19264 Level B failed"},
                              {3, "FADGI", "FADGI passed", "FADGI failed"},
                              {9, "Metamorfoze Full", "Metamorfoze Full passed", "Metamorfoze Full failed"}};
    QQuickItem* methodCombo = program.find(qaTopBar, QStringLiteral("methodCombo"));
    ASSERT_TRUE(methodCombo);
    for (const Method& m : methods) {
        SCOPED_TRACE(m.name);
        if (m.entry >= 0) {
            ASSERT_TRUE(program.pick(methodCombo, m.entry));
        }
        ASSERT_EQ(chartItem->qcMethodValue().toStdString(), m.name);
        const bool window = windowVerdict();
        EXPECT_TRUE(window) << "one camera's profile fits both charts";
        const QString report = writeReport(QStringLiteral("One camera %1").arg(m.entry + 1));
        EXPECT_EQ(reportVerdict(report).toStdString(), window ? m.passed : m.failed);
        EXPECT_EQ(redRows(report), 0);
        EXPECT_EQ(report.count(QRegularExpression(QStringLiteral("<td class=\"(odd|even)(failed)?\">\\d+</td>"))),
                  small.rows * small.columns + large.rows * large.columns);
    }
}

} // namespace
