// The chart finder on rendered shots: a grid of coloured patches in a dark
// frame on a light background, placed by a known quadrilateral (turned,
// scaled, skewed, with noise). The proposed corners must lie near the known
// outline: the patch area widened by half a gap on every side.
#include "charts/ChartFinder.h"
#include "charts/ChartFinder_p.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kImageW = 360;
constexpr int kImageH = 260;
constexpr double kPatch = 30;
constexpr double kGap = 8;

struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    QTransform chartToImage; // chart coordinates (patch 0 at the origin) to pixels
};

struct ChartDrawing {
    int columns = 6, rows = 4;
    // Corners of the outline in the image: top-left, top-right, bottom-left, bottom-right.
    QPointF corners[4];
    int noise = 0;
    // Patches drawn in the frame's colour (absent), by column index.
    std::vector<int> absentColumns;
    // Patch colours; empty gives a palette of bright hues.
    QColor patchColour;
    QColor frameColour = QColor(20, 20, 20);
    double patch = kPatch, gap = kGap;
    std::function<QColor(int row, int column)> colourAt;
    // Drawn over the shot in image coordinates after the chart.
    std::function<void(QPainter&)> extra;
};

QColor paletteColour(int i)
{
    return QColor::fromHsv((i * 67) % 360, 120 + (i * 37) % 136, 150 + (i * 53) % 106);
}

Shot render(const ChartDrawing& d)
{
    QImage img(kImageW, kImageH, QImage::Format_RGB32);
    img.fill(QColor(190, 190, 190));
    const double kPatch = d.patch, kGap = d.gap;
    const double pitch = kPatch + kGap;
    const double chartW = d.columns * pitch - kGap, chartH = d.rows * pitch - kGap;
    // Outline in chart coordinates: the patches widened by half a gap.
    QPolygonF outline;
    outline << QPointF(-kGap / 2, -kGap / 2) << QPointF(chartW + kGap / 2, -kGap / 2)
            << QPointF(chartW + kGap / 2, chartH + kGap / 2) << QPointF(-kGap / 2, chartH + kGap / 2);
    QPolygonF target;
    target << d.corners[0] << d.corners[1] << d.corners[3] << d.corners[2];
    QTransform t;
    EXPECT_TRUE(QTransform::quadToQuad(outline, target, t));
    {
        QPainter p(&img);
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(-kGap, -kGap, chartW + 2 * kGap, chartH + 2 * kGap), d.frameColour);
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c) {
                bool absent = false;
                for (int a : d.absentColumns)
                    absent = absent || a == c;
                if (absent)
                    continue;
                const QColor colour = d.colourAt               ? d.colourAt(r, c)
                                      : d.patchColour.isValid() ? d.patchColour
                                                                : paletteColour(r * d.columns + c);
                p.fillRect(QRectF(c * pitch, r * pitch, kPatch, kPatch), colour);
            }
        if (d.extra) {
            p.resetTransform();
            d.extra(p);
        }
    }
    Shot s;
    s.chartToImage = t;
    s.width = kImageW;
    s.height = kImageH;
    s.pixels.resize(size_t(kImageW) * kImageH);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> jitter(-d.noise, d.noise);
    for (int y = 0; y < kImageH; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < kImageW; ++x) {
            int ch[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            for (int& v : ch)
                v = std::clamp(v + (d.noise ? jitter(rng) : 0), 0, 255);
            s.pixels[size_t(y) * kImageW + x] = 0xFF000000u | uint32_t(ch[0]) << 16 | uint32_t(ch[1]) << 8 | uint32_t(ch[2]);
        }
    }
    return s;
}

ChartDrawing uprightChart()
{
    ChartDrawing d;
    d.corners[0] = {50, 50};
    d.corners[1] = {50 + 6 * (kPatch + kGap), 50};
    d.corners[2] = {50, 50 + 4 * (kPatch + kGap)};
    d.corners[3] = {50 + 6 * (kPatch + kGap), 50 + 4 * (kPatch + kGap)};
    return d;
}

ChartDrawing turned(double degrees)
{
    ChartDrawing d = uprightChart();
    QTransform r;
    r.translate(kImageW / 2.0, kImageH / 2.0).rotate(degrees).translate(-kImageW / 2.0, -kImageH / 2.0);
    for (QPointF& p : d.corners)
        p = r.map(p);
    return d;
}

