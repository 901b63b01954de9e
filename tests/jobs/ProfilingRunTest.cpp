// A job from a loaded shot to a written profile: the chart shot loaded by
// the job, the grid placed on the chart's corners and sampled, the run
// started by the job and carried out by the real engine on the profiling
// thread, reported by the manager's signals. Engine runs take about a second
// each, so each run here checks several things.
#include "ProfilingFixtures.h"
#include "ShotFixtures.h"

#include "app/Config.h"
#include "app/k4_Settings.h"
#include "charts/PatchIF.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "framework/tSRO_ProfileFolders.h"
#include "jobs/ProfilingEvents.h"
#include "jobs/k4_ProfilingThreadMgr.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <functional>

using namespace profiling;

namespace {

ProfileSettings photographySettings()
{
    ProfileSettings settings{};
    settings.profileType = kProfilePhotography;
    return settings;
}

struct LoadedJob {
    QTemporaryDir dir;
    RenderedChart chart;
    std::unique_ptr<k4_Job> job;
};

// A job named "Studio" with `charts` ColorCheckers, each shot loaded from
// `shotName` (the rendered TIFF under that name), its grid placed and sampled.
std::unique_ptr<LoadedJob> loadedJob(const QString& shotName = QStringLiteral("chart.tif"), int charts = 1)
{
    setUpProgramFolders();
    auto loaded = std::make_unique<LoadedJob>();
    const QString tiff = loaded->dir.filePath(QStringLiteral("rendered.tif"));
    if (!renderColorChecker(tiff, loaded->chart))
        return nullptr;
    loaded->job = std::make_unique<k4_Job>(loaded->dir.filePath("Film Curves"), loaded->dir.filePath("tmp"));
    k4_Job& job = *loaded->job;
    job.setName(QStringLiteral("Studio"));
    for (int i = 0; i < charts; ++i) {
        job.targets().push_back(colorCheckerDescription(QStringLiteral("ColorChecker %1").arg(i + 1)));
        job.selectTarget(i);
        if (!job.prepareCurrentTarget())
            return nullptr;
        const QString shot = loaded->dir.filePath(QString::number(i) + shotName);
        if (!QFile::copy(tiff, shot))
            return nullptr;
        QSignalSpy loadedSpy(&job, &k4_JobIF::chartImageLoaded);
        job.setChartImagePath(shot);
        if (!waitFor(loadedSpy) || !loadedSpy.at(0).at(0).toBool())
            return nullptr;
        placeAndSample(job, loaded->chart);
    }
    job.selectTarget(0);
    return loaded;
}

struct RunResult {
    QStringList events; // "progress", then "done", "error" or "aborted"
    std::vector<double> progress;
    QString path;
    int error = 0;
};

// Follows the manager's signals until the run ends; `onFirstProgress` runs
// when the first progress signal arrives.
class RunFollower {
public:
    explicit RunFollower(std::function<void()> onFirstProgress = nullptr)
    {
        k4_ProfilingThreadMgrIF* manager = k4_ProfilingThreadMgrIF::instance();
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationProgress, &receiver_,
                         [this, onFirstProgress](double v) {
                             result.events << QStringLiteral("progress");
                             result.progress.push_back(v);
                             if (onFirstProgress && result.progress.size() == 1)
                                 onFirstProgress();
                         });
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationDone, &receiver_, [this](QString p) {
            result.events << QStringLiteral("done");
            result.path = p;
            loop_.quit();
        });
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationError, &receiver_, [this](int code) {
            result.events << QStringLiteral("error");
            result.error = code;
            loop_.quit();
        });
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationAborted, &receiver_, [this] {
            result.events << QStringLiteral("aborted");
            loop_.quit();
        });
    }

    const RunResult& waitForEnd()
    {
        QTimer::singleShot(120000, &loop_, &QEventLoop::quit);
        loop_.exec();
        return result;
    }

    RunResult result;

private:
    QObject receiver_;
    QEventLoop loop_;
};

int startRun(k4_Job& job, QString& fileName, const ProfileSettings& settings = photographySettings())
{
    return job.startProfiling(fileName, false, 2, 1, QString(), settings, false, nullptr, nullptr, 1.0, 0.0, 0);
}

