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
#include "RoadBench.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using benchroad::Road;
using benchroad::currentRoad;
using benchroad::waitUntil;

void BM_ChartFinding(benchmark::State& state)
{
    Road& road = *currentRoad();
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
    Road& road = *currentRoad();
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
    return benchroad::runOnRoad(argc, argv, [] {
        return road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
    });
}
