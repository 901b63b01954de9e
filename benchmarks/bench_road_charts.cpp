// The road from a dropped shot, through the program's own controller, chart
// host and chart item (no window), on shots of the ColorChecker SG (140
// patches) made by the road tests' writers:
//
// BM_ChartFinding/24MP, /3MP (targets: at most 1 s and 0.3 s): a loaded shot
//   placed again as a newly loaded one is: the search picture, the chart
//   finder and the live preview's score for each turn tried, the grid put on
//   the chart.
// BM_ShotToProfile140 (target: at most 12 s): a 24 MP 16-bit TIFF dropped on
//   the job until the profile is written: load_ms (the shot read and its
//   pixmaps built), place_ms (the grid found and placed), profile_ms (the
//   run until the profile file is there).
//
// HOME and the XDG folders point at a temporary folder; nothing is written
// into the real home.
#include "app/Config.h"
#include "app/DesktopServicesIF.h"
#include "app/k4_Application.h"
#include "frontend/ombrelQt.h"
#include "frontend/ombrelQtChartHost.h"
#include "jobs/k4_Job.h"
#include "tests/e2e/RoadShots.h"
#include "views/ChartItemHost.h"
#include "views/CppImageWidget.h"

#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

class QuietDesktop : public DesktopServicesIF {
public:
    bool openUrl(const QUrl&) override { return true; }
    bool showInFileManager(const QString&) override { return true; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return QString(); }
    void showInformation(QWidget*, const QString&, const QString&) override {}
    int runDialog(QDialog&) override { return QDialog::Rejected; }
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};

