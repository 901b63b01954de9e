// The chart view on a 24 MP shot of a 140-patch chart. One live-preview
// update (sample the patches, build the quick profile, rebuild the
// statistics) should take at most 30 ms (median); repainting the shot at
// 100 % zoom in its window at most 16 ms. The overlay's repaint is measured
// beside them.
#include "views/k4_ImagePatchGridWidget.h"

#include "tests/engine/SyntheticChart.h"
#include "tests/views/FakeChartJob.h"

#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kColumns = 14, kRows = 10;
constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kOrvalRGB = 4;
// The window the shot is shown in.
constexpr int kItemWidth = 2560, kItemHeight = 1440;

QGuiApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_chart_view";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(argc, argv);
    return app;
}

// The chart's patches drawn over the whole shot, a cell each, with the
// synthetic camera's device values; the grid placed over the cells.
struct Shot {
    bool ready = (application(), true); // before the first pixmap
    SyntheticChart chart = makeSyntheticChart(kColumns * kRows);
    FakeChartJob job;
    std::unique_ptr<RawImage> pixels;
    QPixmap pixmap;

    Shot()
    {
        QString text = QStringLiteral("IS12642\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                                      "SAMPLE_ID SAMPLE_LOC CONTROL RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n");
        text += QStringLiteral("NUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(chart.count());
        for (int i = 0; i < chart.count(); ++i)
            text += QStringLiteral("%1 A%1 %2 10 20 30\n").arg(i + 1).arg(QString::fromStdString(chart.controls[size_t(i)]));
        text += QStringLiteral("END_DATA\n");
        job.target.loadDefFromISO12642(text);
        job.target.setColumns(kColumns);
        job.target.setRows(kRows);
        job.target.setScale(0.8);
        for (int i = 0; i < chart.count(); ++i)
            job.target.patch(i)->setXYZReference(chart.xyz[size_t(3 * i)], chart.xyz[size_t(3 * i + 1)],
                                                 chart.xyz[size_t(3 * i + 2)]);

        pixels.reset(RawImage::create(kWidth, kHeight, 3, 16));
        QImage picture(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            uint16_t* row = pixels->row16Ptr(uint32_t(y));
            QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < kWidth; ++x) {
                const int i = (x * kColumns / kWidth) + kColumns * (y * kRows / kHeight);
                int v[3];
                for (int c = 0; c < 3; ++c) {
                    v[c] = int(chart.rgb[size_t(3 * i + c)] + 0.5);
                    row[3 * x + c] = uint16_t(chart.rgb[size_t(3 * i + c)] / 255 * 65535);
                }
                line[x] = qRgb(v[0], v[1], v[2]);
            }
        }
        pixmap = QPixmap::fromImage(picture);
        job.chart.reset(RawImage::clone(pixels.get()));
        job.grid.setLayout(kRows, kColumns, 1.0);
        job.grid.setSize(QSize(kWidth, kHeight));
        job.grid.setCorners(QPoint(0, 0), QPoint(kWidth, 0), QPoint(0, kHeight), QPoint(kWidth, kHeight));
    }

    // A view of the window's size showing the shot at 100 % through an sRGB image profile.
    template <class View>
    void show(View& view)
    {
        view.setWidth(kItemWidth);
        view.setHeight(kItemHeight);
        view.setDefaultRGBProfilePath(tSRO_builtInProfilePath(kOrvalRGB));
        view.setPixmap(&pixmap, pixels.get());
        const std::unique_ptr<tSRO_ColorProfileIF> srgb(tSRO_createSRGBProfile());
        view.setImageProfile(srgb.get());
        paintOnce(view);
        view.setScaleFactor(1.0);
        paintOnce(view); // the converted view is cached from here on
    }

    static void paintOnce(k4_ImageWidget& view)
    {
        QImage window(kItemWidth, kItemHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&window);
        view.paint(&painter);
    }
};

Shot& shot()
{
    static Shot s;
    return s;
}

} // namespace

// Sampling fraction in percent: 40 is the statistics' own, 80 a chart whose
// patches fill 80 % of their cells (the preview samples at the fill ratio).
static void BM_LivePreviewUpdate24MP(benchmark::State& state)
{
    Shot& s = shot();
    s.job.target.setScale(state.range(0) / 100.0);
    k4_ImagePatchGridWidget view;
    view.setCurDEType(2);
    s.show(view);
    for (auto _ : state) {
        state.PauseTiming();
        view.setJob(&s.job); // a fresh preview is due
        state.ResumeTiming();
        const float average = view.updateQuickProfile(s.job.target.scale(), false);
        view.buildStatistics();
        benchmark::DoNotOptimize(average);
    }
    s.job.target.setScale(0.8);
}
BENCHMARK(BM_LivePreviewUpdate24MP)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Repaint24MPAt100Percent(benchmark::State& state)
{
    Shot& s = shot();
    k4_ImageWidget view;
    s.show(view);
    QImage window(kItemWidth, kItemHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&window);
        view.paint(&painter);
    }
}
BENCHMARK(BM_Repaint24MPAt100Percent)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repaint of the chart view with nothing changed since the last one; with
// the live preview on (argument 1) it refreshes gray balance, exposure and
// white level on every paint.
static void BM_OverlayRepaint24MP(benchmark::State& state)
{
    Shot& s = shot();
    k4_ImagePatchGridWidget view;
    view.setCurDEType(2);
    view.setJob(&s.job);
    view.setMeasurementEnabled(state.range(0) != 0);
    s.show(view);
    QImage window(kItemWidth, kItemHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&window);
        view.paint(&painter);
    }
}
BENCHMARK(BM_OverlayRepaint24MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
