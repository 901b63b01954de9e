#include "views/GainModulation.h"
#include "views/QcLabCodec.h"
#include "views/QcPaintPass.h"
#include "views/QcPaintRules.h"
#include "views/QualityControl.h"

#include "QcMethodLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(QualityControl, MethodNamesAndReportKeys)
{
    EXPECT_EQ(qcMethodName(0), QStringLiteral("Metamorfoze V2 Extra Light"));
    EXPECT_EQ(qcMethodName(5), QStringLiteral("ISO/TS 19264 Level C"));
    EXPECT_EQ(qcMethodName(10), QStringLiteral("Custom"));
    EXPECT_EQ(qcMethodReportKey(3), QStringLiteral("ISO_A"));
    EXPECT_EQ(qcMethodReportKey(8), QStringLiteral("MetaFull"));
    EXPECT_EQ(qcMethodReportKey(10), QStringLiteral("CUSTOM"));
    EXPECT_TRUE(qcMethodName(11).isEmpty() && qcMethodReportKey(-1).isEmpty());
}

TEST(QualityControl, RoundsJudgedValuesHalfUpToOneDecimal)
{
    struct Case {
        double in, out;
    };
    for (const Case& c : {Case{2.05, 2.1}, Case{1.25, 1.3}, Case{-0.05, 0.0}, Case{-0.15, -0.1}, Case{2.04, 2.0},
                          Case{-1, -1}, Case{2.8299, 2.8}}) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(roundToTenth(c.in), c.out);
    }
    EXPECT_TRUE(std::isnan(roundToTenth(std::nan(""))));
}

namespace {

// A gain-modulation pair whose reference step is 25 L*: the gain is the
// measured step times 4, exact in single precision.
struct PairMeasure {
    double measuredDark, measuredLight;
};

QVector<GainModPair> measuredPair(const PairMeasure& m, const QcThresholds& limits)
{
    QVector<GainModPair> pairs = buildGainModPairs({{QStringLiteral("dark"), 50}, {QStringLiteral("light"), 75}});
    EXPECT_EQ(pairs.size(), 1);
    EXPECT_EQ(recordGainModMeasurement(pairs, QStringLiteral("light"), m.measuredLight, limits), nullptr);
    EXPECT_NE(recordGainModMeasurement(pairs, QStringLiteral("dark"), m.measuredDark, limits), nullptr);
    return pairs;
}

// Measured lightnesses giving `gain` percent; highlight pairs lie at 85 and above.
PairMeasure pairAt(double gain, bool highlight)
{
    const double dark = highlight ? 85 : 40;
    return {dark, dark + gain / 4};
}

struct Judged {
    bool neutral = false;
    double deltaE = 0, deltaL = 0, chroma1 = 0, chroma2 = 0;
};

} // namespace

