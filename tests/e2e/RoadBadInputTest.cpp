// Bad input along the road, each through the window: the program says what
// went wrong on the page the user is on, and nothing is lost.
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "tests/jobs/ShotFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <cmath>

namespace {

class RoadBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!road::installRoadCharts(k4_Application::getTemplatesPath(),
                                     testsupport::sharedDataPath(QStringLiteral("camera-sim")))) {
            if (testsupport::checkersRequired())
                FAIL() << "chart data missing (argyll-ref, ../shared/data/camera-sim)";
            GTEST_SKIP() << "chart data missing";
        }
        program.setPictureSet(QStringLiteral("bad"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    road::Program program;
};

TEST_F(RoadBadInput, AFullDiskWhenSavingTheJobIsSaidAndTheJobIsKept)
{
    ASSERT_TRUE(program.newJobUpToSave(QStringLiteral("ColorChecker 24"), QStringLiteral("Full disk")));
    const QString file = k4_Application::getJobsPath() + QStringLiteral("/Full disk.xml");
    {
        testsupport::FileSizeLimit full(512);
        ASSERT_TRUE(full.active());
        ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    }
    QQuickItem* alert = program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("criticalAlert"));
    ASSERT_TRUE(alert && alert->isVisible()) << "the message shows on the page";
    EXPECT_EQ(alert->property("titleText").toString(), QStringLiteral("Job not saved"));
    EXPECT_TRUE(alert->property("messageText").toString().contains(QStringLiteral("File too large")));
    program.picture(QStringLiteral("job-not-saved"));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(program.click(program.find(alert, QStringLiteral("okButton"))));

    // Nothing lost: the job editor still has the job, which saves once
    // there is room.
    ASSERT_TRUE(program.click(program.find(QStringLiteral("editorHalf"))));
    QQuickItem* tile = program.find(QStringLiteral("tile_Full disk"));
    ASSERT_TRUE(tile);
    program.hover(tile, QPointF(tile->width() / 2, tile->height() / 2));
    ASSERT_TRUE(program.click(program.find(tile, QStringLiteral("editTool"))));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    QQuickItem* exists = program.find(QStringLiteral("alertJobExists"), 1000);
    if (exists && exists->isVisible()) {
        ASSERT_TRUE(program.click(program.find(exists, QStringLiteral("okButton"))));
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(program.alerts().isEmpty()) << program.alerts().join(QLatin1Char('\n')).toStdString();
}

// The critical message the window shows (on the page the user is on), as
// "<title>|<message>"; "" when none shows.
QString shownCritical(road::Program& program)
{
    for (const char* owner : {"windowAlerts", "gridPlacement", "profilingProgress"}) {
        QQuickItem* alerts = program.find(QLatin1String(owner), 200);
        QQuickItem* critical = alerts ? program.find(alerts, QStringLiteral("criticalAlert"), 200) : nullptr;
        if (critical && critical->isVisible())
            return critical->property("titleText").toString() + QLatin1Char('|')
                + critical->property("messageText").toString();
    }
    return QString();
}

// Shots the program cannot read: a message names the file, and the job
// takes a good shot right after.
TEST_F(RoadBadInput, ShotsThatCannotBeReadAreNamedAndTheJobGoesOn)
{
    const road::Chart chart = road::colorChecker24();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.tif"));
    ASSERT_TRUE(road::writeTiff16(good, chart, road::Placement()));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray tiff = f.readAll();
    f.close();
    struct Case {
        const char* file;
        QByteArray bytes;
    } cases[] = {
        {"letter.jpg", QByteArray("Dear studio,\nthe chart arrived.\n").repeated(40)},
        {"cut.tif", tiff.left(tiff.size() / 3)},
    };
    ASSERT_TRUE(program.newJobUpToSave(chart.name, QStringLiteral("Bad shots")));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    // The front page selects the saved job once it has laid out, and that
    // refresh clears any message: the user drops after it.
    program.settle(1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write(c.bytes) == c.bytes.size());
        bad.close();
        ASSERT_TRUE(program.drop(program.find(QStringLiteral("dropOverlay")), {path}));
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 20000))
            << program.alerts().join(QLatin1Char('\n')).toStdString();
        program.picture(QStringLiteral("unreadable-") + QFileInfo(path).completeBaseName());
        EXPECT_TRUE(shownCritical(program).contains(QLatin1String(c.file))) << shownCritical(program).toStdString();
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));
        EXPECT_TRUE(shownCritical(program).isEmpty());
    }
    ASSERT_TRUE(program.drop(program.find(QStringLiteral("dropOverlay")), {good}));
    QQuickItem* page = program.find(QStringLiteral("gridPlacement"));
    EXPECT_TRUE(program.waitFor([&] { return page && page->isVisible(); }, 20000));
}

// A shot of a gray card with some clutter and no chart: the user is told,
// the grid waits in the middle to be placed by hand, and nothing is written.
TEST_F(RoadBadInput, AShotWithoutTheChartIsSaid)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("card.tif"));
    shots::TiffSpec spec;
    spec.width = 1200;
    spec.height = 800;
    spec.rowsPerStrip = 16;
    spec.make = "Road";
    spec.model = "Simulated 5";
    spec.value = [](uint32_t x, uint32_t y, uint16_t c) {
        // A light gradient, a blue notebook and a red pen.
        double v = 0.55 + 0.15 * x / 1200.0 - 0.1 * y / 800.0;
        if (x > 150 && x < 450 && y > 200 && y < 600)
            v = c == 2 ? 0.6 : 0.15;
        if (x > 700 && x < 1000 && y > 380 && y < 410)
            v = c == 0 ? 0.8 : 0.1;
        return std::round(65535.0 * std::pow(v, 1 / 2.2));
    };
    ASSERT_TRUE(shots::writeTiff(card, spec));
    ASSERT_TRUE(program.newJobUpToSave(QStringLiteral("ColorChecker SG"), QStringLiteral("No chart")));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    ASSERT_TRUE(program.drop(program.find(QStringLiteral("dropOverlay")), {card}));
    QQuickItem* page = program.find(QStringLiteral("gridPlacement"));
    ASSERT_TRUE(program.waitFor([&] { return page && page->isVisible(); }, 20000));
    program.picture(QStringLiteral("no-chart"));
    QQuickItem* warning = program.find(program.find(page, QStringLiteral("stageAlerts")), QStringLiteral("warningAlert"));
    ASSERT_TRUE(warning && warning->isVisible()) << program.alerts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warning->property("messageText").toString().contains(QStringLiteral("card.tif")));
}

} // namespace
