// Sampling patches and the white frame through the grid, on images of our own
// behind RawImageIF, and the hand-over from the chart finder to the grid.
#include "PatchGridTestSupport.h"
#include "charts/ChartFinder.h"
#include "charts/PatchGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A grid of one cell whose sampling quad is exactly the given corners
// (top-left, top-right, bottom-left, bottom-right).
PatchGrid oneCell(QPoint tl, QPoint tr, QPoint bl, QPoint br)
{
    PatchGrid g;
    g.setSize(QSize(1000, 1000));
    g.setLayout(1, 1, 1.0);
    g.setCorners(tl, tr, bl, br);
    g.setPatchQuad(0, 0, 1.0);
    return g;
}

// 16-bit, one channel: value 100 x + 1000 y.
PatchGridTestImage ramp(uint32_t width, uint32_t height, uint16_t channels = 1)
{
    PatchGridTestImage image(width, height, channels, 16);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint16_t c = 0; c < channels; ++c)
                image.set16(x, y, c, uint16_t(100 * x + 1000 * y + c));
    return image;
}

double deviation(const std::vector<double>& values)
{
    double mean = 0, squares = 0;
    for (double v : values)
        mean += v;
    mean /= double(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(values.size()));
}

} // namespace

// Every third pixel from the span's left end, rows from the top of the quad
// to the row above its bottom; row 0, column 0 and anything outside the
// image are never read.
TEST(PatchGridSampling, AveragesEveryThirdPixelOfTheQuadRows)
{
    const PatchGridTestImage image = ramp(12, 8);
    struct Case {
        const char* name;
        QPoint tl, tr, bl, br;
        std::vector<int> xs, ys;
        // Moves the quad by mapPatchQuad.
        int shiftX = 0;
    };
    const Case cases[] = {
        {"inside", {2, 2}, {8, 2}, {2, 5}, {8, 5}, {2, 5, 8}, {2, 3, 4}},
        {"at row and column 0", {0, 0}, {6, 0}, {0, 3}, {6, 3}, {3, 6}, {1, 2}},
        {"past the right and bottom edge", {6, 4}, {20, 4}, {6, 10}, {20, 10}, {6, 9}, {4, 5, 6, 7}},
        {"left of the image keeps the step", {6, 1}, {15, 1}, {6, 2}, {15, 2}, {2, 5}, {1}, -10},
    };
    Target target = chartTarget(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchGrid g = oneCell(c.tl, c.tr, c.bl, c.br);
        g.mapPatchQuad(QTransform::fromTranslate(c.shiftX, 0));
        g.samplePatch(0, 0, &target, &image, false);
        std::vector<double> values;
        for (int y : c.ys)
            for (int x : c.xs)
                values.push_back(100.0 * x + 1000.0 * y);
        double mean = 0;
        for (double v : values)
            mean += v;
        mean /= double(values.size());
        const Patch* p = target.patch(0);
        ASSERT_EQ(p->channelCount(), 1u);
        EXPECT_NEAR(p->chartValue(0), mean, 1e-9);
        EXPECT_NEAR(p->chartSpread(), deviation(values), 1e-6);
    }
}

// A slanted quad: each row samples from its own left crossing.
TEST(PatchGridSampling, FollowsTheSlantedEdgesRowByRow)
{
    const PatchGridTestImage image = ramp(40, 20);
    PatchGrid g = oneCell({10, 2}, {20, 2}, {4, 8}, {14, 8});
    Target target = chartTarget(1, 1);
    g.samplePatch(0, 0, &target, &image, false);
    // Row y starts at x = 10 - (y - 2) and ends at 20 - (y - 2).
    std::vector<double> values;
    for (int y = 2; y < 8; ++y)
        for (int x = 10 - (y - 2); x <= 20 - (y - 2); x += 3)
            values.push_back(100.0 * x + 1000.0 * y);
    double mean = 0;
    for (double v : values)
        mean += v;
    EXPECT_NEAR(target.patch(0)->chartValue(0), mean / double(values.size()), 1e-9);
}