// One table over every method: each row is one patch (rounded values as the
// paint pass judges them), an optional gain pair and the chart's mean, with
// the tolerance result and the verdict expected.
TEST(QualityControl, ToleranceAndVerdictOverAllMethods)
{
    struct Case {
        std::string name;
        int method;
        Judged patch;
        bool withPair;
        PairMeasure pair;
        double mean;
        bool withinTolerance, verdict;
    };
    // The store's limits of each method, applied in turn as a user would.
    std::vector<QcThresholds> limitsOf;
    for (int m = 0; m <= 11; ++m)
        limitsOf.push_back(testLimitsOfMethod(m));
    std::vector<Case> cases;
    for (int m = 0; m <= 11; ++m) {
        const QcThresholds& t = limitsOf[size_t(m)];
        const std::string tag = "method " + std::to_string(m) + ": ";
        const bool byDeltaE = m == 6 || m == 7 || m == 8 || m == 10;
        const bool judged = m <= 10;
        const bool pairsCount = m != 10;
        cases.push_back({tag + "colour patch at the max delta-E", m, {false, t.maxDeltaE}, false, {}, 0, true, true});
        cases.push_back({tag + "colour patch above the max delta-E", m, {false, t.maxDeltaE + 0.1}, false, {}, 0,
                         !judged, !judged});
        cases.push_back({tag + "neutral at the light limit", m, {true, 0.1, -t.neutralLight}, false, {}, 0, true, true});
        cases.push_back({tag + "neutral above the light limit", m, {true, 0.1, -(t.neutralLight + 0.1)}, false, {}, 0,
                         !judged, !judged});
        cases.push_back({tag + "neutral chroma term 1 above its limit", m, {true, 0.1, 0, t.neutralChroma + 0.1, 0},
                         false, {}, 0, !(judged && byDeltaE), !(judged && byDeltaE)});
        cases.push_back({tag + "neutral chroma term 2 above its limit", m, {true, 0.1, 0, 0, -(t.neutralChroma + 0.01)},
                         false, {}, 0, !(judged && !byDeltaE), !(judged && !byDeltaE)});
        cases.push_back({tag + "neutral delta-E above the neutral limit", m, {true, roundToTenth(t.neutralDeltaE + 0.1)},
                         false, {}, 0, !(judged && byDeltaE), !(judged && byDeltaE)});
        cases.push_back({tag + "mean at the overall limit", m, {}, false, {}, t.overallDeltaE, true, true});
        cases.push_back({tag + "mean above the overall limit", m, {}, false, {}, t.overallDeltaE + 0.01, true, false});
        cases.push_back({tag + "gain at the high limit", m, {}, true, pairAt(t.gainHi, false), 0, true, true});
        cases.push_back({tag + "gain above the high limit", m, {}, true, pairAt(t.gainHi + 1, false), 0, true,
                         !pairsCount});
        cases.push_back({tag + "gain at the low limit", m, {}, true, pairAt(t.gainLo, false), 0, true, true});
        cases.push_back({tag + "gain below the low limit", m, {}, true, pairAt(t.gainLo - 1, false), 0, true,
                         !pairsCount});
        cases.push_back({tag + "highlight gain at its high limit", m, {}, true, pairAt(t.highlightGainHi, true), 0,
                         true, true});
        cases.push_back({tag + "highlight gain above its high limit", m, {}, true,
                         pairAt(t.highlightGainHi + 1, true), 0, true, !pairsCount});
        cases.push_back({tag + "highlight gain below its low limit", m, {}, true,
                         pairAt(t.highlightGainLo - 1, true), 0, true, !pairsCount});
    }
    // The cases the rules are known by.
    const QcThresholds &m6 = limitsOf[6], &m2 = limitsOf[2];
    ASSERT_EQ(m6.neutralDeltaE, 2.83);
    cases.push_back({"method 6: neutral dE 2.9 fails the neutral delta-E although dL and dC pass", 6,
                     {true, 2.9, 1.0, 1.0, 0.5}, false, {}, 0, false, false});
    cases.push_back({"method 2: the same patch passes", 2, {true, 2.9, 1.0, 1.0, 0.5}, false, {}, 0, true, true});
    cases.push_back({"method 2: ... unless |dAB| exceeds the chroma limit", 2,
                     {true, 2.9, 1.0, 1.0, m2.neutralChroma + 0.1}, false, {}, 0, false, false});
    cases.push_back({"without a conversion every value is -1 and passes", 8, {true, -1, -1, -1, -1}, false, {}, 0,
                     true, true});
    cases.push_back({"a pair at 88 and 86 is judged by the highlight limits", 8, {}, true, {86, 88}, 0, true,
                     /* gain 8 is far below 80 */ false});
    cases.push_back({"gain 120 passes the gain limits when one patch is below 85", 8, {}, true, {84, 114}, 0, true,
                     true});
    cases.push_back({"gain 120 fails the highlight limits", 8, {}, true, {85, 115}, 0, true, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QcThresholds& limits = limitsOf[size_t(c.method)];
        const bool ok = isPatchWithinTolerance(limits, c.method, c.patch.neutral, c.patch.deltaE, c.patch.deltaL,
                                               c.patch.chroma1, c.patch.chroma2);
        EXPECT_EQ(ok, c.withinTolerance);
        const QVector<GainModPair> pairs = c.withPair ? measuredPair(c.pair, limits) : QVector<GainModPair>();
        EXPECT_EQ(qcChartVerdict(!ok, c.method, pairs, c.mean > 0 ? 10 : 0, c.mean, limits), c.verdict);
    }
}

TEST(GainModulation, PairsNeutralsTenApartInLightnessOrder)
{
    const QVector<NeutralPatchLightness> walks[] = {
        {{"a", 20}, {"b", 25}, {"c", 40}, {"d", 90}},
        {{"d", 90}, {"c", 40}, {"b", 25}, {"a", 20}},
        {{"c", 40}, {"a", 20}, {"d", 90}, {"b", 25}},
    };
    for (const auto& walk : walks) {
        const QVector<GainModPair> pairs = buildGainModPairs(walk);
        ASSERT_EQ(pairs.size(), 2);
        EXPECT_EQ(pairs[0].name1, QStringLiteral("a"));
        EXPECT_EQ(pairs[0].name2, QStringLiteral("c"));
        EXPECT_EQ(pairs[1].name1, QStringLiteral("b"));
        EXPECT_EQ(pairs[1].name2, QStringLiteral("d"));
        EXPECT_FLOAT_EQ(pairs[1].referenceL2, 90);
    }
    // Exactly 10 apart pairs; 9.99 does not; equal lightness keeps walk order.
    EXPECT_EQ(buildGainModPairs({{"x", 30}, {"y", 40}}).size(), 1);
    EXPECT_TRUE(buildGainModPairs({{"x", 30}, {"y", 39.99}}).isEmpty());
    const auto tie = buildGainModPairs({{"p", 30}, {"q", 30}, {"r", 45}});
    ASSERT_EQ(tie.size(), 1);
    EXPECT_EQ(tie[0].name1, QStringLiteral("p"));
}

TEST(GainModulation, GainOnlyOnceBothAreMeasured)
{
    const QcThresholds t = kQcThresholdsAtStart;
    QVector<GainModPair> pairs = buildGainModPairs({{"dark", 50}, {"light", 75}});
    EXPECT_EQ(recordGainModMeasurement(pairs, "other", 60, t), nullptr);
    EXPECT_EQ(recordGainModMeasurement(pairs, "dark", 0, t), nullptr); // black measured as 0 never completes
    EXPECT_EQ(recordGainModMeasurement(pairs, "light", 75, t), nullptr);
    EXPECT_FALSE(pairs[0].computed);
    const GainModPair* done = recordGainModMeasurement(pairs, "dark", 55, t);
    ASSERT_NE(done, nullptr);
    EXPECT_FLOAT_EQ(done->gain, 80);
    EXPECT_TRUE(done->passed);
    EXPECT_TRUE(allGainModPairsPassed(pairs));
}

TEST(QcLabCodec, RoundTripsAndKeepsNeutralAtTheLegacyOffset)
{
    const double neutral[3] = {50, 0, 0};
    const QcLab16 n = encodeQcLab16(neutral);
    EXPECT_EQ(n[1], 0x8000);
    EXPECT_EQ(n[2], 0x8000);
    const double white[3] = {100, -128, 127.99609375};
    EXPECT_EQ(encodeQcLab16(white), (QcLab16{0xFFFF, 0, 0xFFFF}));
    const double outside[3] = {-3, 200, std::nan("")};
    EXPECT_EQ(encodeQcLab16(outside), (QcLab16{0, 0xFFFF, 0}));

    for (double L = 0; L <= 100; L += 12.5)
        for (double a = -120; a <= 120; a += 7.3) {
            const double lab[3] = {L, a, -a / 2};
            double back[3];
            decodeQcLab16(encodeQcLab16(lab), back);
            EXPECT_NEAR(back[0], L, 100.0 / 65535 / 2 + 1e-12);
            EXPECT_NEAR(back[1], a, 1.0 / 256 / 2 + 1e-12);
            EXPECT_NEAR(back[2], -a / 2, 1.0 / 256 / 2 + 1e-12);
        }
}

TEST(QcPaintRules, WhichPatchesAreTestedAndHowTheyAreFilled)
{
    EXPECT_TRUE(qcIsToleranceTested(0, true, false));
    EXPECT_TRUE(qcIsToleranceTested(2, true, false));
    EXPECT_FALSE(qcIsToleranceTested(3, true, false)); // lightness control shows them
    EXPECT_FALSE(qcIsToleranceTested(4, true, false));
    EXPECT_TRUE(qcIsToleranceTested(3, false, false));
    EXPECT_FALSE(qcIsToleranceTested(0, false, true)); // spot measuring

    EXPECT_EQ(qcSignalFill(true, -1, 0.0, true), QColor(0, 240, 0));
    EXPECT_EQ(qcSignalFill(true, -1, 25, false), QColor(255, 0, 0));
    EXPECT_EQ(qcSignalFill(true, 1.5, 1.5, false), QColor(255, 0, 0));
    EXPECT_FALSE(qcSignalFill(true, 1.5, 1.6, true).has_value()); // display colour
    EXPECT_FALSE(qcSignalFill(true, -1, -1, true).has_value());   // not converted
    EXPECT_FALSE(qcSignalFill(false, -1, 1, true).has_value());

    EXPECT_EQ(qcUniformityColor(1), QColor(0, 255, 0));
    EXPECT_EQ(qcUniformityColor(2.9), QColor(255, 255, 0));
    EXPECT_EQ(qcUniformityColor(5), QColor(255, 100, 0));
    EXPECT_EQ(qcUniformityColor(5.01), QColor(255, 0, 0));
    EXPECT_EQ(qcReflectionColor(9, 30000, 0.06, 4), QColor(255, 255, 0));    // 2 above its reference
    EXPECT_EQ(qcReflectionColor(9, 30000, 0.085, 4), QColor(255, 100, 200)); // 4.5 above
    EXPECT_EQ(qcReflectionColor(0, 30000, 0.1, 4), QColor(200, 0, 200));     // 6 above
    EXPECT_EQ(qcReflectionColor(9, 0, 0.06, 4), QColor(255, 0, 0));          // no uniformity mean
    EXPECT_EQ(qcReflectionColor(0.5, 30000, 0.03, 4), QColor(0, 255, 0));    // below its reference

    EXPECT_EQ(qcSpotLabel(true, 5), QStringLiteral("GB"));
    EXPECT_EQ(qcSpotLabel(false, 5), QStringLiteral("PR"));
    EXPECT_EQ(qcSpotLabel(false, 16), QStringLiteral("S8"));
    EXPECT_TRUE(qcSpotLabel(false, 4).isEmpty() && qcSpotLabel(false, 17).isEmpty());
    EXPECT_EQ(qcSpotHighlightColor({200, 200, 200}), QColor(255, 0, 0));
    EXPECT_EQ(qcSpotHighlightColor({10, 90, 10}), QColor(255, 0, 0));
    EXPECT_EQ(qcSpotHighlightColor({90, 10, 10}), QColor(0, 255, 0));
    EXPECT_TRUE(qcNeedsOutline(false, 3001, 0) && qcNeedsOutline(false, 0, 3));
    EXPECT_FALSE(qcNeedsOutline(true, 9000, 3) || qcNeedsOutline(false, 3000, 0));
}