// Progress as the user sees it: within 0..100 %, never going back, all of
// it before the end.
testing::AssertionResult progressInOrder(const RunResult& run)
{
    if (run.progress.empty())
        return testing::AssertionFailure() << "no progress";
    for (size_t i = 0; i < run.progress.size(); ++i) {
        if (run.progress[i] < 0.0 || run.progress[i] > 1.0)
            return testing::AssertionFailure() << "progress " << run.progress[i] << " at " << i;
        if (i > 0 && run.progress[i] < run.progress[i - 1])
            return testing::AssertionFailure() << "progress back from " << run.progress[i - 1] << " to "
                                               << run.progress[i] << " at " << i;
    }
    if (run.events.indexOf(QRegularExpression("done|error|aborted")) != run.events.size() - 1)
        return testing::AssertionFailure() << run.events.join(' ').toStdString();
    return testing::AssertionSuccess();
}

using testsupport::exiftoolAccepts;

bool skipWithoutReference()
{
    return !QFile::exists(kColorCheckerReference);
}

} // namespace

TEST(ProfilingRun, IccProfileFromARenderedShotFitsAndOpensInLcms)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    k4_Settings::instance()->setICCVersion(0);
    auto loaded = loadedJob();
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    EXPECT_EQ(job.profileName(), QStringLiteral("Test Camera Studio"));
    EXPECT_EQ(job.profileExtension(), QStringLiteral("icc"));
    EXPECT_EQ(job.profileFolder(), tSRO_profileFolder(tSRO_profileKindCamera));

    RunFollower follower;
    QString fileName;
    ASSERT_EQ(startRun(job, fileName), k4_Job::kProfilingStarted);
    const RunResult& run = follower.waitForEnd();
    ASSERT_EQ(run.events.last(), QStringLiteral("done")) << run.error;
    EXPECT_TRUE(progressInOrder(run));
    EXPECT_EQ(fileName, QStringLiteral("Test Camera Studio.icc"));
    EXPECT_EQ(run.path, job.profileFolder() + fileName);

    const FitStatistics stats = k4_ProfilingThreadMgr::instance()->lastFitStatistics();
    EXPECT_GT(stats.meanDeltaE, 0.0f);
    EXPECT_LT(stats.meanDeltaE, 1.5f);
    cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(run.path).constData(), "r");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigRgbData);
    EXPECT_EQ(cmsGetPCS(profile), cmsSigLabData);
    EXPECT_LT(cmsGetProfileVersion(profile), 4.0); // the ICC version setting
    EXPECT_TRUE(cmsIsTag(profile, cmsSigCopyrightTag));
    cmsCloseProfile(profile);

    // The run's data files go once the profile is there.
    const ProfilingJob* queued = k4_ProfilingThreadMgr::instance()->thread().job(0);
    ASSERT_NE(queued, nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(queued->devicePath)));
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(queued->measurementPath)));
    // The job text kept in the profile has no chart thumbnails.
    EXPECT_TRUE(queued->jobText.contains("<Job>"));
    EXPECT_FALSE(queued->jobText.contains("<targetimage>"));
    EXPECT_EQ(queued->cameraModel, QByteArray("Test Camera"));
    // The grid placement went with the shot.
    EXPECT_TRUE(QFile::exists(Config::instance()->getRstFilePath(job.chartImagePath(-1))));
}

// The run's two data files of the current chart as the run writes them,
// "run.cie" and "run.pix" in `dir`; false when they were not written.
static bool writeRunFiles(k4_Job& job, const QTemporaryDir& dir, int32_t& badValues)
{
    int64_t counter = 0, referenceOffset = 0, deviceOffset = 0;
    badValues = 0;
    return job.currentTargetData()->writeMeasurementFiles(dir.filePath(QStringLiteral("run.cie")),
                                                          dir.filePath(QStringLiteral("run.pix")), true, true, counter,
                                                          referenceOffset, deviceOffset, 0, 1, QString(), badValues,
                                                          false, nullptr, nullptr, 1.0, 0.0, true) == 1;
}