// Channel means on the 16-bit scale per channel, the mean of the channel
// deviations as the spread; the second set leaves the chart values alone.
TEST(PatchGridSampling, StoresChartAndSecondSetsPerChannel)
{
    const PatchGridTestImage image = ramp(12, 8, 3);
    PatchGrid g = oneCell({2, 2}, {8, 2}, {2, 5}, {8, 5});
    Target target = chartTarget(1, 1);
    g.samplePatch(0, 0, &target, &image, false);
    const Patch* p = target.patch(0);
    ASSERT_EQ(p->channelCount(), 3u);
    const double sd = std::sqrt(10000.0 * 6.0 + 1e6 * 2.0 / 3.0);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(p->chartValue(c), 3500.0 + c, 1e-9);
    EXPECT_NEAR(p->chartSpread(), sd, 1e-6);

    PatchGridTestImage flat(12, 8, 3, 16);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            for (uint16_t c = 0; c < 3; ++c)
                flat.set16(x, y, c, uint16_t(1000 * (c + 1)));
    g.samplePatch(0, 0, &target, &flat, true);
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(p->secondValue(c), 1000.0 * (c + 1));
        EXPECT_NEAR(p->chartValue(c), 3500.0 + c, 1e-9);
    }
    EXPECT_DOUBLE_EQ(p->secondSpread(), 0.0);
    EXPECT_NEAR(p->chartSpread(), sd, 1e-6);
}

TEST(PatchGridSampling, CountsAFull8BitValueAs65535)
{
    PatchGridTestImage image(10, 10, 1, 8);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x)
            image.set8(x, y, 0, 255);
    PatchGrid g = oneCell({1, 1}, {8, 1}, {1, 8}, {8, 8});
    Target target = chartTarget(1, 1);
    g.samplePatch(0, 0, &target, &image, false);
    EXPECT_DOUBLE_EQ(target.patch(0)->chartValue(0), 65535.0);
    EXPECT_DOUBLE_EQ(target.patch(0)->chartSpread(), 0.0);
}

// More channels than the sums hold: the patch gets ten, nothing overruns.
// A white image with more channels than the chart fills only the chart's.
TEST(PatchGridSampling, KeepsChannelCountsWithinTheSums)
{
    const PatchGridTestImage wide = ramp(12, 8, 12);
    PatchGrid g = oneCell({2, 2}, {8, 2}, {2, 5}, {8, 5});
    Target target = chartTarget(1, 1);
    g.samplePatch(0, 0, &target, &wide, false);
    const Patch* p = target.patch(0);
    ASSERT_EQ(p->channelCount(), 10u);
    EXPECT_NEAR(p->chartValue(9), 3509.0, 1e-9);

    const PatchGridTestImage chart = ramp(12, 8, 3);
    g.samplePatch(0, 0, &target, &chart, false);
    ASSERT_EQ(p->channelCount(), 3u);
    g.sampleWhitePatch(0, 0, &target, &wide);
    EXPECT_EQ(p->channelCount(), 3u);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(p->whiteValue(c), 3500.0 + c, 1e-9);
    EXPECT_DOUBLE_EQ(p->whiteValue(3), 0.0);
    EXPECT_GT(p->whiteSpread(), 0.0);
}

// No white image, or one without pixels, zeroes the patch's white values.
TEST(PatchGridSampling, MissingWhiteImageZeroesTheWhiteValues)
{
    const PatchGridTestImage chart = ramp(12, 8, 3);
    PatchGridTestImage released = ramp(12, 8, 3);
    released.release();
    PatchGrid g = oneCell({2, 2}, {8, 2}, {2, 5}, {8, 5});
    Target target = chartTarget(1, 1);
    const Patch* p = target.patch(0);
    for (const RawImageIF* white : {static_cast<const RawImageIF*>(nullptr), static_cast<const RawImageIF*>(&released)}) {
        g.samplePatch(0, 0, &target, &chart, false);
        g.sampleWhitePatch(0, 0, &target, &chart);
        ASSERT_GT(p->whiteValue(0), 0.0);
        g.sampleWhitePatch(0, 0, &target, white);
        for (uint32_t c = 0; c < 3; ++c)
            EXPECT_DOUBLE_EQ(p->whiteValue(c), 0.0);
        EXPECT_DOUBLE_EQ(p->whiteSpread(), 0.0);
    }
}

