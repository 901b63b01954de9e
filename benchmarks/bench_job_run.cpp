// A 140-patch job from its loaded and sampled shot to the written ICC
// profile at default settings (target: at most 10 s), against the engine
// alone on the same data (the job's own part: at most 5 % on top).
//
// BM_JobRun: startProfiling (the two data files, the job's copies, the
// hand-over; its own time in the counter start_ms) until the manager's done
// signal. BM_EngineAlone: the engine's
// run of the same queued job, its data files written beforehand by the same
// chart model. Run BM_JobRun first (the default order): the engine's run
// takes the job it queued.
#include "app/Config.h"
#include "charts/PatchGrid.h"
#include "jobs/MakeProfile.h"
#include "jobs/ProfilingCallbacksIF.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_ProfilingThreadMgr.h"
#include "tests/engine/SyntheticChart.h"
#include "tests/jobs/ShotFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 10;
constexpr int kColumns = 14;
constexpr int kCell = 40;
constexpr int kMargin = 20;

struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<k4_Job> job;
    ProfilingJob lastQueued;
    bool haveQueued = false;
};

Bench& bench()
{
    static Bench b;
    return b;
}

QString chartTexts(const SyntheticChart& chart, QString& reference)
{
    QString definition = QStringLiteral("IS12642\nDESCRIPTOR \"140 patches\"\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\n"
                                        "SAMPLE_ID SAMPLE_LOC CONTROL\nEND_DATA_FORMAT\nNUMBER_OF_SETS 140\nBEGIN_DATA\n");
    reference = QStringLiteral("CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                               "END_DATA_FORMAT\nNUMBER_OF_SETS 140\nBEGIN_DATA\n");
    for (int i = 0; i < chart.count(); ++i) {
        const QString location = QStringLiteral("%1%2").arg(QChar('A' + i / kColumns)).arg(i % kColumns + 1);
        definition += QStringLiteral("%1 %2 %3\n").arg(i + 1).arg(location, QString::fromStdString(chart.controls[size_t(i)]));
        reference += QStringLiteral("%1 %2 %3 %4\n")
                         .arg(location)
                         .arg(chart.lab[size_t(3 * i)], 0, 'f', 3)
                         .arg(chart.lab[size_t(3 * i + 1)], 0, 'f', 3)
                         .arg(chart.lab[size_t(3 * i + 2)], 0, 'f', 3);
    }
    reference += QStringLiteral("END_DATA\n");
    return definition + QStringLiteral("END_DATA\n");
}

// The job with its shot loaded, the grid placed and every patch sampled, as
// the chart view leaves it before the user starts the run.
k4_Job* preparedJob()
{
    Bench& b = bench();
    if (b.job)
        return b.job.get();
    const SyntheticChart chart = makeSyntheticChart(kRows * kColumns);
    if (chart.count() != kRows * kColumns)
        return nullptr;
    QString reference;
    const QString definition = chartTexts(chart, reference);

    const QString shot = b.dir.filePath(QStringLiteral("chart140.tif"));
    shots::TiffSpec spec;
    spec.width = uint32_t(2 * kMargin + kColumns * kCell);
    spec.height = uint32_t(2 * kMargin + kRows * kCell);
    spec.rowsPerStrip = 16;
    spec.make = "Bench";
    spec.model = "Camera";
    spec.value = [&chart](uint32_t x, uint32_t y, uint16_t c) {
        const int column = (int(x) - kMargin) / kCell, row = (int(y) - kMargin) / kCell;
        if (int(x) < kMargin || int(y) < kMargin || column >= kColumns || row >= kRows)
            return 0.0;
        return std::round(chart.rgb[size_t(3 * (row * kColumns + column) + c)] * 257.0);
    };
    if (!shots::writeTiff(shot, spec))
        return nullptr;

    auto job = std::make_unique<k4_Job>(b.dir.filePath(QStringLiteral("Film Curves")), b.dir.filePath("tmp"));
    job->setName(QStringLiteral("Bench"));
    auto description = std::make_unique<TargetDescription>();
    description->name = description->model = QStringLiteral("Chart 140");
    description->rows = kRows;
    description->columns = kColumns;
    description->patches = kRows * kColumns;
    description->targetdefinition = definition;
    description->ReferenceData = reference;
    job->targets().push_back(std::move(description));
    if (!job->prepareCurrentTarget())
        return nullptr;

    QEventLoop loop;
    bool loaded = false;
    QObject::connect(job.get(), &k4_JobIF::chartImageLoaded, &loop, [&](bool ok, QString) {
        loaded = ok;
        loop.quit();
    });
    job->setChartImagePath(shot);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!loaded)
        return nullptr;

    PatchGrid* grid = job->currentPatchGrid();
    Target* model = job->currentTargetData();
    grid->setSize(QSize(int(spec.width), int(spec.height)));
    grid->setLayout(kRows, kColumns, 1.0);
    grid->setCorners(QPoint(kMargin, kMargin), QPoint(kMargin + kColumns * kCell, kMargin),
                     QPoint(kMargin, kMargin + kRows * kCell), QPoint(kMargin + kColumns * kCell, kMargin + kRows * kCell));
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            grid->setPatchQuad(unsigned(column), unsigned(row), 0.5);
            grid->samplePatch(unsigned(column), unsigned(row), model, job->chartRawImage(), false);
        }
    }
    b.job = std::move(job);
    return b.job.get();
}