// The ColorChecker's reference as spot measuring rewrites it after an
// Alt-click on the patch `ignored`: a CONTROL column, that sample "I", every
// value kept. The chart itself does not ignore the patch.
static QString referenceIgnoring(int ignored)
{
    QFile file(QString::fromLatin1(kColorCheckerReference));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    bool data = false;
    int sample = 0;
    for (QString& line : lines) {
        if (line.startsWith(QLatin1String("NUMBER_OF_FIELDS")))
            line = QStringLiteral("NUMBER_OF_FIELDS 5");
        else if (line.startsWith(QLatin1String("SAMPLE_ID")))
            line += QStringLiteral(" CONTROL");
        else if (line.startsWith(QLatin1String("END_DATA")) && !line.startsWith(QLatin1String("END_DATA_")))
            data = false;
        else if (data && !line.trimmed().isEmpty())
            line += sample++ == ignored ? QStringLiteral(" I") : QStringLiteral(" N");
        else if (line.startsWith(QLatin1String("BEGIN_DATA")) && !line.startsWith(QLatin1String("BEGIN_DATA_")))
            data = true;
    }
    return lines.join(QLatin1Char('\n'));
}

// An ignored patch (A4) is left out of the fit and nothing more: every other
// patch keeps its own reference values in the chart's model and in the run's
// files, and the profile fits as well as without it.
TEST(ProfilingRun, AnIgnoredPatchIsLeftOutOfTheFitAndNothingMore)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    auto loaded = loadedJob();
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    job.currentTarget()->ReferenceData = referenceIgnoring(3);
    ASSERT_TRUE(job.prepareCurrentTarget());
    placeAndSample(job, loaded->chart);
    Target* model = job.currentTargetData();
    EXPECT_EQ(model->patch(3)->type(), int(patchIgnored));
    const struct {
        int patch;
        double L, a, b;
    } kept[] = {{2, 49.93, -4.88, -21.93}, {4, 55.11, 8.84, -25.40}, {5, 70.72, -33.40, -0.20},
                {23, 20.46, -0.08, -0.97}};
    for (const auto& k : kept) {
        EXPECT_NEAR(model->patch(k.patch)->referenceLab(0), k.L, 0.01) << "patch " << k.patch;
        EXPECT_NEAR(model->patch(k.patch)->referenceLab(1), k.a, 0.01) << "patch " << k.patch;
        EXPECT_NEAR(model->patch(k.patch)->referenceLab(2), k.b, 0.01) << "patch " << k.patch;
    }

    // The run's data files as the run writes them: the device values carry
    // the CONTROL codes the engine leaves patches out by.
    QTemporaryDir files;
    const QString referencePath = files.filePath(QStringLiteral("run.cie"));
    const QString devicePath = files.filePath(QStringLiteral("run.pix"));
    int32_t badValues = 0;
    ASSERT_TRUE(writeRunFiles(job, files, badValues));
    MeasurementSet reference, device;
    initMeasurementSet(&reference);
    initMeasurementSet(&device);
    ASSERT_EQ(readMeasurementFile(QFile::encodeName(referencePath).constData(), &reference), 0);
    ASSERT_EQ(readMeasurementFile(QFile::encodeName(devicePath).constData(), &device), 0);
    ASSERT_EQ(reference.sampleCount, 24);
    ASSERT_EQ(device.sampleCount, 24);
    EXPECT_STREQ(device.samples[3].control, "I");
    for (const auto& k : kept) {
        EXPECT_STRNE(device.samples[k.patch].control, "I") << "sample " << k.patch;
        EXPECT_NEAR(reference.samples[k.patch].Lab[0], k.L, 0.02) << "sample " << k.patch;
        EXPECT_NEAR(reference.samples[k.patch].Lab[2], k.b, 0.02) << "sample " << k.patch;
    }
    freeMeasurementSet(&reference);
    freeMeasurementSet(&device);

    RunFollower follower;
    QString fileName;
    ASSERT_EQ(startRun(job, fileName), k4_Job::kProfilingStarted);
    const RunResult& run = follower.waitForEnd();
    ASSERT_EQ(run.events.last(), QStringLiteral("done")) << run.error;
    EXPECT_LT(k4_ProfilingThreadMgr::instance()->lastFitStatistics().meanDeltaE, 1.5f);
}