// Quads that cover no sampled pixel, and an even float area whose variance
// comes out a hair below zero by rounding: finite values, never NaN.
TEST(PatchGridSampling, EmptyQuadsAndEvenAreasGiveFiniteValues)
{
    const PatchGridTestImage image = ramp(12, 8, 3);
    Target target = chartTarget(2, 2);
    const Patch* p = target.patch(0);

    PatchGrid g = oneCell({100, 100}, {120, 100}, {100, 120}, {120, 120});
    g.samplePatch(0, 0, &target, &image, false);
    ASSERT_EQ(p->channelCount(), 3u);
    for (uint32_t c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(p->chartValue(c), 0.0);
    EXPECT_DOUBLE_EQ(p->chartSpread(), 0.0);

    // An empty layout collapses every cell onto point 0.
    PatchGrid empty;
    empty.setSize(QSize(12, 8));
    empty.setCorners({2, 2}, {8, 2}, {2, 5}, {8, 5});
    empty.setLayout(0, 0, 1.0);
    empty.setPatchQuad(1, 1, 0.5);
    empty.samplePatch(1, 1, &target, &image, false);
    EXPECT_DOUBLE_EQ(target.patch(3)->chartSpread(), 0.0);
    EXPECT_FALSE(std::isnan(target.patch(3)->chartValue(0)));

    PatchGridTestImage even(40, 40, 1, 32);
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 40; ++x)
            even.setFloat(x, y, 0, 0.1f);
    PatchGrid wide = oneCell({1, 1}, {39, 1}, {1, 39}, {39, 39});
    wide.samplePatch(0, 0, &target, &even, false);
    EXPECT_NEAR(p->chartValue(0), 0.1f * 65535.0, 1e-6);
    EXPECT_GE(p->chartSpread(), 0.0);
    EXPECT_LT(p->chartSpread(), 1e-3);
}

TEST(PatchGridSampling, FloatSamplesStayOnThe16BitScale)
{
    PatchGridTestImage image(10, 10, 3, 32);
    for (uint32_t y = 0; y < 10; ++y)
        for (uint32_t x = 0; x < 10; ++x) {
            image.setFloat(x, y, 0, 2.0f);
            image.setFloat(x, y, 1, -0.5f);
            image.setFloat(x, y, 2, NAN);
        }
    PatchGrid g = oneCell({1, 1}, {8, 1}, {1, 8}, {8, 8});
    Target target = chartTarget(1, 1);
    g.samplePatch(0, 0, &target, &image, false);
    const Patch* p = target.patch(0);
    EXPECT_DOUBLE_EQ(p->chartValue(0), 65535.0);
    EXPECT_DOUBLE_EQ(p->chartValue(1), 0.0);
    EXPECT_DOUBLE_EQ(p->chartValue(2), 0.0);
    EXPECT_DOUBLE_EQ(p->chartSpread(), 0.0);
}

// Three-channel integer images (nearly every shot) are summed by a path of
// their own; it must give the very values the general path gives each
// channel alone: the same image split into three one-channel images, on
// noise, in a slanted quad cut by the image's edges.
TEST(PatchGridSampling, RgbImagesSampleAsTheirChannelsAlone)
{
    for (int bits : {8, 16}) {
        SCOPED_TRACE(std::to_string(bits) + "-bit");
        const uint32_t width = 97, height = 61;
        PatchGridTestImage rgb(width, height, 3, bits);
        PatchGridTestImage single[3] = {{width, height, 1, bits}, {width, height, 1, bits}, {width, height, 1, bits}};
        uint32_t state = 12345;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint16_t c = 0; c < 3; ++c) {
                    state = state * 1664525u + 1013904223u;
                    const uint16_t v = uint16_t(state >> 16);
                    if (bits == 8) {
                        rgb.set8(x, y, c, uint8_t(v));
                        single[c].set8(x, y, 0, uint8_t(v));
                    } else {
                        rgb.set16(x, y, c, v);
                        single[c].set16(x, y, 0, v);
                    }
                }
        const QPoint quads[][4] = {
            {{13, 4}, {70, 9}, {6, 50}, {66, 58}},
            {{-20, -7}, {120, 3}, {-5, 70}, {110, 90}},
        };
        for (const auto& q : quads) {
            PatchGrid g = oneCell(q[0], q[1], q[2], q[3]);
            Target together = chartTarget(1, 1), alone = chartTarget(1, 1);
            g.samplePatch(0, 0, &together, &rgb, false);
            double spreads = 0.0;
            for (uint32_t c = 0; c < 3; ++c) {
                g.samplePatch(0, 0, &alone, &single[c], false);
                EXPECT_EQ(together.patch(0)->chartValue(c), alone.patch(0)->chartValue(0)) << "channel " << c;
                spreads += alone.patch(0)->chartSpread();
            }
            EXPECT_EQ(together.patch(0)->chartSpread(), spreads / 3);
            EXPECT_GT(together.patch(0)->chartSpread(), 1000.0);
        }
    }
}