void expectCorners(const Shot& shot, const double xs[4], const double ys[4], const QPointF truth[4], double tol)
{
    static const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_NEAR(xs[k] * shot.width, truth[k].x(), tol);
        EXPECT_NEAR(ys[k] * shot.height, truth[k].y(), tol);
    }
}

} // namespace

// Within 3 pixels (a tenth of a patch) of the outline. When the layout asked
// for does not match the grid found, the fallback hugs the patches: half a
// gap inside the outline.
TEST(ChartFinder, ProposesTheOutlineOfRenderedCharts)
{
    const double tol = 3;
    struct Case {
        const char* name;
        ChartDrawing drawing;
        int askedColumns = 0;
        double inset = 0;
    };
    ChartDrawing scaled;
    scaled.corners[0] = {120, 90};
    scaled.corners[1] = {120 + 6 * 26, 90};
    scaled.corners[2] = {120, 90 + 4 * 26};
    scaled.corners[3] = {120 + 6 * 26, 90 + 4 * 26};
    ChartDrawing skewed;
    skewed.corners[0] = {50, 45};
    skewed.corners[1] = {285, 38};
    skewed.corners[2] = {44, 205};
    skewed.corners[3] = {292, 212};
    ChartDrawing noisy = uprightChart();
    noisy.noise = 6;
    ChartDrawing turnedNoisy = turned(3);
    turnedNoisy.noise = 4;
    const Case cases[] = {
        {"upright", uprightChart()}, {"scaled down", scaled}, {"turned 3 degrees", turned(3)},
        {"turned -2 degrees", turned(-2)}, {"perspective", skewed}, {"noise", noisy},
        {"turned with noise", turnedNoisy}, {"layout not matched", uprightChart(), 7, kGap / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shot shot = render(c.drawing);
        double xs[4] = {-1, -1, -1, -1}, ys[4] = {-1, -1, -1, -1};
        ASSERT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, c.drawing.rows,
                                   c.askedColumns ? c.askedColumns : c.drawing.columns),
                  0);
        const double in = c.inset;
        const QPointF expected[4] = {c.drawing.corners[0] + QPointF(in, in), c.drawing.corners[1] + QPointF(-in, in),
                                     c.drawing.corners[2] + QPointF(in, -in), c.drawing.corners[3] + QPointF(-in, -in)};
        expectCorners(shot, xs, ys, expected, tol);
    }
}