// The references that showed the check and the load reading different
// rows, on the ColorChecker whose D6 the chart ignores. Before, the first
// passed the check and gave A1 L* NaN (written 0 / 0 / 0, no bad value
// counted), A2 A03's colour and every later patch the sample after its own;
// the others passed too. Now the "I" rows ignore A1 and A2 and every other
// patch has its own colour, in the model and in the run's files; a
// reference of nothing but "I" rows holds no samples.
TEST(ProfilingRun, FoundReferencesOfIgnoredRowsPairEveryPatchWithItsOwnRowOrAreRefused)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    const auto found = [](const char* name) {
        QFile file(QStringLiteral(OMBREL_SHARED_DATA_DIR "/found-inputs/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    const QString twoIgnored = found("reference-23-rows-ignored-A01-A02-nan.cie");
    if (twoIgnored.isEmpty()) {
        if (testsupport::checkersRequired())
            FAIL() << "../shared/data/found-inputs missing";
        GTEST_SKIP() << "../shared/data/found-inputs missing";
    }
    const QString chooseAnother = QStringLiteral(" Please choose another reference for the chart \"ColorChecker 1\".");
    const struct {
        const char* file;
        QString refusal;
    } refused[] = {
        {"reference-only-ignored-rows.cie", QStringLiteral("The reference \"ColorChecker.cie\" holds no samples.")},
        {"reference-two-ignored-rows-nan.cie", QStringLiteral("The reference \"ColorChecker.cie\" holds no samples.")},
        {"reference-two-ignored-rows-L300.cie",
         QStringLiteral("The reference \"ColorChecker.cie\" holds 3 samples for the 24 patches of the chart "
                        "\"ColorChecker 1\": 20 patches have none, the first \"A04\".")},
    };
    auto loaded = loadedJob();
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    job.currentTarget()->setSampleControl(QStringLiteral("D06"), QStringLiteral("I"));
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        job.currentTarget()->ReferenceData = found(r.file);
        EXPECT_FALSE(job.prepareCurrentTarget());
        EXPECT_EQ(job.referenceRefusal().toStdString(), (r.refusal + chooseAnother).toStdString());
    }

    job.currentTarget()->ReferenceData = twoIgnored;
    ASSERT_TRUE(job.prepareCurrentTarget()) << job.referenceRefusal().toStdString();
    placeAndSample(job, loaded->chart);
    const Target* model = job.currentTargetData();
    Target own;
    ASSERT_EQ(own.loadDefFromISO12642(colorCheckerDefinition()), Target::loadOk);
    ASSERT_EQ(own.loadReferenceFromISO12642(referenceIgnoring(-1), Target::referenceLoad), Target::loadOk);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const bool ignored = i < 2 || i == 23;
        EXPECT_EQ(model->patch(i)->type() == patchIgnored, ignored);
        for (int k = 0; k < 3 && !ignored; ++k)
            EXPECT_EQ(model->patch(i)->referenceLab(k), own.patch(i)->referenceLab(k));
    }
    QTemporaryDir files;
    const QString referencePath = files.filePath(QStringLiteral("run.cie"));
    const QString devicePath = files.filePath(QStringLiteral("run.pix"));
    int32_t badValues = 0;
    ASSERT_TRUE(writeRunFiles(job, files, badValues));
    EXPECT_EQ(badValues, 0);
    MeasurementSet reference, device;
    initMeasurementSet(&reference);
    initMeasurementSet(&device);
    ASSERT_EQ(readMeasurementFile(QFile::encodeName(referencePath).constData(), &reference), 0);
    ASSERT_EQ(readMeasurementFile(QFile::encodeName(devicePath).constData(), &device), 0);
    ASSERT_EQ(device.sampleCount, 24);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const bool ignored = i < 2 || i == 23;
        EXPECT_EQ(QLatin1String(device.samples[i].control) == QLatin1String("I"), ignored);
        if (!ignored) {
            EXPECT_NEAR(reference.samples[i].Lab[0], own.patch(i)->referenceLab(0), 0.02);
        }
    }
    freeMeasurementSet(&reference);
    freeMeasurementSet(&device);
}

