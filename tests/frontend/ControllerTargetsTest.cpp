// The working job's targets: charts chosen once or several times, the
// target and shot to profile, the next target to drop on, tints, shots and
// drops, custom illuminants, the command line's chart image.
#include "ControllerFixture.h"

#include "app/k4_Settings.h"
#include "jobs/TargetDescription.h"
#include "jobs/TargetList.h"
#include "charts/Target.h"
#include "jobs/k4_Job.h"
#include "views/k4_RenderTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QUrl>

namespace {

// Every description of the job as "<name>:<multiplicity>[c]" (c for a per-shot copy).
QStringList describe(const k4_Job* job)
{
    QStringList out;
    for (const auto& t : job->targets())
        out.append(QStringLiteral("%1:%2%3").arg(t->name).arg(t->targetMultiplicity).arg(t->isClone ? "c" : ""));
    return out;
}

} // namespace

class ControllerTargets : public ControllerTest {
protected:
    // A controller over the definitions "A" and "B", editing a new job.
    void startNewJob()
    {
        writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
        writeDefinition(QStringLiteral("B"), QStringLiteral("B"));
        start();
        controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
    }
    void select(const QString& name)
    {
        ASSERT_TRUE(controller->setCurrentJob(name, QStringLiteral("jobsSlide"), true));
        controller->refreshCurrentJob4UI();
    }
};

TEST_F(ControllerTargets, SelectingAChartAgainTakesItInOneMoreShot)
{
    startNewJob();
    QSignalSpy completed(controller.get(), &ombrelQt::targetSelectionCompleted);
    const struct {
        const char* step;
        bool select;
        const char* name;
        QStringList after;
        int emitted;
    } steps[] = {
        {"select A", true, "A", {"A:1"}, 1},
        {"select A again", true, "A", {"A:2", "A:2c"}, 1},
        {"select B", true, "B", {"A:2", "A:2c", "B:1"}, 1},
        {"unselect A once", false, "A", {"A:1", "B:1"}, 1},
        {"unselect A again", false, "A", {"B:1"}, 1},
        {"unselect A, no longer held", false, "A", {"B:1"}, 0},
        {"select a chart without definition", true, "Nope", {"B:1"}, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        completed.clear();
        if (s.select)
            controller->targetSelected(QLatin1String(s.name));
        else
            controller->targetUnselected(QLatin1String(s.name));
        EXPECT_EQ(describe(controller->workingJob()), s.after);
        EXPECT_EQ(completed.count(), s.emitted);
        EXPECT_FALSE(controller->isJobStateLocked());
    }
    controller->targetSelected(QStringLiteral("B"));
    EXPECT_EQ(controller->targetMultiplicity(QStringLiteral("B")), 2) << "per-shot copies count";
    EXPECT_EQ(controller->targetMultiplicity(QStringLiteral("A")), 0);
    EXPECT_EQ(controller->currentJobMap().value("targetCount"), QVariant(2));
    EXPECT_EQ(value("targets").count(QStringLiteral("<name>B</name>")), 2);
    EXPECT_FALSE(value("targets").contains(QStringLiteral("current='true'")));
    EXPECT_TRUE(controller->allTargets().value("xml").toString().contains(QStringLiteral("<target selected='true'>")));
}

TEST_F(ControllerTargets, SignalledSlotsCanBeCalledFromTheSelectionSignal)
{
    startNewJob();
    int multiplicity = -1;
    // The pages ask for the multiplicity when the selection completes: the
    // slot must not find the job-state mutex held.
    QObject::connect(controller.get(), &ombrelQt::targetSelectionCompleted, controller.get(),
                     [&] { multiplicity = controller->targetMultiplicity(QStringLiteral("A")); });
    controller->targetSelected(QStringLiteral("A"));
    EXPECT_EQ(multiplicity, 1);
}

TEST_F(ControllerTargets, TintsMarkTheTargetsOfDualIlluminantJobs)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    start();
    createJob(QStringLiteral("Single"), {QStringLiteral("A")});
    createJob(QStringLiteral("Dual"), {QStringLiteral("A")});
    select(QStringLiteral("Dual"));
    controller->expertParamChanged(QStringLiteral("cameraIlluminant"), QStringLiteral("D65 + Std. Illuminant A"), false);
    controller->currentJob()->splitTargetsForShots();
    const struct {
        const char* job;
        int index;
        const char* tint;
    } cases[] = {
        {"Single", 0, "transparent"}, {"Single", 5, "transparent"}, {"Dual", 0, "blue"},
        {"Dual", 1, "yellow"},        {"Dual", 2, "transparent"},   {"Dual", -1, "transparent"},
        {"Nope", 0, "transparent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.job) + " " + std::to_string(c.index));
        EXPECT_EQ(controller->getTargetTint(QLatin1String(c.job), c.index), QLatin1String(c.tint));
    }
}

TEST_F(ControllerTargets, DualShotsLookSwappedWhenTheChartsWhiteIsMuchRedderThanTheClones)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    start();
    createJob(QStringLiteral("Dual"), {QStringLiteral("A")});
    select(QStringLiteral("Dual"));
    k4_Job* job = controller->currentJob();
    ASSERT_TRUE(job);
    EXPECT_FALSE(controller->areDualShotsSwapped()) << "one light";
    controller->expertParamChanged(QStringLiteral("cameraIlluminant"), QStringLiteral("D65 + Std. Illuminant A"), false);
    job->splitTargetsForShots();
    ASSERT_EQ(job->targets().size(), 2u);

    // Two grays and a colour patch; each shot's raw values are its white
    // times the patch's lightness, the colour patch far from any white.
    const QString chart = QStringLiteral("IS12642\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL\n"
                                         "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n1 A1 GB\n2 A2 GB\n3 A3 N\n"
                                         "END_DATA\n");
    auto shoot = [&](int index, const std::array<double, 3>& white) {
        job->selectTarget(index);
        Target* data = job->currentTargetData();
        ASSERT_EQ(data->loadDefFromISO12642(chart), Target::loadOk);
        data->setColumns(3);
        data->setRows(1);
        const double lightness[3] = {0.8, 0.2, 0.5};
        for (int p = 0; p < 3; ++p) {
            data->patch(p)->setChannelCount(3);
            for (uint32_t c = 0; c < 3; ++c)
                data->patch(p)->setChartValue(c, 65535 * lightness[p] * (p == 2 ? (c == 2 ? 1.0 : 0.05) : white[c]));
        }
    };
    const std::array<double, 3> daylight{0.45, 1.0, 0.66}, tungsten{0.79, 1.0, 0.34}, clipped{5.0, 5.0, 0.4};
    const struct {
        const char* name;
        std::array<double, 3> first, second;
        bool swapped;
    } cases[] = {
        {"daylight, then tungsten", daylight, tungsten, false},
        {"tungsten, then daylight", tungsten, daylight, true},
        {"both in daylight", daylight, {0.47, 1.0, 0.62}, false},
        {"a white that saturates tells nothing", clipped, daylight, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shoot(0, c.first);
        shoot(1, c.second);
        job->selectTarget(1);
        EXPECT_EQ(controller->areDualShotsSwapped(), c.swapped);
        EXPECT_EQ(job->currentTargetIndex(), 1) << "the target the user is on stays current";
    }
}

TEST_F(ControllerTargets, NextTargetToDropOnFollowsAfter100Ms)
{
    startNewJob();
    controller->targetSelected(QStringLiteral("A"));
    controller->targetSelected(QStringLiteral("B"));
    QSignalSpy preLoaded(controller.get(), &ombrelQt::imagePreLoaded);
    QSignalSpy loaded(controller.get(), &ombrelQt::imageLoaded);

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(controller->selectNextTarget4Drop());
    EXPECT_EQ(controller->workingJob()->currentTargetIndex(), 1);
    EXPECT_EQ(controller->currentJobMap().value("currentTarget"), QVariant(1));
    EXPECT_TRUE(value("previousTargetIcon").endsWith(QStringLiteral(".0")));
    EXPECT_TRUE(value("currentTargetIcon").endsWith(QStringLiteral(".1")));
    EXPECT_EQ(preLoaded.count(), 1);
    EXPECT_EQ(loaded.count(), 0);
    ASSERT_TRUE(loaded.wait(2000));
    EXPECT_GE(timer.elapsed(), 95);

    preLoaded.clear();
    loaded.clear();
    EXPECT_FALSE(controller->selectNextTarget4Drop()) << "the last target";
    QCoreApplication::processEvents(QEventLoop::AllEvents, 150);
    EXPECT_EQ(preLoaded.count(), 0);
    EXPECT_EQ(loaded.count(), 0);
}

TEST_F(ControllerTargets, DroppedShotsAreHeldOnceAndHandedToTheChartItem)
{
    startNewJob();
    controller->dropShot(QStringLiteral("/shots/a.tif"));
    EXPECT_TRUE(chart.shots.isEmpty()) << "no target to drop on";

    controller->targetSelected(QStringLiteral("A"));
    const QString shot = dataPath(QStringLiteral("shots/one.tif"));
    controller->dropShot(QUrl::fromLocalFile(shot).toString());
    controller->dropShot(shot);
    controller->dropShot(QUrl::fromLocalFile(shot).toString());
    TargetDescription* target = controller->workingJob()->currentTarget();
    EXPECT_EQ(target->shots, QStringList({QUrl::fromLocalFile(shot).toString()})) << "the same file, three times";
    EXPECT_EQ(chart.shots.size(), 3);
    EXPECT_EQ(chart.shots.last(), QUrl::fromLocalFile(shot).toString());
    EXPECT_EQ(k4_Settings::instance()->getLastImagePath(), dataPath(QStringLiteral("shots")));
    EXPECT_TRUE(value("currentTargetShots").contains(QStringLiteral("<path>file://")));
    EXPECT_TRUE(value("targets").contains(QStringLiteral("current='true'")));

    controller->dropShot(dataPath(QStringLiteral("shots/two.tif")));
    EXPECT_EQ(target->shots.size(), 2);
    EXPECT_EQ(chart.shots.last(), target->shots.first()) << "the chart item loads the target's first shot";

    // Shown again after a click changed a patch's role on a shot of the
    // user's: the shot is reloaded, the chart's picture not added to it.
    target->TargetFullResFilePath = QStringLiteral("Images/A.png");
    const int loads = chart.shots.size();
    controller->dropShot(QStringLiteral("currentImage"));
    EXPECT_EQ(target->shots.size(), 2);
    ASSERT_EQ(chart.shots.size(), loads + 1);
    EXPECT_EQ(chart.shots.last(), target->shots.first());

    // The chart's own picture, once however often the measuring page drops it.
    controller->targetUnselected(QStringLiteral("A"));
    controller->targetSelected(QStringLiteral("B"));
    TargetDescription* b = controller->workingJob()->currentTarget();
    b->TargetFullResFilePath = QStringLiteral("Images/B.png");
    controller->dropShot(QStringLiteral("currentImage"));
    controller->dropShot(QStringLiteral("currentImage"));
    EXPECT_EQ(b->shots, QStringList({b->templatesImagePath()}));
    EXPECT_FALSE(controller->isJobStateLocked());
}

// The program's current folder is its own: the dialogs never start there.
TEST_F(ControllerTargets, FileDialogsStartWhereTheUsersFilesAreElseAtHome)
{
    const auto url = [](const QString& path) { return QUrl::fromLocalFile(path).toString().toStdString(); };
    const std::string home = url(QDir::homePath());
    startNewJob();
    EXPECT_EQ(controller->shotDialogFolder().toStdString(), home) << "no shot yet";

    const QString shots = dataPath(QStringLiteral("shots of the day"));
    ASSERT_TRUE(QDir().mkpath(shots));
    controller->targetSelected(QStringLiteral("A"));
    controller->dropShot(shots + QStringLiteral("/one.tif"));
    EXPECT_EQ(controller->shotDialogFolder().toStdString(), url(shots));
    controller->workingJob()->currentTarget()->TargetFullResFilePath = QStringLiteral("Images/A.png");
    controller->dropShot(QStringLiteral("currentImage"));
    EXPECT_EQ(controller->shotDialogFolder().toStdString(), url(shots)) << "the chart's own picture is no shot";
    ASSERT_TRUE(QDir(shots).removeRecursively());
    EXPECT_EQ(controller->shotDialogFolder().toStdString(), home) << "a folder since removed";

    EXPECT_EQ(controller->referenceDialogFolder(QUrl::fromLocalFile(root.path()).toString()).toStdString(), url(root.path()));
    EXPECT_EQ(controller->referenceDialogFolder(QStringLiteral("file:///")).toStdString(), url(QStringLiteral("/")));
    EXPECT_EQ(controller->referenceDialogFolder(shots).toStdString(), home);

    const QStringList filters = controller->shotNameFilters();
    ASSERT_EQ(filters.size(), 2);
    for (const char* suffix : {"*.tif", "*.tiff", "*.jpg", "*.jpeg", "*.png", "*.bmp", "*.dng", "*.cr2", "*.nef", "*.arw"})
        EXPECT_TRUE(filters.first().contains(QLatin1String(suffix))) << suffix;
    EXPECT_FALSE(filters.first().contains(QLatin1String("*.txt")));
    EXPECT_EQ(filters.last().toStdString(), "All files (*)");
}

TEST_F(ControllerTargets, CaptureOneTiffsAndWhiteFramesComeAsLocalFileUrls)
{
    start();
    const QString path = dataPath(QStringLiteral("white frame.tif"));
    controller->dropWhite(QUrl::fromLocalFile(path).toString());
    controller->dropC1Tif(QUrl::fromLocalFile(path).toString());
    controller->dropWhite(path);
    controller->dropC1Tif(QStringLiteral("https://example.org/x.tif"));
    EXPECT_EQ(chart.whites, QStringList({path}));
    EXPECT_EQ(chart.c1Tifs, QStringList({path}));
}

TEST_F(ControllerTargets, ProfilingShowsTheChosenShotInItsIlluminant)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    writeDefinition(QStringLiteral("B"), QStringLiteral("B"));
    start();
    createJob(QStringLiteral("Dual"), {QStringLiteral("A"), QStringLiteral("B")});
    select(QStringLiteral("Dual"));
    k4_Job* job = controller->currentJob();
    job->targets()[0]->shots = QStringList({QStringLiteral("/s/a1.tif"), QStringLiteral("/s/a2.tif")});
    job->targets()[1]->shots = QStringList({QStringLiteral("/s/b1.tif")});
    job->selectTarget(1);

    controller->selectTarget4Profiling(5);
    EXPECT_EQ(job->currentTargetIndex(), 0) << "back to the first target";
    EXPECT_TRUE(chart.selectedShots.isEmpty());

    controller->selectTarget4Profiling(1);
    EXPECT_EQ(chart.selectedShots, QStringList({"/s/b1.tif|1"}));
    EXPECT_TRUE(value("targets").contains(QStringLiteral("current='true'")));

    controller->expertParamChanged(QStringLiteral("cameraIlluminant"), QStringLiteral("D65 + Std. Illuminant A"), false);
    job->selectTarget(0);
    chart.selectedShots.clear();
    controller->loadShot4Profiling(1);
    controller->loadShot4Profiling(2);
    job->selectTarget(1);
    controller->loadShot4Profiling(0);
    EXPECT_EQ(chart.selectedShots, QStringList({"/s/a2.tif|3", "/s/b1.tif|2"})) << "D65 first, then A";
    EXPECT_FALSE(controller->isJobStateLocked());
}

TEST_F(ControllerTargets, FactsForThePages)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    writeDefinition(QStringLiteral("B"), QStringLiteral("B"));
    writeFile(folders.templates + QStringLiteral("/Illuminants/Studio LED.txt"), "x");
    writeFile(folders.templates + QStringLiteral("/Illuminants/D50.v2.txt"), "x");
    QDir().mkpath(folders.templates + QStringLiteral("/Illuminants/Folder"));
    start();
    EXPECT_EQ(controller->getCustomIlluminants(), QStringLiteral("D50.v2|Studio LED"));
    EXPECT_EQ(controller->targetRows(), QString()) << "no current job";
    EXPECT_FALSE(controller->hasJobWithOneTarget());

    createJob(QStringLiteral("One"), {QStringLiteral("A")});
    createJob(QStringLiteral("Two"), {QStringLiteral("A"), QStringLiteral("B")});
    select(QStringLiteral("One"));
    controller->currentJob()->currentPatchGrid()->setLayout(4, 6, 1.0);
    EXPECT_EQ(controller->targetRows(), QStringLiteral("4"));
    EXPECT_EQ(controller->targetCols(), QStringLiteral("6"));
    EXPECT_TRUE(controller->hasJobWithOneTarget()) << "the saved job writes its patch shape";
    controller->currentJob()->targets().front()->patchShapeMissing = true;
    EXPECT_FALSE(controller->hasJobWithOneTarget()) << "no patch shape read";
    select(QStringLiteral("Two"));
    EXPECT_FALSE(controller->hasJobWithOneTarget());

    EXPECT_TRUE(controller->calculateTarget(QStringLiteral("B")));
    controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
    EXPECT_FALSE(controller->calculateTarget(QStringLiteral("B"))) << "needs a current job";
}

TEST_F(ControllerTargets, DefinitionsFollowTheReferencesOfTheJobShown)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    const QString reference = dataPath(QStringLiteral("refs/A measured.txt"));
    writeFile(reference, "IT8.7/2\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                         "BEGIN_DATA\n1 50 0 0\nEND_DATA\n");
    start();
    createJob(QStringLiteral("J"), {QStringLiteral("A")});
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("J"), QStringLiteral("jobsSlide"), false));
    controller->currentJob()->targets().front()->setReferenceFile(reference);
    EXPECT_TRUE(controller->findTargetDefinition(QStringLiteral("A"))->referenceFile.isEmpty());
    controller->refreshCurrentJob4UI();
    EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("A"))->referenceFile, reference);
    EXPECT_EQ(readFile(folders.targets + QStringLiteral("/A.xml")).count("refs"), 0) << "only in memory";
}

TEST_F(ControllerTargets, CommandLineChartImageIsDroppedOnTheCurrentJob)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    start();
    createJob(QStringLiteral("J"), {QStringLiteral("A")});
    controller->setCommandLine({QStringLiteral("ombrel"), QStringLiteral("-jobName"), QStringLiteral("J"),
                                QStringLiteral("-chartImage"), QStringLiteral("/shots/chart.tif")});
    controller->processCommandLineArgs();
    ASSERT_TRUE(controller->currentJob());
    EXPECT_EQ(controller->currentJob()->currentTarget()->shots, QStringList({"/shots/chart.tif"}));
    EXPECT_EQ(chart.shots, QStringList({"/shots/chart.tif"}));
}

TEST_F(ControllerTargets, CalculatingATargetDrawsItsReferenceData)
{
    writeDefinition(QStringLiteral("A"), QStringLiteral("A"));
    const QString reference = dataPath(QStringLiteral("refs/A.txt"));
    writeFile(reference, "IT8.7/2\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                         "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 50 0 0\n2 70 20 -10\nEND_DATA\n");
    start();
    createJob(QStringLiteral("J"), {QStringLiteral("A")});
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("J"), QStringLiteral("jobsSlide"), false));
    controller->currentJob()->targets().front()->setReferenceFile(reference);
    controller->refreshCurrentJob4UI();

    const QString picture = k4_RenderTarget::renderedTargetPath();
    ASSERT_FALSE(picture.isEmpty());
    QFile::remove(picture);
    EXPECT_TRUE(controller->calculateTarget(QStringLiteral("A")));
    EXPECT_FALSE(QImage(picture).isNull()) << "the pages show the chart drawn from its reference";
}
