// Bad input along the road, each through the window: the program says what
// went wrong on the page the user is on, and nothing is lost.
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"

#include <QFile>
#include <QQuickItem>
#include <gtest/gtest.h>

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

} // namespace
