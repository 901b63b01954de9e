// One correction entry: its starting deltas (the full difference to the
// reference, hue differences the short way round) and setters that are
// always heard.
#include "views/k4_QaColorCorrectionItem.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// (a, b) of a chroma at a hue angle in degrees.
void polar(double chroma, double hue, double& a, double& b)
{
    a = chroma * std::cos(hue * M_PI / 180.0);
    b = chroma * std::sin(hue * M_PI / 180.0);
}

} // namespace

TEST(QaColorCorrectionItem, StartsWithTheFullDifferenceToTheReference)
{
    struct Case {
        const char* name;
        double inC, inHue, refC, refHue; // a, b given as chroma and hue
        double inL, refL;
        bool lightnessOnly;
        double dL, dC, dh;
    };
    const Case cases[] = {
        {"hue difference of 350 is -10", 30, 5, 30, 355, 50, 50, false, 0, 0, -10},
        {"hue difference of -190 is 170", 30, 200, 30, 10, 50, 50, false, 0, 0, 170},
        {"chroma and lightness", 10, 0, 20, 0, 50, 52, false, 2, 10, 0},
        {"a neutral counts as hue 0", 0, 0, 20, 90, 40, 40, false, 0, 20, 90},
        {"lightness only", 30, 5, 40, 200, 50, 55.5, true, 5.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double inA, inB, refA, refB;
        polar(c.inC, c.inHue, inA, inB);
        polar(c.refC, c.refHue, refA, refB);
        const k4_QaColorCorrectionItem item("#102030", 1, 2, 0, 5, c.inL, inA, inB, c.inC, c.inHue, c.refL, refA, refB,
                                            c.lightnessOnly, false);
        EXPECT_NEAR(item.deltaLab_L(), c.dL, 1e-9);
        EXPECT_NEAR(item.deltaLab_C(), c.dC, 1e-9);
        EXPECT_NEAR(item.deltaLab_h(), c.dh, 1e-9);
        EXPECT_NEAR(item.deltaLab_a(), c.lightnessOnly ? 0.0 : refA - inA, 1e-9);
        EXPECT_NEAR(item.deltaLab_b(), c.lightnessOnly ? 0.0 : refB - inB, 1e-9);
    }
}

TEST(QaColorCorrectionItem, HueDifferencesFoldIntoHalfATurn)
{
    const struct {
        double in, out;
    } cases[] = {{350, -10}, {-190, 170}, {180, 180}, {-180, -180}, {540, 180}, {-725, -5}, {1e12, -80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(k4_QaColorCorrectionItem::normalizeHueDifference(c.in), c.out, 1e-3);
    }
    EXPECT_TRUE(std::isnan(k4_QaColorCorrectionItem::normalizeHueDifference(std::nan(""))));
    EXPECT_TRUE(std::isinf(k4_QaColorCorrectionItem::normalizeHueDifference(std::numeric_limits<double>::infinity())))
        << "returned, not looped over";
}

TEST(QaColorCorrectionItem, SettersEmitEvenForTheSameValueAndRecomputeNothing)
{
    k4_QaColorCorrectionItem item("#000000", 0, 0, 2, 0, 50, 1, 1, std::sqrt(2.0), 45, 50, 0, 0, false, true);
    QSignalSpy spy(&item, &k4_QaColorCorrectionItem::deltaLab_aChanged);
    QSignalSpy other(&item, &k4_QaColorCorrectionItem::deltaLab_CChanged);
    const double before = item.deltaLab_C();
    item.setDeltaLab_a(3.0);
    item.setDeltaLab_a(3.0);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(item.deltaLab_C(), before);

    item.computeDeltas();
    EXPECT_EQ(spy.count(), 2) << "computeDeltas emits nothing";
    EXPECT_NEAR(item.deltaLab_a(), -1.0, 1e-12);
}