// Harder shots a user brings. Each case names the corners it must give: the
// outline (patches widened by half a gap), or, where the chart's grid cannot
// be traced and the outermost patch points stand for it, the patch area.
TEST(ChartFinder, FindsChartsInHarderShots)
{
    const double tol = 3;
    enum class Expect { outline, patchArea };
    struct Case {
        const char* name;
        ChartDrawing drawing;
        int askedColumns, askedRows;
        Expect expect;
    };
    const double pitch = kPatch + kGap;
    // Dark patches, as a chart's black is to the finder: not found.
    auto darkAt = [](std::vector<std::pair<int, int>> cells) {
        return [cells](int row, int column) {
            for (const auto& cell : cells)
                if (cell.first == row && cell.second == column)
                    return QColor(20, 20, 20);
            return paletteColour(row * 6 + column);
        };
    };
    // The right side 10 % shorter than the left, as a shot taken at an angle.
    ChartDrawing perspective = uprightChart();
    perspective.corners[1].ry() += 0.05 * 4 * pitch;
    perspective.corners[3].ry() -= 0.05 * 4 * pitch;
    ChartDrawing perspectiveDarkCorner = perspective;
    perspectiveDarkCorner.colourAt = darkAt({{3, 5}});
    ChartDrawing darkCorner = uprightChart();
    darkCorner.colourAt = darkAt({{0, 0}});
    ChartDrawing darkCorners = uprightChart();
    darkCorners.colourAt = darkAt({{0, 5}, {3, 0}});
    // Small squares of other sizes around the chart: candidates of their own
    // clusters, which are dropped.
    ChartDrawing clutter = uprightChart();
    clutter.extra = [](QPainter& p) {
        for (int i = 0; i < 14; ++i)
            p.fillRect(QRectF(295 + (i % 2) * 28, 20 + (i / 2) * 32, 14, 14), paletteColour(i + 5));
        for (int i = 0; i < 8; ++i)
            p.fillRect(QRectF(40 + i * 30, 222, 16, 16), paletteColour(i + 11));
    };
    // Two patches of the chart's size in line with its top row, two pitches
    // on: the top row's chain grows too long and is taken apart.
    ChartDrawing longRow = uprightChart();
    longRow.extra = [pitch](QPainter& p) {
        p.fillRect(QRectF(50 + 7 * pitch, 50, kPatch, kPatch), QColor(200, 60, 60));
    };
    ChartDrawing large;
    large.columns = 28;
    large.rows = 20;
    large.patch = 8;
    large.gap = 3;
    large.corners[0] = {20, 20};
    large.corners[1] = {20 + 28 * 11.0, 20};
    large.corners[2] = {20, 20 + 20 * 11.0};
    large.corners[3] = {20 + 28 * 11.0, 20 + 20 * 11.0};
    const Case cases[] = {
        {"turned 20 degrees clockwise, grid not traced", turned(20), 7, 4, Expect::patchArea},
        {"turned 20 degrees anticlockwise, grid not traced", turned(-20), 7, 4, Expect::patchArea},
        {"clutter of smaller squares", clutter, 6, 4, Expect::outline},
        {"row chain too long", longRow, 6, 4, Expect::outline},
        {"dark top-left patch", darkCorner, 6, 4, Expect::outline},
        {"dark top-right and bottom-left patches", darkCorners, 6, 4, Expect::outline},
        {"perspective", perspective, 6, 4, Expect::outline},
        {"perspective with a dark corner patch", perspectiveDarkCorner, 6, 4, Expect::outline},
        {"28 x 40 layout, searched as 28 x 20", large, 28, 40, Expect::outline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shot shot = render(c.drawing);
        double xs[4] = {-1, -1, -1, -1}, ys[4] = {-1, -1, -1, -1};
        ASSERT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, c.askedRows,
                                   c.askedColumns),
                  0);
        QPointF expected[4];
        if (c.expect == Expect::outline) {
            std::copy(c.drawing.corners, c.drawing.corners + 4, expected);
        } else {
            const double p = c.drawing.patch + c.drawing.gap;
            const double w = c.drawing.columns * p - c.drawing.gap, h = c.drawing.rows * p - c.drawing.gap;
            const QPointF area[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
            for (int k = 0; k < 4; ++k)
                expected[k] = shot.chartToImage.map(area[k]);
        }
        expectCorners(shot, xs, ys, expected, tol);
    }
}

// A strip of 21 patches; with some patches too dark to be found the outline is
// extended to the whole strip, and a strip found whole stays where it is.
TEST(ChartFinder, StripsAreExtendedToTwentyOnePatches)
{
    const double tol = 3;
    struct Case {
        const char* name;
        std::vector<int> absent;
    };
    const Case cases[] = {{"all found", {}}, {"15 found", {0, 1, 2, 3, 4, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartDrawing d;
        d.columns = 21;
        d.rows = 1;
        d.absentColumns = c.absent;
        const double len = 21 * 16.0;
        d.corners[0] = {12, 100};
        d.corners[1] = {12 + len, 100};
        d.corners[2] = {12, 116};
        d.corners[3] = {12 + len, 116};
        Shot shot = render(d);
        double xs[4] = {-1, -1, -1, -1}, ys[4] = {-1, -1, -1, -1};
        ASSERT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, 1, 21), 0);
        expectCorners(shot, xs, ys, d.corners, tol);
    }
}

// The large layouts are placed from a cyan-blue and a blue patch found by hue;
// without them the chart is not found and the corners stay as they were.
TEST(ChartFinder, LargeLayoutsArePlacedFromTwoReferencePatches)
{
    struct Case {
        const char* name;
        bool withReferences;
    };
    for (const Case& c : {Case{"references present", true}, Case{"references absent", false}}) {
        SCOPED_TRACE(c.name);
        ChartDrawing d;
        d.columns = 24;
        d.rows = 16;
        d.patch = 10;
        d.gap = 3;
        const double pitch = d.patch + d.gap;
        d.corners[0] = {20, 20};
        d.corners[1] = {20 + 24 * pitch, 20};
        d.corners[2] = {20, 20 + 16 * pitch};
        d.corners[3] = {20 + 24 * pitch, 20 + 16 * pitch};
        const bool refs = c.withReferences;
        // Warm hues elsewhere, so that nothing else competes with the references.
        d.colourAt = [refs](int row, int column) {
            if (refs && row == 12 && column == 13)
                return QColor::fromHsv(210, 255, 190);
            if (refs && row == 12 && column == 19)
                return QColor::fromHsv(240, 255, 190);
            const int i = row * 24 + column;
            return QColor::fromHsv((i * 67) % 150, 120 + (i * 37) % 136, 120 + (i * 53) % 71);
        };
        Shot shot = render(d);
        double xs[4] = {-1, -1, -1, -1}, ys[4] = {-1, -1, -1, -1};
        ASSERT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, 16, 24),
                  refs ? 0 : kChartNotFound);
        if (refs) {
            // Extrapolated 13 pitches from the references, which take the
            // pitch as gapless: within one pitch.
            expectCorners(shot, xs, ys, d.corners, pitch);
        } else {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(xs[k], -1);
                EXPECT_EQ(ys[k], -1);
            }
        }
    }
}

