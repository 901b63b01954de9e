// Real photographs of the ColorChecker 24 (../shared/data/real-charts)
// dropped on a job through the program's own controller, chart host and
// chart item (no window), from the drop until the grid is placed (target:
// at most 1 s for a 12 MP photograph on one core; run under `taskset -c 0`):
//
// BM_DropToPlacedGrid/0: a 12 MP phone photograph whose chart the first
//   search (about 500 pixels across) finds;
// BM_DropToPlacedGrid/1: the same size with a chart 120 pixels wide, which
//   only the finer searches find;
// BM_DropToPlacedGrid/2: the same size without a chart: every search in
//   vain, then "Chart not found".
// Counters: load_ms (the shot read and its pixmaps built), place_ms (the
// chart searched for, the grid placed, checked and measured), found.
//
// BM_ChartSearch/0..2: the chart search alone on the same pictures; scales
// counts the searches made (a finer one only when the first finds nothing
// that passes its check).
#include "RoadBench.h"
#include "TestSupport.h"

#include "charts/ChartGridCheck.h"
#include "charts/ChartSearch.h"
#include "charts/Target.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlPropertyMap>
#include <benchmark/benchmark.h>

namespace {

using benchroad::Road;
using benchroad::currentRoad;

QString photograph(const char* name)
{
    return testsupport::sharedDataPath(QStringLiteral("real-charts/") + QLatin1String(name));
}

// 12 MP of the floor of one photograph (no chart in it), and the chart of
// another, shrunk to `chartWidth` pixels, laid on it when that is not 0.
QString composedShot(const QString& folder, int chartWidth)
{
    const QString path = QDir(folder).filePath(QStringLiteral("floor %1.jpg").arg(chartWidth));
    if (QFile::exists(path))
        return path;
    QImage floor = QImage(photograph("jarrelscy_IMG_20140613_203444.jpg"));
    const QImage chart = QImage(photograph("pedro_img-colorchecker.jpg"));
    if (floor.isNull() || chart.isNull())
        return QString();
    floor = floor.copy(0, 0, 2448, 1600)
                .scaled(3264, 2448, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_RGB32);
    if (chartWidth > 0) {
        QPainter p(&floor);
        p.drawImage(1400, 1200, chart.copy(220, 255, 340, 225).scaledToWidth(chartWidth, Qt::SmoothTransformation));
    }
    return floor.save(path, "JPEG", 92) ? path : QString();
}

QString shotOf(int which)
{
    Road& road = *currentRoad();
    switch (which) {
    case 0: return photograph("jarrelscy_IMG_20140613_203438.jpg");
    case 1: return composedShot(road.folder(), 120);
    default: return composedShot(road.folder(), 0);
    }
}

const char* const kLabels[] = {"12 MP, chart found at once", "12 MP, small chart, finer searches",
                               "12 MP, no chart"};

bool warnedNotFound(Road& road)
{
    return road.controller().currentJobMap().value(QStringLiteral("alertWarningTitle")).toString() ==
           QStringLiteral("Chart not found");
}

void BM_DropToPlacedGrid(benchmark::State& state)
{
    Road& road = *currentRoad();
    const int which = int(state.range(0));
    const QString shot = road.ok() ? shotOf(which) : QString();
    if (shot.isEmpty() || !QFile::exists(shot)) {
        state.SkipWithError("no road (photographs or chart data missing)");
        return;
    }
    double load = 0, place = 0;
    int runs = 0;
    bool found = false;
    for (auto _ : state) {
        road.controller().currentJobMap().insert(QStringLiteral("alertWarningTitle"), QString());
        QElapsedTimer clock;
        clock.start();
        double loadedMs = 0;
        if (!road.drop(shot, &loadedMs)) {
            state.SkipWithError("the shot did not load");
            return;
        }
        const double totalMs = double(clock.nsecsElapsed()) / 1e6;
        load += loadedMs;
        place += totalMs - loadedMs;
        found = !warnedNotFound(road);
        ++runs;
    }
    state.counters["load_ms"] = load / std::max(runs, 1);
    state.counters["place_ms"] = place / std::max(runs, 1);
    state.counters["found"] = found ? 1 : 0;
    state.SetLabel(kLabels[which]);
}
BENCHMARK(BM_DropToPlacedGrid)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ChartSearch(benchmark::State& state)
{
    Road& road = *currentRoad();
    const int which = int(state.range(0));
    const QImage picture(road.ok() ? shotOf(which) : QString());
    k4_Job* job = road.ok() ? road.controller().currentJob() : nullptr;
    Target* model = job ? job->currentTargetData() : nullptr;
    if (picture.isNull() || !model || !job->prepareCurrentTarget()) {
        state.SkipWithError("no picture or chart data");
        return;
    }
    const ChartCellFacts facts = ChartCellFacts::fromTarget(*model);
    ChartSearchStats stats;
    size_t fits = 0;
    for (auto _ : state) {
        stats = ChartSearchStats();
        fits = searchChart(picture, facts, &stats).size();
        benchmark::DoNotOptimize(fits);
    }
    state.counters["scales"] = double(stats.reductions.size());
    state.counters["found"] = fits > 0 ? 1 : 0;
    state.SetLabel(kLabels[which]);
}
BENCHMARK(BM_ChartSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return benchroad::runOnRoad(argc, argv, [] { return road::colorChecker24(); });
}