// The ColorChecker's reference with its 24 data lines in `order` (line k
// is the file's line order[k]), each keeping its own SAMPLE_ID.
static QString referenceInOrder(const std::vector<int>& order)
{
    QFile file(QString::fromLatin1(kColorCheckerReference));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
    const int first = int(lines.indexOf(QStringLiteral("BEGIN_DATA"))) + 1;
    const QStringList rows = lines.mid(first, 24);
    for (int k = 0; k < 24; ++k)
        lines[first + k] = rows[order[size_t(k)]];
    return lines.join(QLatin1Char('\n'));
}

// A reference listed column by column (as an instrument reads the chart
// strip by strip), backwards or shuffled makes what the one in chart order
// makes: every patch's reference colour, the run's data files to the byte,
// the fit, and a profile that maps every colour alike. Before, A02 took
// B01's colour, A04 D01's white, and quality control went red on every
// patch.
TEST(ProfilingRun, AReferenceInAnyOrderMakesTheProfileOfTheOneInChartOrder)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    k4_Settings::instance()->setICCVersion(0);
    std::vector<int> chartOrder(24), columns, backwards(24);
    for (int i = 0; i < 24; ++i) {
        chartOrder[size_t(i)] = i;
        backwards[size_t(i)] = 23 - i;
    }
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r)
            columns.push_back(r * 6 + c);
    const std::vector<int> shuffled = {17, 3, 22, 0, 9, 14, 6, 21, 1, 11, 19, 4, 23, 8, 15, 2, 12, 20, 7, 16, 5, 10, 18, 13};
    const struct {
        const char* name;
        std::vector<int> order;
    } cases[] = {{"in chart order", chartOrder}, {"column by column", columns}, {"backwards", backwards},
                 {"shuffled", shuffled}};

    struct Made {
        std::vector<double> lab;
        QByteArray referenceFile, deviceFile;
        FitStatistics fit{};
        std::vector<double> mapped; // Lab of a grid of device colours through the profile
    };
    std::vector<Made> made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto loaded = loadedJob();
        ASSERT_TRUE(loaded);
        k4_Job& job = *loaded->job;
        job.currentTarget()->ReferenceData = referenceInOrder(c.order);
        ASSERT_TRUE(job.prepareCurrentTarget()) << job.referenceRefusal().toStdString();
        placeAndSample(job, loaded->chart);
        Made m;
        const Target* model = job.currentTargetData();
        for (int i = 0; i < model->patchCount(); ++i)
            for (int k = 0; k < 3; ++k)
                m.lab.push_back(model->patch(i)->referenceLab(k));

        QTemporaryDir files;
        int32_t badValues = 0;
        ASSERT_TRUE(writeRunFiles(job, files, badValues));
        EXPECT_EQ(badValues, 0);
        m.referenceFile = shots::readFile(files.filePath(QStringLiteral("run.cie")));
        m.deviceFile = shots::readFile(files.filePath(QStringLiteral("run.pix")));

        RunFollower follower;
        QString fileName;
        ASSERT_EQ(startRun(job, fileName), k4_Job::kProfilingStarted);
        const RunResult& run = follower.waitForEnd();
        ASSERT_EQ(run.events.last(), QStringLiteral("done")) << run.error;
        m.fit = k4_ProfilingThreadMgr::instance()->lastFitStatistics();
        cmsHPROFILE profile = cmsOpenProfileFromFile(QFile::encodeName(run.path).constData(), "r");
        ASSERT_NE(profile, nullptr);
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM toLab = cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        ASSERT_NE(toLab, nullptr);
        for (double r = 0; r <= 1; r += 0.25)
            for (double g = 0; g <= 1; g += 0.25)
                for (double b = 0; b <= 1; b += 0.25) {
                    const double rgb[3] = {r, g, b};
                    cmsCIELab out;
                    cmsDoTransform(toLab, rgb, &out, 1);
                    m.mapped.insert(m.mapped.end(), {out.L, out.a, out.b});
                }
        cmsDeleteTransform(toLab);
        cmsCloseProfile(lab);
        cmsCloseProfile(profile);
        made.push_back(std::move(m));
    }
    ASSERT_EQ(made.size(), std::size(cases));
    EXPECT_NEAR(made[0].lab[3], 65.71, 0.01) << "A02's own L*";
    for (size_t i = 1; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(made[i].lab, made[0].lab);
        EXPECT_EQ(made[i].referenceFile, made[0].referenceFile);
        EXPECT_EQ(made[i].deviceFile, made[0].deviceFile);
        EXPECT_EQ(made[i].fit.meanDeltaE, made[0].fit.meanDeltaE);
        EXPECT_EQ(made[i].fit.maxDeltaE, made[0].fit.maxDeltaE);
        EXPECT_EQ(made[i].mapped, made[0].mapped);
    }
    EXPECT_LT(made[0].fit.meanDeltaE, 1.5f);
}