ProfileSettings defaultSettings(k4_Job& job)
{
    ProfileSettings settings{};
    settings.profileType = job.expertSettings()->iccProfileTypeCode();
    return settings;
}

void BM_JobRun(benchmark::State& state)
{
    k4_Job* job = preparedJob();
    if (!job) {
        state.SkipWithError("job not prepared");
        return;
    }
    k4_ProfilingThreadMgr* manager = k4_ProfilingThreadMgr::instance();
    for (auto _ : state) {
        QEventLoop loop;
        bool done = false;
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationDone, &loop, [&](QString) {
            done = true;
            loop.quit();
        });
        QObject::connect(manager, &k4_ProfilingThreadMgrIF::signalProfileCreationError, &loop, [&] { loop.quit(); });
        QString fileName;
        QElapsedTimer clock;
        clock.start();
        const int started = job->startProfiling(fileName, false, 2, 1, QString(), defaultSettings(*job), false,
                                                nullptr, nullptr, 1.0, 0.0, 0);
        // The part on the GUI thread: data files, copies, hand-over.
        state.counters["start_ms"] = double(clock.nsecsElapsed()) / 1e6;
        if (started != k4_Job::kProfilingStarted) {
            state.SkipWithError("run not started");
            break;
        }
        loop.exec();
        if (!done) {
            state.SkipWithError("run failed");
            break;
        }
        bench().lastQueued = *manager->thread().job(0);
        bench().haveQueued = true;
    }
}
BENCHMARK(BM_JobRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_EngineAlone(benchmark::State& state)
{
    k4_Job* job = preparedJob();
    if (!job || !bench().haveQueued) {
        state.SkipWithError("run BM_JobRun first");
        return;
    }
    ProfilingJob queued = bench().lastQueued;
    const QString measurement = bench().dir.filePath(QStringLiteral("engine.cie"));
    const QString device = bench().dir.filePath(QStringLiteral("engine.pix"));
    queued.measurementPath = QFile::encodeName(measurement);
    queued.devicePath = QFile::encodeName(device);
    for (auto _ : state) {
        state.PauseTiming();
        int64_t sets = 0, referenceOffset = 0, deviceOffset = 0;
        int32_t bad = 0;
        const int written = job->currentTargetData()->writeMeasurementFiles(
            measurement, device, true, true, sets, referenceOffset, deviceOffset, 0, 1, QString(), bad, false,
            nullptr, nullptr, 1.0, 0.0, true);
        state.ResumeTiming();
        FitStatistics statistics{};
        if (!written || makeProfile(queued, profilingProgress, profilingAbortRequested, &statistics) != kEngineOk) {
            state.SkipWithError("engine run failed");
            break;
        }
    }
}
BENCHMARK(BM_EngineAlone)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Profiles, settings and working files go into a home of the benchmark's own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(".local/share")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(".config")));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Config::instance()->setup(QString(), QString(), QString());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The engine's diagnostics of every run would bury the results.
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench().job.reset();
    return 0;
}
