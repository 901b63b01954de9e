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
#include "app/k4_Application.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrections.h"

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
        // NEXT from one chart to the next once the page has shown them.
        for (int i = 1; i < shots.size(); ++i) {
            ASSERT_TRUE(program.waitFor([&] { return job->currentTargetIndex() == i - 1; }));
            program.settle(500);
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
        const QString chromium = testsupport::findTool(QStringLiteral("chromium"));
        if (!chromium.isEmpty())
            road::renderInChromium(chromium, program.desktop().savePath,
                                   program.pictureFolder() + QStringLiteral("/qc-") + name + QStringLiteral("-report.png"));
        return QString::fromUtf8(road::readBytes(program.desktop().savePath));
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

} // namespace
