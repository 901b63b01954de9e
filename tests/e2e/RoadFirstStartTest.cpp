// A new user's first start, through the window: a data folder the program
// has never seen, so the program puts the chart it ships in place and has
// no job yet; and the program itself, started as a user starts it, ended
// by closing its window while the splash still shows.
#include "RoadProgram.h"
#include "RoadShots.h"
#include "RoadXWindows.h"

#include "QmlErrorGuard.h"
#include "TestSupport.h"
#include "app/k4_Application.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString kChart = QStringLiteral("ColorChecker 24");

class RoadFirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataHome.active());
        // What the program's first start puts in place: the shipped chart.
        ROAD_INSTALL_SHIPPED_TEMPLATES();
        program.setPictureSet(QStringLiteral("first"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    testsupport::ScopedDataHome dataHome;
    road::Program program;
};

TEST_F(RoadFirstStart, TheEmptyFrontPageLeadsToANewJob)
{
    QQuickItem* noJob = program.find(QStringLiteral("noJob"));
    ASSERT_TRUE(noJob && noJob->isVisible()) << "the front page says there is no job";
    program.picture(QStringLiteral("no-job"));
    ASSERT_TRUE(program.click(program.find(noJob, QStringLiteral("newJobButton"))));

    // JOB EDITOR > NEW: the target selection of a new job, the shipped chart offered.
    QQuickItem* selectTargets = program.find(QStringLiteral("selectTargets"));
    ASSERT_TRUE(selectTargets && selectTargets->isVisible());
    EXPECT_TRUE(program.find(QStringLiteral("editorHalf"))->property("marked").toBool());
    EXPECT_FALSE(program.controller().hasJob()) << "a new job is edited";
    EXPECT_TRUE(program.find(selectTargets, QStringLiteral("targetRow_") + kChart));
    program.picture(QStringLiteral("new-job"));
}

// The shipped chart names its primaries: after profiling, the colour edit
// has a row for each of the six, the patches of the chart's third row (and
// beside them the patches the engine holds in place between two primaries);
// the gray edit has a row for each of the six grays.
TEST_F(RoadFirstStart, TheShippedChartHasSixPrimariesToCorrect)
{
    road::Chart chart = road::colorChecker24();
    ASSERT_TRUE(chart.isValid());
    chart.gap = 5.4 / 38.0; // as the shipped layout has it
    QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("First 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));

    ASSERT_TRUE(program.newJobUpToSave(kChart, QStringLiteral("First")));
    ASSERT_TRUE(program.saveAndStartProfiling());
    QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page);
    EXPECT_TRUE(program.alerts().isEmpty()) << program.alertsText().toStdString();
    ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();

    QQuickItem* toolBar = program.find(page, QStringLiteral("toolBar"));
    const struct {
        const char* button;
        const char* panel;
        const char* list; // the entries the panel shows
        int row;      // of the chart: the primaries' row, the grays' row
        bool primary; // the patches are primaries (else grays)
    } panels[] = {{"primButton", "primPanel", "primCorrectionList", 2, true},
                  {"grayButton", "grayPanel", "grayCorrectionList", 3, false}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.panel);
        ASSERT_TRUE(program.click(program.find(toolBar, QLatin1String(p.button))));
        QQuickItem* panel = program.find(page, QLatin1String(p.panel));
        ASSERT_TRUE(panel && panel->isVisible());
        QQuickItem* rows = program.find(panel, QStringLiteral("correctionRows"));
        // One row for each of the six patches; the panel shows every entry.
        QList<int> columns;
        const bool listed = program.waitFor([&] {
            const QList<QObject*> entries =
                QQmlEngine::contextForObject(panel)->contextProperty(QLatin1String(p.list)).value<QList<QObject*>>();
            columns.clear();
            for (QObject* e : entries) {
                const int primary = e->property("patchPrimary").toInt();
                const bool isPrimary = primary >= 1 && primary <= 16 && primary != 4;
                if (e->property("patchRow").toInt() == p.row && (p.primary ? isPrimary : e->property("patchType").toInt() == 2))
                    columns.append(e->property("patchCol").toInt());
            }
            std::sort(columns.begin(), columns.end());
            return columns == QList<int>{0, 1, 2, 3, 4, 5} && rows->property("count").toInt() == entries.size();
        });
        EXPECT_TRUE(listed) << columns.size() << " patches of the chart's row " << p.row << ", "
                            << rows->property("count").toInt() << " rows";
        program.picture(QLatin1String(p.panel));
    }
}

// The program as a user starts it, without arguments: the splash shows
// beside the window, below it once the window shows; closing the window a
// second after the start ends the program well before the splash's thirty
// seconds are over (25 s: room for a loaded machine).
TEST(RoadProgramEnd, ClosingTheWindowEndsTheProgramWhileTheSplashShows)
{
    road::XDisplay display;
    ASSERT_TRUE(display.connected());
    QProcess ombrel;
    ombrel.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer sinceStart;
    sinceStart.start();
    ombrel.start(QStringLiteral(OMBREL_PROGRAM), QStringList());
    ASSERT_TRUE(ombrel.waitForStarted());
    const auto pid = uint32_t(ombrel.processId());

    road::XWindow window, splash;
    int windowAt = -1, splashAt = -1;
    const bool shown = road::Program::waitFor([&] {
        const QList<road::XWindow> windows = display.windowsOf(pid);
        windowAt = splashAt = -1;
        for (int i = 0; i < windows.size(); ++i) {
            if (!windows[i].viewable)
                continue;
            if (windows[i].splash)
                splashAt = i;
            else if (windows[i].name.startsWith(QLatin1String("Tessaro ombrel")))
                windowAt = i;
        }
        if (windowAt >= 0)
            window = windows[windowAt];
        if (splashAt >= 0)
            splash = windows[splashAt];
        return windowAt >= 0 && splashAt >= 0 && ombrel.state() == QProcess::Running;
    });
    if (!shown) {
        ombrel.kill();
        ombrel.waitForFinished();
        FAIL() << "the window and the splash did not show: " << ombrel.readAll().toStdString();
    }
    EXPECT_LT(splashAt, windowAt) << "the splash lies below the window";

    while (sinceStart.elapsed() < 1000)
        QThread::msleep(10);
    ASSERT_TRUE(display.requestClose(window.id));
    QElapsedTimer sinceClose;
    sinceClose.start();
    const bool ended = ombrel.waitForFinished(25000);
    std::printf("road: the program ended %lld ms after its window was closed\n",
                static_cast<long long>(sinceClose.elapsed()));
    if (!ended) {
        ombrel.kill();
        ombrel.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(ombrel.readAll());
    EXPECT_TRUE(ended) << "the program still ran 25 s after its window was closed";
    EXPECT_EQ(ombrel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ombrel.exitCode(), 0) << output.toStdString();
    EXPECT_EQ(testsupport::qmlScriptErrors(output).join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace
