// The job's three loading slots driven as the controller drives them: a new
// path while a load runs cancels it and retries until it is gone, results go
// to the chart they were started for, failures keep what was there, the
// Capture One TIFF is judged against the chart shot, and a new chart shot
// decides the profile's kind, film curve and default name.
#include "ProfilingFixtures.h"
#include "ShotFixtures.h"

#include "framework/tSRO_ColorCurve.h"
#include "jobs/k4_JobList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace profiling;

namespace {

// A folder of shots and a stand-in raw converter that answers "<name>.NEF"
// with the picture "<name>.NEF.tif" of the same folder, after `delay`.
class ShotFolder {
public:
    explicit ShotFolder(const char* delay = "0")
        : converter_(QStringLiteral("sleep %1; cp \"%2/$(basename \"${@: -1}\").tif\" \"${@: -1}.tiff\"")
                         .arg(QLatin1String(delay), dir_.path()))
    {
    }

    // A small picture with make, model and size of its own; a raw file name
    // ("x.NEF") gets its converter output.
    QString shot(const QString& name, uint32_t width = 12, uint32_t height = 8, const std::string& make = "Make",
                 const std::string& model = "Model", bool transferCurve = false)
    {
        shots::TiffSpec spec;
        spec.width = width;
        spec.height = height;
        spec.bits = 8;
        spec.make = make;
        spec.model = model;
        if (transferCurve) {
            spec.transferCurve.resize(256);
            for (int i = 0; i < 256; ++i)
                spec.transferCurve[size_t(i)] = uint16_t(i * 257);
        }
        const bool raw = name.endsWith(QLatin1String(".NEF"));
        shots::writeTiff(dir_.filePath(raw ? name + ".tif" : name), spec);
        if (raw)
            shots::writeFile(dir_.filePath(name), "raw " + name.toUtf8());
        return dir_.filePath(name);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QStringList converterCalls() const { return converter_.calls(); }

private:
    QTemporaryDir dir_;
    shots::FakeConverter converter_;
};

struct JobInFolder {
    QTemporaryDir dir;
    std::unique_ptr<k4_Job> job;
    JobInFolder() : job(std::make_unique<k4_Job>(dir.filePath("Film Curves"), dir.filePath("tmp"))) {}
};

bool loadChart(k4_Job& job, const QString& path, QString* missingCurve = nullptr)
{
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    job.setChartImagePath(path);
    if (!waitFor(loaded))
        return false;
    if (missingCurve)
        *missingCurve = loaded.at(0).at(1).toString();
    return loaded.at(0).at(0).toBool();
}

// Lets queued signals arrive and the loaders end.
void settle(k4_Job& job)
{
    QElapsedTimer clock;
    clock.start();
    while ((job.isChartLoading() || job.isWhiteLoading() || job.isC1TifLoading()) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

} // namespace

TEST(JobLoading, TheLastPathSetWhileLoadingIsTheOneLoaded)
{
    ShotFolder shots("0.5");
    const QString first = shots.shot("first.NEF", 10);
    const QString second = shots.shot("second.NEF", 11);
    const QString third = shots.shot("third.NEF", 12);
    JobInFolder j;
    k4_Job& job = *j.job;
    QStringList events;
    QObject::connect(&job, &k4_JobIF::chartImageLoading, [&](bool on) { events << (on ? "loading" : "idle"); });
    QObject::connect(&job, &k4_JobIF::chartImageLoaded,
                     [&](bool ok, QString) { events << (ok ? "loaded" : "failed"); });
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    QSignalSpy unreadable(&job, &k4_JobIF::chartImageUnreadable);

    job.setChartImagePath(first);
    // Once the first conversion is under way:
    QElapsedTimer clock;
    clock.start();
    while (shots.converterCalls().isEmpty() && clock.elapsed() < 10000)
        QTest::qWait(10);
    job.setChartImagePath(second);
    job.setChartImagePath(third);
    ASSERT_TRUE(waitFor(loaded, 2));
    settle(job);

    EXPECT_EQ(events, QStringList({"loading", "failed", "idle", "loading", "loaded", "idle"}));
    EXPECT_EQ(unreadable.count(), 0) << "a load overtaken by another is no unreadable shot";
    EXPECT_TRUE(loaded.at(1).at(0).toBool());
    EXPECT_EQ(job.chartImagePath(-1), third);
    EXPECT_EQ(job.imageSize(), QSize(12, 8));
    // The cancelled conversion was stopped; the path passed over never started one.
    const QStringList calls = shots.converterCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].endsWith("/first.NEF"));
    EXPECT_TRUE(calls[1].endsWith("/third.NEF"));
}

// A receiver that sets the next shot as soon as one arrives (the controller
// walking a job's charts) starts the next load.
TEST(JobLoading, ANewPathFromTheLoadedSignalStartsTheNextLoad)
{
    ShotFolder shots;
    const QString first = shots.shot("first.tif", 10);
    const QString second = shots.shot("second.tif", 14);
    JobInFolder j;
    k4_Job& job = *j.job;
    QObject::connect(&job, &k4_JobIF::chartImageLoaded, &job, [&](bool ok, QString) {
        if (ok && job.chartImagePath(-1) == first)
            job.setChartImagePath(second);
    });
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    job.setChartImagePath(first);
    ASSERT_TRUE(waitFor(loaded, 2));
    settle(job);
    EXPECT_TRUE(loaded.at(1).at(0).toBool());
    EXPECT_EQ(job.imageSize(), QSize(14, 8));
}

TEST(JobLoading, ResultsGoToTheChartTheyWereStartedFor)
{
    ShotFolder shots("0.3");
    const QString shot = shots.shot("zero.NEF", 10);
    JobInFolder j;
    k4_Job& job = *j.job;
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    job.setChartImagePath(shot);
    job.selectTarget(1); // the user moves on while the shot loads
    ASSERT_TRUE(waitFor(loaded));
    settle(job);
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_EQ(job.imageSize(), QSize(0, 0));
    job.selectTarget(0);
    EXPECT_EQ(job.imageSize(), QSize(10, 8));
}

TEST(JobLoading, AFailedLoadKeepsWhatWasThere)
{
    ShotFolder shots;
    const QString chart = shots.shot("chart.tif", 10);
    const QString white = shots.shot("white.tif", 10, 8);
    ASSERT_TRUE(shots::writeFile(shots.path("broken.tif"), "II*\0 not a TIFF at all"));
    JobInFolder j;
    k4_Job& job = *j.job;
    ASSERT_TRUE(loadChart(job, chart));

    QSignalSpy whiteLoaded(&job, &k4_JobIF::chartWhiteLoaded);
    job.setWhiteImagePath(white);
    ASSERT_TRUE(waitFor(whiteLoaded));
    EXPECT_TRUE(whiteLoaded.at(0).at(0).toBool());
    settle(job);
    const QImage whiteBefore = job.whitePixmap().toImage();
    ASSERT_FALSE(whiteBefore.isNull());

    job.setWhiteImagePath(shots.path("broken.tif"));
    ASSERT_TRUE(waitFor(whiteLoaded, 2));
    settle(job);
    EXPECT_FALSE(whiteLoaded.at(1).at(0).toBool());
    EXPECT_EQ(job.whitePixmap().toImage(), whiteBefore);
    EXPECT_EQ(job.whiteRawImage()->width(), 10u);

    // A chart shot that does not load is reported and leaves the chart without a shot.
    QSignalSpy unreadable(&job, &k4_JobIF::chartImageUnreadable);
    EXPECT_FALSE(loadChart(job, shots.path("missing.tif")));
    settle(job);
    ASSERT_EQ(unreadable.count(), 1);
    EXPECT_EQ(unreadable.at(0).at(0).toString(), shots.path("missing.tif"));
    EXPECT_EQ(job.chartImagePath(-1), shots.path("missing.tif"));
    EXPECT_EQ(job.chartRawImage()->type(), 0);
}

TEST(JobLoading, SelectingAChartGrowsEveryList)
{
    JobInFolder j;
    k4_Job& job = *j.job;
    job.selectTarget(3);
    EXPECT_EQ(job.currentTargetIndex(), 3);
    EXPECT_EQ(job.chartImagePaths().size(), 4);
    EXPECT_EQ(job.chartImageFileNames().size(), 4);
    EXPECT_EQ(job.exifInfos().size(), 4);
    EXPECT_NE(job.currentTargetData(), job.targetData());
    EXPECT_EQ(job.currentTargetData(), job.lastTargetData());
    EXPECT_NE(job.currentPatchGrid(), nullptr);
    EXPECT_EQ(job.whiteImagePath(), QString());
    job.selectTarget(1);
    EXPECT_EQ(job.chartImagePaths().size(), 4);
}

TEST(JobLoading, CaptureOneTiffIsTakenOnlyFromTheSameCameraAndFrame)
{
    ShotFolder shots;
    JobInFolder j;
    k4_Job& job = *j.job;
    ASSERT_TRUE(loadChart(job, shots.shot("chart.tif", 300, 201, "Phase One", "IQ180")));
    settle(job);

    struct Case {
        const char* name;
        QString path;
        int expected;
    } cases[] = {
        {"another camera", shots.shot("other.tif", 300, 200, "Phase One", "IQ280", true), k4_Job::kC1TifOtherCamera},
        {"no transfer function", shots.shot("plain.tif", 300, 200, "Phase One", "IQ180"),
         k4_Job::kC1TifNoTransferFunction},
        {"another frame (2.5 % off)", shots.shot("wide.tif", 300, 206, "Phase One", "IQ180", true),
         k4_Job::kC1TifOtherAspect},
        {"does not load", shots.path("missing.tif"), k4_Job::kC1TifLoadFailed},
        {"the same frame within 0.5 %", shots.shot("good.tif", 300, 200, "PHASE ONE", "iq180", true),
         k4_Job::kC1TifTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy result(&job, &k4_JobIF::chartC1TifLoaded);
        job.setC1TifPath(c.path);
        ASSERT_TRUE(waitFor(result));
        settle(job);
        EXPECT_EQ(result.at(0).at(0).toInt(), c.expected);
        EXPECT_EQ(job.c1TifRawImage()->type() != 0, c.expected == k4_Job::kC1TifTaken);
    }
}

TEST(JobLoading, ANewChartShotDecidesKindFilmCurveAndDefaultName)
{
    ShotFolder shots;
    struct Case {
        const char* name;
        QString shot;
        bool c1;
        QString jobName;
        bool curveFile;
        const char* camera;
        const char* profileName;
        const char* prefix;
        const char* extension;
        const char* missingCurve;
    } cases[] = {
        {"raw shots without curve make a DCP", shots.shot("nikon.NEF", 18, 12, "NIKON CORPORATION", "NIKON D850"),
         false, "Studio", false, "Nikon D850", "Nikon D850 Studio", "", "dcp", ""},
        {"without a job name the chart names it", shots.shot("nikon2.NEF", 18, 12, "NIKON CORPORATION", "NIKON D850"),
         false, "", false, "Nikon D850", "Nikon D850 ColorChecker", "", "dcp", ""},
        {"shots with a curve are named without blanks",
         shots.shot("curve.tif", 18, 12, "Phase One", "IQ180", true), false, "Studio", false, "Phase One IQ180",
         "PhaseOneIQ180-Studio", "PhaseOneIQ180-", "icc", ""},
        {"Capture One profiles of raw shots look for the film curve",
         shots.shot("iq.NEF", 18, 12, "Phase One", "IQ180"), true, "Studio", false, "Phase One IQ180",
         "PhaseOneIQ180-Studio", "PhaseOneIQ180-", "icc", "PhaseOneIQ180"},
        {"and find it whatever the case of its name", shots.shot("iq2.NEF", 18, 12, "Phase One", "IQ180"), true,
         "Studio", true, "Phase One IQ180", "PhaseOneIQ180-Studio", "PhaseOneIQ180-", "icc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobInFolder j;
        k4_Job& job = *j.job;
        job.setName(c.jobName);
        job.setC1InsteadOfDCP(c.c1);
        job.targets().push_back(colorCheckerDescription(QStringLiteral("ColorChecker  ")));
        if (c.curveFile) {
            tSRO_ColorCurve curve;
            curve.setCurveType(QStringLiteral("n"));
            curve.setPoint(0.0, 0.0, 0);
            curve.setPoint(0.25, 0.5, 0);
            curve.setPoint(1.0, 1.0, 0);
            ASSERT_TRUE(QDir().mkpath(job.filmCurveFolder()));
            ASSERT_TRUE(curve.save(job.filmCurveFolder() + "/phaseoneIQ180.XML"));
        }
        QString missing;
        ASSERT_TRUE(loadChart(job, c.shot, &missing));
        settle(job);
        EXPECT_EQ(job.cameraName(), QString::fromUtf8(c.camera));
        EXPECT_EQ(job.uniqueCameraModel(), QString::fromUtf8(c.camera));
        EXPECT_EQ(job.profileName(), QString::fromUtf8(c.profileName));
        EXPECT_EQ(job.profileNamePrefix(), QString::fromUtf8(c.prefix));
        EXPECT_EQ(job.profileExtension(), QString::fromUtf8(c.extension));
        EXPECT_EQ(missing, QString::fromUtf8(c.missingCurve));
        EXPECT_EQ(job.filmCurveLut() != nullptr, c.curveFile);
        if (c.curveFile) {
            // The curve read is the file's inverse: 0.5 goes back to 0.25.
            EXPECT_NEAR(job.filmCurveLut()->getValue(0.5), 0.25, 0.05);
        }
        // The film curve's spline falls back on the default curve for Capture One.
        EXPECT_EQ(job.filmCurveSpline() != nullptr, c.c1);

        // A name the user gave is kept on the next shot.
        job.setProfileName(QStringLiteral("Mine"));
        ASSERT_TRUE(loadChart(job, c.shot));
        settle(job);
        EXPECT_EQ(job.profileName(), QStringLiteral("Mine"));
    }
}

TEST(JobLoading, AJobGoneWhileLoadingStopsItsLoaders)
{
    ShotFolder shots("20");
    QElapsedTimer clock;
    clock.start();
    {
        JobInFolder j;
        j.job->setChartImagePath(shots.shot("slow.NEF"));
        j.job->setWhiteImagePath(shots.shot("slow-white.NEF"));
        QTest::qWait(100);
    }
    EXPECT_LT(clock.elapsed(), 15000) << "the loaders stop long before their converter's 20 s";
    QCoreApplication::processEvents();
}

TEST(JobLoading, TheJobListMakesAJobForOneShot)
{
    ShotFolder shots;
    QTemporaryDir dir;
    const QString chart = shots.shot("chart.tif", 10);
    const QString white = shots.shot("white.tif", 10);
    std::unique_ptr<k4_JobListIF> list(k4_JobListIF::create(dir.filePath("Jobs"), dir.filePath("Film"), dir.filePath("tmp")));
    k4_Job* job = list->addJob(QStringLiteral("Given name"), chart, white);
    ASSERT_EQ(list->count(), 1);
    QSignalSpy chartLoaded(job, &k4_JobIF::chartImageLoaded);
    QSignalSpy whiteLoaded(job, &k4_JobIF::chartWhiteLoaded);
    ASSERT_TRUE(waitFor(chartLoaded));
    ASSERT_TRUE(waitFor(whiteLoaded));
    settle(*job);
    EXPECT_TRUE(chartLoaded.at(0).at(0).toBool());
    EXPECT_TRUE(whiteLoaded.at(0).at(0).toBool());
    EXPECT_EQ(job->chartImagePath(-1), chart);
    EXPECT_EQ(job->whiteImagePath(), white);
    EXPECT_EQ(job->profileName(), QStringLiteral("Given name"));
}
