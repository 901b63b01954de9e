#include "framework/tSRO_BezierLut.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

tSRO_BezierLut tableOf(const std::map<double, double>& points, int size, int maximum)
{
    tSRO_BezierLut lut;
    for (const auto& p : points)
        lut.addPoint(p.first, p.second);
    lut.setLutSize(size);
    lut.setMaxValue(maximum);
    return lut;
}

} // namespace

TEST(BezierLut, GoldenTables)
{
    struct Run {
        int first;
        int last;
        int value;
    };
    struct Case {
        const char* name;
        std::map<double, double> points;
        int size;
        int maximum;
        std::vector<Run> runs;
    };
    std::vector<Run> identity;
    for (int j = 0; j < 256; ++j)
        identity.push_back({j, j, j});
    const Case cases[] = {
        {"straight line, 8 bit", {{0, 0}, {100, 100}}, 256, 255, identity},
        // The per-entry averaging runs below the straight line.
        {"straight line, 16 bit",
         {{0, 0}, {100, 100}},
         256,
         65535,
         {{0, 0, 0}, {1, 1, 227}, {2, 2, 463}, {3, 3, 711}, {4, 4, 997}, {5, 5, 1232}, {128, 128, 32822},
          {253, 253, 65000}, {254, 254, 65250}, {255, 255, 65535}}},
        // Before the first point: its level truncated to a whole number on
        // 0 to 100 (20 of 20.5); from the last point on: its level.
        {"inner points", {{10, 20.5}, {90, 80}}, 256, 255, {{0, 24, 51}, {25, 25, 52}, {26, 26, 53}, {229, 255, 204}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_BezierLut lut = tableOf(c.points, c.size, c.maximum);
        const std::vector<int>& table = lut.getLut();
        ASSERT_EQ(table.size(), static_cast<size_t>(c.size));
        for (const Run& r : c.runs) {
            for (int j = r.first; j <= r.last; ++j)
                EXPECT_EQ(table[static_cast<size_t>(j)], r.value) << "entry " << j;
        }
    }
}

TEST(BezierLut, FewerThanTwoPointsGiveNoTable)
{
    tSRO_BezierLut lut;
    EXPECT_TRUE(lut.isEmpty());
    EXPECT_TRUE(lut.getLut().empty());
    EXPECT_EQ(lut.getValue(0.5), 0.0);

    lut.addPoint(40, 60);
    EXPECT_FALSE(lut.isEmpty());
    lut.calculateLut();
    EXPECT_TRUE(lut.getLut().empty());
    EXPECT_EQ(lut.getValue(0.5), 0.0);

    lut.addPoint(100, 100);
    EXPECT_EQ(lut.getLut().size(), 256u);
    lut.clear();
    EXPECT_TRUE(lut.isEmpty());
    EXPECT_TRUE(lut.getLut().empty());
}

TEST(BezierLut, ChangesRecomputeAndCopiesKeepTheTable)
{
    tSRO_BezierLut lut = tableOf({{0, 0}, {100, 100}}, 256, 255);
    EXPECT_EQ(lut.getLut()[255], 255);

    lut.setMaxValue(255);
    lut.setLutSize(256);
    EXPECT_EQ(lut.getLut()[255], 255);

    lut.setMaxValue(1023);
    EXPECT_EQ(lut.getLut()[255], 1023);
    lut.setLutSize(4096);
    ASSERT_EQ(lut.getLut().size(), 4096u);
    EXPECT_EQ(lut.getLut()[4095], 1023);

    // A second point at the same x replaces the first.
    lut.addPoint(100, 50);
    EXPECT_EQ(lut.getLut()[4095], 512);

    tSRO_BezierLut copy;
    copy = lut;
    lut.clear();
    EXPECT_EQ(copy.getLut().size(), 4096u);
    EXPECT_EQ(copy.getLut()[4095], 512);
    EXPECT_TRUE(lut.getLut().empty());
}

TEST(BezierLut, ValuesInterpolateTheTableAndClampTheirArgument)
{
    tSRO_BezierLut lut = tableOf({{0, 0}, {100, 100}}, 256, 255);
    EXPECT_NEAR(lut.getValue(0.5), 0.5, 1.0 / 255);
    EXPECT_NEAR(lut.getValue(1.0), 1.0, 1e-12);
    EXPECT_EQ(lut.getValue(-0.5), lut.getValue(0.0));
    EXPECT_EQ(lut.getValue(1.5), lut.getValue(1.0));

    // Halfway between two entries is their mean.
    const double x = 10.5 / 255;
    EXPECT_NEAR(lut.getValue(x) * 255, (lut.getValue(10.0 / 255) + lut.getValue(11.0 / 255)) * 255 / 2, 1e-9);

    tSRO_BezierLut flat = tableOf({{0, 0}, {100, 100}}, 256, 0);
    EXPECT_EQ(flat.getValue(0.5), 0.0) << "no output range, no value";
}

TEST(BezierLut, PointsOffTheScaleStayInsideTheTable)
{
    const std::map<double, double> cases[] = {
        {{-50, 10}, {150, 90}},
        {{-1e300, 0}, {1e300, 100}},
        {{120, 20}, {130, 40}},
        {{-30, 20}, {-10, 40}},
    };
    for (const auto& points : cases) {
        SCOPED_TRACE(points.begin()->first);
        for (int size : {1, 256, 5000}) {
            tSRO_BezierLut lut = tableOf(points, size, 255);
            const std::vector<int>& table = lut.getLut();
            ASSERT_EQ(table.size(), static_cast<size_t>(size));
            for (int v : table) {
                EXPECT_GE(v, 0);
                EXPECT_LE(v, 255);
            }
            const double value = lut.getValue(0.5);
            EXPECT_EQ(value, value) << "not a number";
        }
    }
}