// Shots without a chart, tiny and degenerate images give the not-found code
// and leave the corners alone (the sanitizer build checks every access).
TEST(ChartFinder, ShotsWithoutAChartAreNotFound)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> pixels;
    };
    std::vector<uint32_t> noise(200 * 150);
    std::mt19937 rng(3);
    for (uint32_t& p : noise)
        p = rng() & 0xFFFFFFu;
    std::vector<uint32_t> oneSquare(200 * 150, 0x808080u);
    for (int y = 40; y < 100; ++y)
        for (int x = 60; x < 120; ++x)
            oneSquare[size_t(y) * 200 + x] = 0xE03030u;
    std::vector<uint32_t> gradient(200 * 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            gradient[size_t(y) * 200 + x] = uint32_t(y * 255 / 149) << 16 | 0x4080u;
    const Case cases[] = {
        {"1x1", 1, 1, {0xFFFFFFu}},
        {"2x2", 2, 2, {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}},
        {"1x50 column", 1, 50, std::vector<uint32_t>(50, 0x123456u)},
        {"50x1 row", 50, 1, std::vector<uint32_t>(50, 0x123456u)},
        {"blank", 200, 150, std::vector<uint32_t>(200 * 150, 0xC0C0C0u)},
        {"black", 200, 150, std::vector<uint32_t>(200 * 150, 0u)},
        {"noise", 200, 150, noise},
        {"one square", 200, 150, oneSquare},
        {"vertical gradient", 200, 150, gradient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels = c.pixels;
        double xs[4] = {0.1, 0.9, 0.1, 0.9}, ys[4] = {0.1, 0.1, 0.9, 0.9};
        EXPECT_EQ(findChartCorners(pixels.data(), c.width, c.height, xs, ys, 4, 4, 6), kChartNotFound);
        EXPECT_EQ(xs[0], 0.1);
        EXPECT_EQ(xs[1], 0.9);
        EXPECT_EQ(ys[2], 0.9);
        EXPECT_EQ(ys[3], 0.9);
    }
    double xs[4] = {}, ys[4] = {};
    uint32_t one = 0;
    EXPECT_EQ(findChartCorners(nullptr, 10, 10, xs, ys, 4, 4, 6), kChartNotFound);
    EXPECT_EQ(findChartCorners(&one, 0, 1, xs, ys, 4, 4, 6), kChartNotFound);
    EXPECT_EQ(findChartCorners(&one, 1, 0, xs, ys, 4, 4, 6), kChartNotFound);
    EXPECT_EQ(findChartCorners(&one, -3, -3, xs, ys, 4, 4, 6), kChartNotFound);
}

// The brightest pixel becomes white; a channel the brightest pixel lacks
// becomes 0 everywhere; alpha is dropped.
TEST(ChartFinder, WhiteBalancesThePixelsInPlace)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> in, out;
    };
    const Case cases[] = {
        {"gains", {0xFFC86432u, 0x80643219u, 0x00000000u}, {0x00FFFFFFu, 0x007F7F7Fu, 0x00000000u}},
        {"missing green", {0x00C80064u, 0x00646432u}, {0x00FF00FFu, 0x007F007Fu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels = c.in;
        double xs[4] = {}, ys[4] = {};
        findChartCorners(pixels.data(), int(pixels.size()), 1, xs, ys, 4, 4, 6);
        EXPECT_EQ(pixels, c.out);
    }
}

// Dark grey patches (lightness below 20, unsaturated) seed no candidate unless
// the layout is one whose seeds need only a lightness of 1.
TEST(ChartFinder, DarkPatchesCountOnlyForLowThresholdLayouts)
{
    struct Case {
        int columns, rows;
        uint16_t code;
    };
    const Case cases[] = {{6, 4, kChartNotFound}, {15, 15, 0}, {20, 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        ChartDrawing d = uprightChart();
        // After white balance (the background is brightest) the patches have
        // a lightness of 19, distinct from the black frame.
        d.patchColour = QColor(37, 37, 37);
        d.frameColour = Qt::black;
        Shot shot = render(d);
        double xs[4] = {}, ys[4] = {};
        EXPECT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, c.rows, c.columns),
                  c.code);
    }
}

