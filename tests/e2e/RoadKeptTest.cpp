// What the program keeps from one start to the next: a grid the user
// placed by hand on a shot comes back when the program is started again and
// the same shot dropped, not the finder's placement.
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/Config.h"
#include "app/k4_Application.h"
#include "charts/PatchGrid.h"
#include "colour/PrivateWorkingFolder.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QLineF>
#include <QQuickItem>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class RoadKept : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
    }

    // Starts the program as main does, up to the front page.
    void start()
    {
        program = std::make_unique<road::Program>();
        program->setPictureSet(QStringLiteral("kept-start%1").arg(++starts));
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(program->skipIntro());
    }

    // Ends the program as its process does: the run's working folder goes.
    void quit()
    {
        program.reset();
        const std::string run = privateWorkingFolder();
        ASSERT_TRUE(QDir(QString::fromStdString(run)).removeRecursively());
        ASSERT_TRUE(makePrivateFolder(run));
    }

    // The drop target of the job the front page shows once it shows `name`
    // (dropping a shot on a job makes it the current one).
    QQuickItem* shownJobDrop(const QString& name)
    {
        QQuickItem* front = program->find(QStringLiteral("frontPage"));
        QQuickItem* target = nullptr;
        road::Program::waitFor([&] {
            auto* carousel = front ? front->property("carousel").value<QQuickItem*>() : nullptr;
            auto* job = carousel ? carousel->property("currentItem").value<QQuickItem*>() : nullptr;
            target = job && job->property("jobName").toString() == name
                         ? program->find(job, QStringLiteral("dropOverlay"), 0) : nullptr;
            return target && target->isVisible();
        });
        return target;
    }

    // Drops the shot on a job; the grid placement page shows it.
    void dropShot(const QString& shot, QQuickItem* on)
    {
        page = program->dropShot(on, shot);
        ASSERT_TRUE(page);
        chart = qobject_cast<CppImageWidget*>(program->find(page, QStringLiteral("chartItem")));
        ASSERT_TRUE(chart && chart->gridWidget());
        ASSERT_TRUE(program->waitUntilPlaced(chart));
    }

    PatchGrid* grid() const
    {
        k4_Job* job = program->controller().currentJob();
        return job ? job->currentPatchGrid() : nullptr;
    }

    std::array<QPoint, PatchGrid::kPointCount> points() const
    {
        std::array<QPoint, PatchGrid::kPointCount> all{};
        for (int i = 0; i < PatchGrid::kPointCount; ++i)
            all[size_t(i)] = grid()->point(i);
        return all;
    }

    // Drags grid point `index` by `by` pixels of the chart view with the mouse.
    void drag(int index, const QPointF& by)
    {
        const QPoint before = grid()->point(index);
        const QPointF from = chart->gridWidget()->mapToItem(before);
        ASSERT_TRUE(program->drag(chart, from, from + by));
        ASSERT_TRUE(program->waitFor([&] { return grid()->point(index) != before; })) << "the grid point moved";
    }

    std::unique_ptr<road::Program> program;
    QQuickItem* page = nullptr;
    CppImageWidget* chart = nullptr;
    int starts = 0;
    QTemporaryDir shots;
};

TEST_F(RoadKept, AGridPlacedByHandComesBackAtTheNextStart)
{
    const road::Chart colorChecker = road::colorChecker24();
    const road::Placement placement;
    const QString shot = shots.filePath(QStringLiteral("Kept 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, colorChecker, placement));

    // First start: a new job, the shot dropped, the finder's grid; the user
    // pulls its top-left corner inwards and makes the profile.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(program->newJobUpToSave(colorChecker.name, QStringLiteral("Kept")));
    ASSERT_TRUE(program->saveAndStartProfiling());
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, program->currentJobDrop()));
    const QPoint found = grid()->point(0);
    ASSERT_NO_FATAL_FAILURE(drag(0, QPointF(18, 12)));
    const QPoint placed = grid()->point(0);
    ASSERT_GT(QLineF(found, placed).length(), 8.0) << "the corner follows the mouse";
    program->picture(QStringLiteral("placed-by-hand"));
    ASSERT_TRUE(program->profile(page)) << program->alertsText().toStdString();
    const auto kept = points();

    // The tag file lies in the folder that outlives the run, under the shot's name.
    const QString tagFile = Config::getCachePath() + QStringLiteral("/Kept 24.rst");
    EXPECT_TRUE(QFileInfo(tagFile).isFile()) << tagFile.toStdString();
    ASSERT_NO_FATAL_FAILURE(quit());

    // Second start: the same shot on the same job gets the hand-placed grid.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, shownJobDrop(QStringLiteral("Kept"))));
    program->picture(QStringLiteral("placement-kept"));
    const auto again = points();
    for (int i = 0; i < PatchGrid::kPointCount; ++i)
        EXPECT_EQ(again[size_t(i)], kept[size_t(i)]) << "point " << i;
    EXPECT_EQ(grid()->point(0), placed);
}

} // namespace