// A raw shot of a job that is not for Capture One makes a DCP, written into
// the raw software's camera-profile folder.
TEST(ProfilingRun, DcpFromARawShotIsReadByExiftoolWithoutWarning)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir converted;
    RenderedChart chart;
    const QString tiff = converted.filePath(QStringLiteral("converted.tif"));
    ASSERT_TRUE(renderColorChecker(tiff, chart, true));
    // The converter's output of the "raw" shot is the rendered chart.
    shots::FakeConverter converter(QStringLiteral("cp '%1' \"${@: -1}.tiff\"").arg(tiff));
    auto loaded = loadedJob(QStringLiteral("chart.NEF"));
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    ASSERT_TRUE(job.allShotsRaw());
    EXPECT_TRUE(job.isDcp());
    EXPECT_EQ(job.profileExtension(), QStringLiteral("dcp"));
    EXPECT_EQ(job.profileFolder(), tSRO_dcpProfileFolder());

    RunFollower follower;
    QString fileName;
    ASSERT_EQ(startRun(job, fileName), k4_Job::kProfilingStarted);
    const RunResult& run = follower.waitForEnd();
    ASSERT_EQ(run.events.last(), QStringLiteral("done")) << run.error;
    EXPECT_TRUE(progressInOrder(run));
    EXPECT_EQ(fileName, QStringLiteral("Test Camera Studio.dcp"));
    EXPECT_EQ(run.path, tSRO_dcpProfileFolder() + fileName);
    EXPECT_LT(k4_ProfilingThreadMgr::instance()->lastFitStatistics().meanDeltaE, 1.5f);
    EXPECT_TRUE(exiftoolAccepts(exiftool, run.path));
    const auto model = testsupport::runTool(exiftool, {"-s3", "-UniqueCameraModel", run.path});
    EXPECT_EQ(model.out.trimmed(), QStringLiteral("Test Camera"));
}

// One run of a two-chart job: its chart table, the refusals while it runs,
// and an abort half-way that leaves no profile behind.
TEST(ProfilingRun, BusyRefusalAndAbortMidRunLeaveNoProfile)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    auto loaded = loadedJob(QStringLiteral("chart.tif"), 2);
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    job.setProfileName(QStringLiteral("Aborted run"));
    k4_ProfilingThreadMgr* manager = k4_ProfilingThreadMgr::instance();
    const QString folder = job.profileFolder();
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    QString secondName;
    int secondStart = -1;
    bool setJobRefused = false;
    RunFollower follower([&] {
        // A second run while this one goes on is refused, and so is any
        // change to the queued jobs.
        secondStart = startRun(job, secondName);
        setJobRefused = !manager->setJobCount(1) && !manager->setJob(0, *manager->thread().job(0));
        manager->abort();
    });
    QString fileName;
    ASSERT_EQ(startRun(job, fileName), k4_Job::kProfilingStarted);
    EXPECT_TRUE(manager->isRunning());

    // The chart table: both charts, the second starting after the first's 24 patches.
    const ProfilingJob* queued = manager->thread().job(0);
    ASSERT_NE(queued, nullptr);
    ASSERT_TRUE(queued->targets);
    EXPECT_EQ(queued->targets->count, 2);
    EXPECT_EQ(queued->targets->firstPatch[0], 0);
    EXPECT_EQ(queued->targets->firstPatch[1], 24);
    EXPECT_STREQ(queued->targets->texts1[1], "Test vendor");
    EXPECT_STREQ(queued->targets->texts2[1], "ColorChecker 2");
    EXPECT_EQ(queued->targets->descriptions[2][0], 4);
    EXPECT_EQ(queued->targets->descriptions[3][0], 6);
    const QString devicePath = QString::fromUtf8(queued->devicePath);
    EXPECT_TRUE(devicePath.startsWith(Config::instance()->getTmpPath() + "/Aborted run-"));

    const RunResult& run = follower.waitForEnd();
    EXPECT_EQ(secondStart, k4_Job::kProfilingBusy);
    EXPECT_TRUE(setJobRefused);
    EXPECT_EQ(run.events.last(), QStringLiteral("aborted"));
    EXPECT_TRUE(progressInOrder(run));
    EXPECT_FALSE(manager->isRunning());
    EXPECT_FALSE(QFile::exists(folder + fileName));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(job.currentTargetIndex(), 0);
}

// The engine's failure reaches the GUI as the engine's code, and the run's
// files stay for a look.
TEST(ProfilingRun, EngineFailureIsReportedAsTheEnginesError)
{
    setUpProgramFolders();
    QTemporaryDir dir;
    ASSERT_TRUE(shots::writeFile(dir.filePath("run.pix"), "not a measurement file\n"));
    ProfilingJob job;
    job.devicePath = QFile::encodeName(dir.filePath("run.pix"));
    job.measurementPath = QFile::encodeName(dir.filePath("missing.cie"));
    job.profilePath = QFile::encodeName(dir.filePath("never.icc"));
    k4_ProfilingThreadMgr* manager = k4_ProfilingThreadMgr::instance();
    ASSERT_TRUE(manager->setJobCount(1));
    ASSERT_TRUE(manager->setJob(0, job));
    RunFollower follower;
    ASSERT_TRUE(manager->start());
    const RunResult& run = follower.waitForEnd();
    ASSERT_EQ(run.events.last(), QStringLiteral("error"));
    EXPECT_NE(run.error, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("never.icc")));
    EXPECT_TRUE(QFile::exists(dir.filePath("run.pix")));
}