TEST(ChartFinder, ShapeClusterAndChainRules)
{
    // Twice as wide as high: no patch for a grid chart, a patch of a strip.
    EXPECT_FALSE(chartfinder::patchShapeValid(40 * 20, 40, 20, 1.25f));
    EXPECT_TRUE(chartfinder::patchShapeValid(40 * 20, 40, 20, 2.5f));
    EXPECT_FALSE(chartfinder::patchShapeValid(20 * 20 / 2, 20, 20, 1.25f));
    EXPECT_FALSE(chartfinder::patchShapeValid(40, 40, 0, 2.5f));
    EXPECT_TRUE(chartfinder::areasCluster(100, 140));
    EXPECT_TRUE(chartfinder::areasCluster(140, 100));
    EXPECT_FALSE(chartfinder::areasCluster(100, 141));
    struct Step {
        double d;
        int count;
    };
    for (const Step& s : {Step{1.0, 1}, Step{1.5, 1}, Step{2.0, 2}, Step{3.0, 3}, Step{3.5, 3}, Step{3.6, 0}}) {
        SCOPED_TRACE(s.d);
        EXPECT_EQ(chartfinder::chainStepCount(s.d * 10, 10), s.count);
    }
}

// Calls keep their working state to themselves: overlapping calls give what
// one call alone gives.
TEST(ChartFinder, OverlappingCallsAgree)
{
    const Shot shot = render(turned(3));
    std::vector<uint32_t> alone = shot.pixels;
    double xs[4] = {}, ys[4] = {};
    ASSERT_EQ(findChartCorners(alone.data(), shot.width, shot.height, xs, ys, 4, 4, 6), 0);
    constexpr int kThreads = 4;
    std::vector<std::vector<uint32_t>> copies(kThreads, shot.pixels);
    double txs[kThreads][4] = {}, tys[kThreads][4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            findChartCorners(copies[size_t(i)].data(), shot.width, shot.height, txs[i], tys[i], 4, 4, 6);
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(txs[i][k], xs[k]);
            EXPECT_EQ(tys[i][k], ys[k]);
        }
}
// A few squares that are no chart: the outline the search would propose has
// two corners in one point. That is no chart found, not a success.
TEST(ChartFinder, OutlinesThatAreNoQuadrilateralAreNotFound)
{
    struct Square {
        double x, y;
    };
    struct Case {
        const char* name;
        std::vector<Square> squares;
    };
    const Case cases[] = {
        {"three squares on a diagonal", {{30, 30}, {150, 110}, {280, 200}}},
        {"two squares in opposite corners", {{30, 30}, {280, 200}}},
        {"four squares in a staircase", {{30, 30}, {75, 75}, {120, 120}, {165, 165}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No chart: it is drawn in the background's colour.
        ChartDrawing d = uprightChart();
        d.frameColour = QColor(190, 190, 190);
        d.colourAt = [](int, int) { return QColor(190, 190, 190); };
        const std::vector<Square> squares = c.squares;
        d.extra = [squares](QPainter& p) {
            for (size_t i = 0; i < squares.size(); ++i)
                p.fillRect(QRectF(squares[i].x, squares[i].y, kPatch, kPatch), paletteColour(int(3 * i)));
        };
        Shot shot = render(d);
        double xs[4] = {0.1, 0.9, 0.1, 0.9}, ys[4] = {0.1, 0.1, 0.9, 0.9};
        EXPECT_EQ(findChartCorners(shot.pixels.data(), shot.width, shot.height, xs, ys, 4, 4, 6), kChartNotFound);
        EXPECT_EQ(xs[1], 0.9);
        EXPECT_EQ(ys[2], 0.9);
    }
}