bool waitUntil(const std::function<bool()>& done, int ms = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The program's parts over temporary folders, a job of the ColorChecker SG,
// and the shots, made once.
class Road {
public:
    // The one the benchmarks use (made in main after the application object,
    // gone before it).
    static Road*& current()
    {
        static Road* road = nullptr;
        return road;
    }
    static Road& instance() { return *current(); }

    bool ok() const { return ok_; }
    ombrelQt& controller() { return *controller_; }
    CppImageWidget& item() { return *item_; }

    // The shot of that size, written on first use ("" when it cannot be).
    QString shot(int width, int height)
    {
        const QString path = root_.filePath(QStringLiteral("SG %1x%2.tif").arg(width).arg(height));
        if (!QFile::exists(path)) {
            road::Placement placement;
            placement.width = width;
            placement.height = height;
            if (!road::writeTiff16(path, chart_, placement))
                return QString();
        }
        return path;
    }

    // Drops the shot on the job as a shot never placed before (its earlier
    // shots and its grid tag file gone first) and waits until the grid is
    // placed; `loadedMs` receives when the job took the loaded shot over.
    bool drop(const QString& path, double* loadedMs = nullptr)
    {
        controller_->resetRuntime(false, true);
        QFile::remove(Config::instance()->getRstFilePath(path));
        k4_Job* job = controller_->currentJob();
        if (!job)
            return false;
        QElapsedTimer clock;
        clock.start();
        double taken = -1;
        // The job reports the whole shot read just before it hands it on.
        const QMetaObject::Connection progress =
            QObject::connect(job, &k4_JobIF::chartImageProgress, [&](double fraction) {
                if (fraction >= 1.0 && taken < 0)
                    taken = double(clock.nsecsElapsed()) / 1e6;
            });
        QSignalSpy loaded(job, &k4_JobIF::chartImageLoaded);
        controller_->dropShot(QUrl::fromLocalFile(path).toString());
        const bool placed = waitUntil([&] { return loaded.count() > 0; }) && loaded.at(0).at(0).toBool()
            && item_->isLastShot();
        QObject::disconnect(progress);
        if (loadedMs)
            *loadedMs = taken;
        return placed;
    }

    Road()
    {
        // The program's own folders, below the private home.
        chart_ = road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
        if (!road::installChart(chart_, k4_Application::getTemplatesPath()))
            return;
        controller_ = std::make_unique<ombrelQt>();
        controller_->setDesktopServices(&desktop_);
        controller_->initColorCorrections();
        host_ = std::make_unique<ombrelQtChartHost>(*controller_, &desktop_);
        setChartItemHost(host_.get());
        controller_->init(QCoreApplication::applicationFilePath());
        item_ = std::make_unique<CppImageWidget>();
        // A new job with the chart, saved and made current as the pages do.
        controller_->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        controller_->targetSelected(chart_.name);
        controller_->currentJobMap().insert(QStringLiteral("name"), QStringLiteral("Bench"));
        controller_->saveCurrentJob(false);
        controller_->setCurrentJob(QStringLiteral("Bench"), QStringLiteral("afterSave"), false);
        controller_->refreshCurrentJob4UI();
        ok_ = controller_->currentJob() != nullptr;
    }
    ~Road()
    {
        item_.reset();
        setChartItemHost(nullptr);
    }

private:
    QTemporaryDir root_;
    QuietDesktop desktop_;
    road::Chart chart_;
    std::unique_ptr<ombrelQt> controller_;
    std::unique_ptr<ombrelQtChartHost> host_;
    std::unique_ptr<CppImageWidget> item_;
    bool ok_ = false;
};

void BM_ChartFinding(benchmark::State& state)
{
    Road& road = Road::instance();
    const int width = int(state.range(0)), height = int(state.range(1));
    const QString shot = road.ok() ? road.shot(width, height) : QString();
    if (shot.isEmpty() || !road.drop(shot)) {
        state.SkipWithError("no road (chart data missing, or the shot did not load)");
        return;
    }
    k4_Job* job = road.controller().currentJob();
    // A placement that worked is kept in the shot's grid tag file, which the
    // next placement would read instead of searching: it goes first.
    const QString tagFile = Config::instance()->getRstFilePath(job->chartImagePath(-1));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(tagFile);
        state.ResumeTiming();
        road.item().catchImageLoaded(true, QString());
    }
    QFile::remove(tagFile);
    state.SetLabel(QStringLiteral("%1 x %2").arg(width).arg(height).toStdString());
}
BENCHMARK(BM_ChartFinding)->Args({6000, 4000})->Args({2000, 1500})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShotToProfile140(benchmark::State& state)
{
    Road& road = Road::instance();
    const QString shot = road.ok() ? road.shot(6000, 4000) : QString();
    if (shot.isEmpty()) {
        state.SkipWithError("no road (chart data missing)");
        return;
    }
    double load = 0, place = 0, profile = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        double loadedMs = 0;
        if (!road.drop(shot, &loadedMs)) {
            state.SkipWithError("the shot did not load");
            break;
        }
        const double placedMs = double(clock.nsecsElapsed()) / 1e6;
        QSignalSpy done(&road.controller(), &ombrelQt::signalProfilingSuccess);
        road.item().setProperty("action", QStringLiteral("startProfiling"));
        if (!waitUntil([&] { return done.count() > 0; })) {
            const QQmlPropertyMap& map = road.controller().currentJobMap();
            std::fprintf(stderr, "no profile: %s %s\n", qPrintable(map.value("alertCriticalTitle").toString()),
                         qPrintable(map.value("alertCriticalMessage").toString()));
            state.SkipWithError("no profile");
            break;
        }
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        load += loadedMs;
        place += placedMs - loadedMs;
        profile += totalMs - placedMs;
        ++runs;
    }
    if (runs > 0) {
        state.counters["load_ms"] = load / runs;
        state.counters["place_ms"] = place / runs;
        state.counters["profile_ms"] = profile / runs;
    }
}
BENCHMARK(BM_ShotToProfile140)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/ombrel-bench-home-XXXXXX"));
    if (!testsupport::usePrivateHome(home))
        return 2;
    k4_Application app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    {
        Road road;
        Road::current() = &road;
        ::benchmark::RunSpecifiedBenchmarks();
        Road::current() = nullptr;
    }
    ::benchmark::Shutdown();
    return 0;
}
