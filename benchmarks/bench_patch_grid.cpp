// The chart view samples every patch on every repaint: all 140 patches of a
// 24-megapixel 16-bit shot must sample within 20 ms.
#include <benchmark/benchmark.h>

#include "charts/PatchGrid.h"
#include "tests/charts/PatchGridTestSupport.h"

#include <QTransform>

#include <memory>

namespace {

constexpr int kColumns = 14, kRows = 10;

const PatchGridTestImage& shot()
{
    static const std::unique_ptr<PatchGridTestImage> image = [] {
        auto im = std::make_unique<PatchGridTestImage>(6000, 4000, 3, 16);
        uint16_t* p = im->row16Ptr(0);
        const size_t n = size_t(6000) * 4000 * 3;
        for (size_t i = 0; i < n; ++i)
            p[i] = uint16_t(i * 2654435761u >> 16);
        return im;
    }();
    return *image;
}

// Fraction: the share of each cell sampled (the chart view's statistics pass
// 0.4, its live preview the chart's fill ratio, often about 0.8; 1.0 samples
// whole cells, the most work a grid can ask for).
void SampleAllPatches24MP(benchmark::State& state)
{
    const double fraction = double(state.range(0)) / 100.0;
    const PatchGridTestImage& image = shot();
    Target target = chartTarget(kColumns, kRows);
    PatchGrid grid;
    grid.setSize(QSize(6000, 4000));
    grid.setLayout(kRows, kColumns, 1.0);
    grid.setCorners(QPoint(300, 200), QPoint(5700, 230), QPoint(280, 3800), QPoint(5720, 3780));
    const QTransform identity;
    for (auto _ : state) {
        for (unsigned r = 0; r < kRows; ++r) {
            for (unsigned c = 0; c < kColumns; ++c) {
                grid.setPatchQuad(c, r, fraction);
                grid.mapPatchQuad(identity);
                grid.samplePatch(c, r, &target, &image, false);
            }
        }
        benchmark::DoNotOptimize(target.patch(0)->chartValue(0));
    }
}
BENCHMARK(SampleAllPatches24MP)->Arg(40)->Arg(80)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