// A drawn chart of known patch values, upright and in perspective, in each
// sample type: every patch samples to its drawn value with no spread. The
// perspective chart gets all nine points from the known placement (stage
// two), as a user would place them.
TEST(PatchGridSampling, SamplesTheDrawnValuesOfAChart)
{
    struct Placement {
        const char* name;
        QPointF corners[4];
    };
    const Placement placements[] = {
        {"upright", {{40, 30}, {268, 30}, {268, 182}, {40, 182}}},
        {"perspective", {{52, 24}, {300, 48}, {286, 215}, {30, 190}}},
    };
    for (const Placement& pl : placements) {
        for (int bits : {8, 16, 32}) {
            SCOPED_TRACE(std::string(pl.name) + " " + std::to_string(bits) + "-bit");
            DrawnChart chart;
            for (int k = 0; k < 4; ++k)
                chart.corners[k] = pl.corners[k];
            PatchGridTestImage image(340, 240, 3, bits);
            chart.render(image);

            PatchGrid g;
            g.setSize(QSize(340, 240));
            g.setLayout(chart.rows, chart.columns, 1.0);
            g.setStageTwo();
            const double half[9][2] = {{0, 0}, {0.5, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}, {0.5, 0.5}};
            for (int i = 0; i < 9; ++i)
                g.setPoint(i, chart.at(half[i][0] * chart.columns, half[i][1] * chart.rows));

            Target target = chartTarget(chart.columns, chart.rows);
            for (int r = 0; r < chart.rows; ++r) {
                for (int c = 0; c < chart.columns; ++c) {
                    g.setPatchQuad(unsigned(c), unsigned(r), 0.4);
                    g.mapPatchQuad(QTransform());
                    g.samplePatch(unsigned(c), unsigned(r), &target, &image, false);
                    const Patch* p = target.patchAt(c, r);
                    ASSERT_EQ(p->channelCount(), 3u);
                    for (uint32_t ch = 0; ch < 3; ++ch)
                        EXPECT_NEAR(p->chartValue(ch), DrawnChart::value(c, r, int(ch)), 0.01) << c << "," << r;
                    EXPECT_NEAR(p->chartSpread(), 0.0, 0.01) << c << "," << r;
                }
            }
        }
    }
}

// The chart finder proposes the corners of a drawn chart; the grid placed on
// them samples the drawn colours.
TEST(PatchGridSampling, SamplesTheChartTheFinderFound)
{
    DrawnChart chart;
    chart.corners[0] = {50, 40};
    chart.corners[1] = {50 + 6 * chart.pitch(), 43};
    chart.corners[2] = {52 + 6 * chart.pitch(), 40 + 4 * chart.pitch()};
    chart.corners[3] = {48, 38 + 4 * chart.pitch()};
    const int width = 360, height = 260;
    PatchGridTestImage image(width, height, 3, 8);
    chart.render(image);

    std::vector<uint32_t> argb(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            argb[size_t(y) * width + x] = 0xFF000000u | uint32_t(image.value8(x, y, 0)) << 16 |
                                          uint32_t(image.value8(x, y, 1)) << 8 | image.value8(x, y, 2);
    double xs[4] = {}, ys[4] = {};
    ASSERT_EQ(findChartCorners(argb.data(), width, height, xs, ys, 4, chart.rows, chart.columns), 0);
    auto corner = [&](int k) { return QPoint(qRound(xs[k] * width), qRound(ys[k] * height)); };

    PatchGrid g;
    g.setSize(QSize(width, height));
    g.setLayout(chart.rows, chart.columns, 1.0);
    g.setCorners(corner(0), corner(1), corner(2), corner(3));
    Target target = chartTarget(chart.columns, chart.rows);
    for (int r = 0; r < chart.rows; ++r) {
        for (int c = 0; c < chart.columns; ++c) {
            g.setPatchQuad(unsigned(c), unsigned(r), 0.4);
            g.samplePatch(unsigned(c), unsigned(r), &target, &image, false);
            const Patch* p = target.patchAt(c, r);
            for (uint32_t ch = 0; ch < 3; ++ch)
                EXPECT_DOUBLE_EQ(p->chartValue(ch), DrawnChart::value(c, r, int(ch))) << c << "," << r;
            EXPECT_DOUBLE_EQ(p->chartSpread(), 0.0) << c << "," << r;
        }
    }
}