TEST(ProfilingRun, StartRefusalsNameTheirCauseAndKeepTheCurrentChart)
{
    if (skipWithoutReference())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    auto loaded = loadedJob(QStringLiteral("chart.tif"), 2);
    ASSERT_TRUE(loaded);
    k4_Job& job = *loaded->job;
    k4_ProfilingThreadMgr* manager = k4_ProfilingThreadMgr::instance();
    const QString folder = job.profileFolder();
    const QString tmp = Config::instance()->getTmpPath();
    const QStringList tmpBefore = QDir(tmp).entryList({"*.pix", "*.cie"}, QDir::Files);

    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        int expected;
        const char* told = ""; // the refusal of the reference
    };
    Target* second = nullptr;
    job.selectTarget(1);
    second = job.currentTargetData();
    std::vector<double> kept;
    const Case cases[] = {
        {"a layout larger than the chart's patches cannot be written",
         [&] { second->setRows(5); }, [&] { second->setRows(4); }, k4_Job::kProfilingWriteFailed},
        {"a chart whose samples are all black is bad pixel data",
         [&] {
             for (int i = 0; i < second->patchCount(); ++i) {
                 kept.push_back(second->patch(i)->chartValue(0));
                 for (uint32_t c = 0; c < 3; ++c)
                     second->patch(i)->setChartValue(c, 0.0);
             }
         },
         [&] {
             for (int i = 0; i < second->patchCount(); ++i)
                 for (uint32_t c = 0; c < 3; ++c)
                     second->patch(i)->setChartValue(c, loaded->chart.rgb[size_t(i)][c] * 257.0);
         },
         k4_Job::kProfilingBadPixels},
        {"a reference broken since the chart was shown",
         [&] {
             job.currentTarget()->ReferenceData =
                 job.currentTarget()->readReferenceText().replace(QStringLiteral("51.12"), QStringLiteral("nan"));
         },
         [&] { job.currentTarget()->ReferenceData.clear(); }, k4_Job::kProfilingBadReference,
         "Sample \"B03\" of the reference \"ColorChecker.cie\" holds \"nan\" in LAB_L, which is not a number. "
         "Please choose another reference for the chart \"ColorChecker 2\"."},
        {"no chart holds a sample",
         [&] {
             for (int t = 0; t < 2; ++t) {
                 job.selectTarget(t);
                 for (int i = 0; i < job.currentTargetData()->patchCount(); ++i)
                     job.currentTargetData()->patch(i)->setChannelCount(0);
             }
             job.selectTarget(1);
         },
         nullptr, k4_Job::kProfilingNoSamples},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.selectTarget(1);
        c.spoil();
        QString fileName;
        EXPECT_EQ(startRun(job, fileName), c.expected);
        EXPECT_EQ(job.referenceRefusal().toStdString(), c.told);
        EXPECT_FALSE(manager->isRunning());
        EXPECT_EQ(job.currentTargetIndex(), 1);
        EXPECT_EQ(QDir(tmp).entryList({"*.pix", "*.cie"}, QDir::Files), tmpBefore);
        if (c.mend)
            c.mend();
    }

    // A profile folder that cannot be made: a file stands where it goes.
    auto sampled = loadedJob();
    ASSERT_TRUE(sampled);
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).absolutePath()));
    ASSERT_TRUE(shots::writeFile(QDir::cleanPath(folder), "in the way"));
    QString fileName;
    EXPECT_EQ(startRun(*sampled->job, fileName), k4_Job::kProfilingNoProfileFolder);
    EXPECT_FALSE(manager->isRunning());
    QFile::remove(QDir::cleanPath(folder));
}

TEST(ProfilingManager, EventsBecomeSignalsOnTheGuiThread)
{
    k4_ProfilingThreadMgr manager;
    QSignalSpy progress(&manager, &k4_ProfilingThreadMgrIF::signalProfileCreationProgress);
    QSignalSpy done(&manager, &k4_ProfilingThreadMgrIF::signalProfileCreationDone);
    QSignalSpy error(&manager, &k4_ProfilingThreadMgrIF::signalProfileCreationError);
    QSignalSpy aborted(&manager, &k4_ProfilingThreadMgrIF::signalProfileCreationAborted);

    MyProgressEvent progressEvent(370);
    QCoreApplication::sendEvent(&manager, &progressEvent);
    ASSERT_EQ(progress.count(), 1);
    EXPECT_DOUBLE_EQ(progress.at(0).at(0).toDouble(), 0.37);

    MyTextEvent text(QStringLiteral("/somewhere/profile.icc"));
    QCoreApplication::sendEvent(&manager, &text);
    MyDoneEvent failed(-32759, QString());
    QCoreApplication::sendEvent(&manager, &failed);
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0).at(0).toInt(), -32759);
    MyDoneEvent succeeded(0, QStringLiteral("/somewhere/profile.icc"));
    QCoreApplication::sendEvent(&manager, &succeeded);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toString(), QStringLiteral("/somewhere/profile.icc"));
    MyAbortEvent abortEvent;
    QCoreApplication::sendEvent(&manager, &abortEvent);
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(progress.count(), 1);

    // Jobs without their three paths, or none at all, are not run.
    EXPECT_FALSE(manager.start());
    ASSERT_TRUE(manager.setJobCount(2));
    ProfilingJob noDevice;
    noDevice.measurementPath = "m.cie";
    noDevice.profilePath = "p.icc";
    EXPECT_FALSE(manager.setJob(0, noDevice));
    EXPECT_FALSE(manager.setJob(2, noDevice));
    EXPECT_FALSE(manager.start());
    EXPECT_FALSE(manager.isRunning());
}
