#include "views/QcEvaluationContext.h"
#include "views/QcPaintPass.h"
#include "views/QcPaintRules.h"
#include "views/QcPatchEvaluator.h"
#include "views/QcStatisticsPass.h"

#include "QcMethodLimits.h"
#include "QcTestChart.h"

#include "colour/CIEColorimetry.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_DngColourRules.h"
#include "tests/engine/DngJudge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr int32_t kDE2000 = 2;

QcViewFacts viewOver(const SrgbOracle& oracle, tSRO_ColorMatchIF* toLab)
{
    QcViewFacts view;
    view.imageProfile = oracle.srgb();
    view.toLab = toLab;
    view.deltaEType = kDE2000;
    return view;
}

// The chart of the statistics tests: colour patches, two neutral steps 30 L*
// apart (one gain-modulation pair), a uniformity and a reflection patch, an
// excluded patch, and a patch that is never sampled.
std::unique_ptr<Target> statisticsChart()
{
    return makeQcTarget(4, {{"N", 52, 40, 25},
                            {"GB", 30, 0, 0},
                            {"N", 60, -30, 40},
                            {"I", 50, 0, 0},
                            {"GB", 60, 0.5, -0.5},
                            {"LC", 95, 0, 0},
                            {"BK", 8, 0, 0},
                            {"N", 70, 10, 70}});
}

} // namespace

TEST(QcEvaluation, MeasuresThroughTheImageProfileLikeLcms)
{
    SrgbOracle oracle;
    ASSERT_TRUE(oracle.ready());
    const MatchPtr toLab = oracle.toLabMatch();
    auto target = makeQcTarget(1, {{"N", 50, 0, 0}});
    QcPatchEvaluator evaluator(QcJobFacts(), *target, viewOver(oracle, toLab.get()));
    ASSERT_TRUE(evaluator.hasLabConversion());
    EXPECT_EQ(evaluator.context().deviceSpace, sigRGB);
    EXPECT_EQ(evaluator.context().deviceBits, 16);

    Patch& patch = *target->patch(0);
    const std::array<double, 3> colours[] = {{0.5, 0.5, 0.5}, {1, 1, 1}, {0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};
    for (const auto& rgb : colours) {
        SCOPED_TRACE(::testing::Message() << rgb[0] << " " << rgb[1] << " " << rgb[2]);
        patch.setChannelCount(3);
        std::array<double, 3> exact{};
        for (uint32_t c = 0; c < 3; ++c) {
            patch.setChartValue(c, rgb[c] * 65535);
            exact[c] = qRound(rgb[c] * 65535) / 65535.0;
        }
        const std::array<double, 3> theirs = oracle.labOf(exact);
        const QcPatchEvaluation e = evaluator.evaluate(patch, QcPassKind::Statistics);
        ASSERT_TRUE(e.converted);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(e.measuredLab[size_t(c)], theirs[size_t(c)], 0.01) << "component " << c;
        if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) {
            // The version-4 offset would put a neutral half a unit off.
            EXPECT_NEAR(e.measuredLab[1], 0, 0.05);
            EXPECT_NEAR(e.measuredLab[2], 0, 0.05);
        }
    }
}

TEST(QcEvaluation, DifferencesOfBothPassesAndOfGrayProfiles)
{
    const LabTriple measured{52, 12, -4}, reference{50, 10, -5};
    const QcPatchEvaluation paint = qcDifferences(measured, reference, kDE2000, false, QcPassKind::Paint);
    const QcPatchEvaluation stats = qcDifferences(measured, reference, kDE2000, false, QcPassKind::Statistics);
    double dL = 0;
    const double expected = tSRO_ColorimetryIF::deltaE(measured.data(), reference.data(),
                                                       tSRO_ColorimetryIF::dE2000, &dL);
    EXPECT_DOUBLE_EQ(paint.deltaE, expected);
    EXPECT_DOUBLE_EQ(paint.deltaL, dL);
    EXPECT_GT(dL, 0); // measured is lighter: the lightness term keeps its sign
    const double paintAB[3] = {52, 10, -5}, statsAB[3] = {50, 12, -4};
    EXPECT_DOUBLE_EQ(paint.deltaAB, tSRO_ColorimetryIF::deltaE(measured.data(), paintAB, tSRO_ColorimetryIF::dE2000));
    EXPECT_DOUBLE_EQ(stats.deltaAB, tSRO_ColorimetryIF::deltaE(statsAB, reference.data(), tSRO_ColorimetryIF::dE2000));
    EXPECT_DOUBLE_EQ(stats.deltaA, 2);
    EXPECT_DOUBLE_EQ(stats.deltaB, 1);

    const QcPatchEvaluation gray = qcDifferences(measured, reference, kDE2000, true, QcPassKind::Statistics);
    EXPECT_DOUBLE_EQ(gray.deltaE, std::fabs(gray.deltaL));
    EXPECT_EQ(gray.deltaAB, 0);
    EXPECT_EQ(gray.deltaC, 0);
    EXPECT_EQ(gray.deltaH, 0);
    EXPECT_EQ(gray.deltaA, 0);
    EXPECT_EQ(gray.deltaB, 0);
}

TEST(QcEvaluationContext, ProfileKindAndDeviceSpace)
{
    QcJobFacts job;
    job.cameraProfileType = 1;
    job.c1ProfileType = 2;
    job.iccProfileType = 3;
    struct Case {
        const char* name;
        bool raw, transfer, c1;
        int32_t type;
    };
    for (const Case& c : {Case{"raw shots, DCP", true, false, false, 1}, Case{"raw shots, C1", true, false, true, 2},
                          Case{"transfer functions", false, true, false, 2}, Case{"plain ICC", false, false, true, 3}}) {
        SCOPED_TRACE(c.name);
        job.allShotsRaw = c.raw;
        job.allShotsHaveTransferFunction = c.transfer;
        job.c1InsteadOfDcp = c.c1;
        EXPECT_EQ(qcProfileType(job), c.type);
    }
    EXPECT_EQ(qcDeviceSpace(1, nullptr), iccSignature("GRAY"));
    EXPECT_EQ(qcDeviceSpace(4, nullptr), sigCMYK);
    EXPECT_EQ(qcDeviceSpace(5, nullptr), iccSignature("5CLR"));
    EXPECT_EQ(qcDeviceSpace(10, nullptr), iccSignature("ACLR"));
    EXPECT_EQ(qcDeviceSpace(15, nullptr), iccSignature("FCLR"));
    EXPECT_EQ(qcDeviceSpace(3, nullptr), sigRGB);
    EXPECT_EQ(qcDeviceSpace(16, nullptr), sigRGB);
    SrgbOracle oracle;
    EXPECT_EQ(qcDeviceSpace(0, oracle.srgb()), sigRGB);

    // One sampled channel or the gray type code make a gray profile.
    auto target = makeQcTarget(1, {{"N", 50, 0, 0}});
    target->patch(0)->setChannelCount(1);
    EXPECT_TRUE(makeQcEvaluationContext(job, *target, nullptr, 0, 0).grayProfile);
    target->patch(0)->setChannelCount(3);
    EXPECT_FALSE(makeQcEvaluationContext(job, *target, nullptr, 0, 0).grayProfile);
    job.iccProfileType = kGrayProfileType;
    EXPECT_TRUE(makeQcEvaluationContext(job, *target, nullptr, 0, 0).grayProfile);
    target->patch(0)->setChannelCount(6);
    const QcEvaluationContext n = makeQcEvaluationContext(job, *target, nullptr, 0, 0);
    EXPECT_EQ(n.deviceBits, 8);
    EXPECT_EQ(n.deviceChannels, 6);
}

TEST(QcEvaluationContext, DeviceSamplesFromShadingFactorsExposureAndFilmCurve)
{
    auto target = makeQcTarget(1, {{"N", 50, 0, 0}});
    target->setChannelFactorCount(3);
    target->setChannelFactor(0, 2.0);
    target->setChannelFactor(1, 0.5);
    target->setChannelFactor(2, 1.0);
    target->setExposureScale(1.5);
    Patch& patch = *target->patch(0);
    patch.setChannelCount(3);
    patch.setChartValue(0, 10000);
    patch.setChartValue(1, 20000);
    patch.setChartValue(2, 60000);
    patch.setWhiteValue(1, 257 * 200); // white channel 1 read at 200 of 255

    QcJobFacts job;
    job.chartPath = QStringLiteral("/shots/chart.tif");
    std::array<uint16_t, kQcMaxChannels> s;

    struct Case {
        const char* name;
        bool transfer;
        QString chart;
        double whiteLevel;
        std::array<uint16_t, 3> expected;
    };
    const Case cases[] = {
        // No factors without transfer functions; J applies.
        {"exposure only", false, "/shots/chart.tif", 0, {15000, 30000, 65535}},
        {"factors with transfer functions", true, "/shots/chart.tif", 0, {30000, 15000, 65535}},
        {"chart data ignores the exposure scale", true, "/shots/chart.txt", 0, {20000, 10000, 60000}},
        // Shading: Y x 100 / 200.
        {"shading by the white channel", false, "/shots/chart.TXT", 100, {5000, 10000, 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job.allShotsHaveTransferFunction = c.transfer;
        job.chartPath = c.chart;
        const QcEvaluationContext ctx = makeQcEvaluationContext(job, *target, nullptr, c.whiteLevel, 1);
        qcDeviceSamples(ctx, patch, s);
        EXPECT_EQ(s[0], c.expected[0]);
        EXPECT_EQ(s[1], c.expected[1]);
        EXPECT_EQ(s[2], c.expected[2]);
        EXPECT_EQ(s[3], 0);
    }

    // A white value of 0 does not divide.
    patch.setWhiteValue(1, 0);
    QcEvaluationContext ctx = makeQcEvaluationContext(job, *target, nullptr, 100, 1);
    EXPECT_DOUBLE_EQ(qcShadedValue(ctx, patch, 0), 10000);

    // A film curve maps Y f / 65535 and scales by J afterwards.
    tSRO_BezierLut lut;
    lut.addPoint(0, 0);
    lut.addPoint(100, 100);
    job.filmCurveLut = &lut;
    job.chartPath = QStringLiteral("/shots/chart.tif");
    job.allShotsHaveTransferFunction = false;
    ctx = makeQcEvaluationContext(job, *target, nullptr, 0, 1);
    qcDeviceSamples(ctx, patch, s);
    EXPECT_EQ(s[0], qRound(lut.getValue(10000 / 65535.0) * 1.5 * 65535));
    EXPECT_EQ(s[2], 65535); // clamped

    // 8-bit samples of an n-colour space.
    ctx.deviceBits = 8;
    ctx.filmCurveLut = nullptr;
    qcDeviceSamples(ctx, patch, s);
    EXPECT_EQ(s[0], 58); // 15000 / 257 = 58.37
    EXPECT_EQ(s[2], 255);
}

TEST(QcEvaluation, ReferenceFromSpectrumUnderTheDcpTemperatureOrTheJobIlluminant)
{
    auto target = makeQcTarget(1, {{"N", 50, 0, 0}});
    Patch& patch = *target->patch(0);
    std::vector<double> reflectance;
    for (int nm = 380; nm <= 730; nm += 10)
        reflectance.push_back(0.1 + 0.8 * (nm - 380) / 350.0); // reddish ramp
    patch.setSpectralReference(reflectance.data(), uint32_t(reflectance.size()), 380, 10, nullptr);
    const LabTriple d50{patch.referenceLab(0), patch.referenceLab(1), patch.referenceLab(2)};

    auto labUnder = [&](const CIEColorimetry& calc) {
        Patch probe;
        probe.setSpectralReference(reflectance.data(), uint32_t(reflectance.size()), 380, 10,
                                   SharedColorimetry(&calc, [](const CIEColorimetry*) {}));
        return LabTriple{probe.referenceLab(0), probe.referenceLab(1), probe.referenceLab(2)};
    };
    const LabTriple underA = labUnder(CIEColorimetry(tSRO_ColorimetryIF::ill_A, 0));
    const LabTriple underD65 = labUnder(CIEColorimetry(tSRO_ColorimetryIF::ill_D65, 0));
    ASSERT_GT(std::fabs(underA[1] - d50[1]), 1);

    tSRO_ColorProfileDCP dcp;
    QcViewFacts view;
    view.imageProfile = &dcp;
    struct Case {
        double kelvin;
        LabTriple expected;
    };
    for (const Case& c : {Case{2856, underA}, Case{4499, underA}, Case{4500, d50}, Case{5500, d50},
                          Case{5501, underD65}, Case{6500, underD65}, Case{0, d50}}) {
        SCOPED_TRACE(c.kelvin);
        dcp.setTargetTemperature(c.kelvin);
        QcPatchEvaluator evaluator(QcJobFacts(), *target, view);
        const LabTriple lab = evaluator.referenceLab(patch);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(lab[i], c.expected[i], 1e-4);
        // The patch is back on the default calculator.
        EXPECT_NEAR(patch.referenceLab(1), d50[1], 1e-4);
    }

    // Not a DCP: the job's illuminant spectrum with its observer.
    const Spectrum d65 = *CIEColorimetry(tSRO_ColorimetryIF::ill_D65, 0).illuminantSpectrum();
    QcJobFacts job;
    job.illuminant = &d65;
    job.observer = QStringLiteral("2 degree");
    view.imageProfile = nullptr;
    QcPatchEvaluator evaluator(job, *target, view);
    const LabTriple lab = evaluator.referenceLab(patch);
    EXPECT_NEAR(lab[1], underD65[1], 1e-3);
    // A patch without a spectrum keeps its stored Lab.
    const auto plain = makeQcTarget(1, {{"N", 41, 5, 6}});
    const LabTriple stored = evaluator.referenceLab(*plain->patch(0));
    EXPECT_NEAR(stored[0], 41, 1e-4);
    EXPECT_NEAR(stored[2], 6, 1e-4);
}

TEST(QcStatisticsPass, RowsSummariesHistogramAndVerdict)
{
    SrgbOracle oracle;
    ASSERT_TRUE(oracle.ready());
    const MatchPtr toLab = oracle.toLabMatch();
    const MatchPtr toRgb(tSRO_createColorMatch(oracle.genericLab(), oracle.srgb(),
                                               tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    auto target = statisticsChart();
    const QString perturbed = QStringLiteral("A3");
    std::set<std::pair<int, int>> sampledCells;
    const QcPatchSampler sampler = [&](int32_t c, int32_t r, double fraction) {
        EXPECT_EQ(fraction, 0.4);
        sampledCells.insert({c, r});
        Patch& p = *target->patchAt(c, r);
        if (p.name() == QLatin1String("A8"))
            return; // never sampled: all means stay 0
        oracle.sample(p, p.name() == perturbed ? -25 : 0);
    };

    QcStatisticsPassInputs inputs;
    inputs.limits = testLimitsOfMethod(qcMetamorfozeFull);
    inputs.qcMethod = qcMetamorfozeFull;
    inputs.labToDefaultRgb = toRgb.get();
    QcStatistics statistics(kDE2000);
    DeltaEHistogram histogram;
    QcPatchEvaluator evaluator(QcJobFacts(), *target, viewOver(oracle, toLab.get()));
    runQcStatisticsPass(evaluator, *target, sampler, inputs, statistics, histogram);

    EXPECT_EQ(sampledCells.count({3, 0}), 0u); // the excluded patch is not sampled
    ASSERT_EQ(statistics.patches.size(), 6);   // neither excluded nor unsampled patches make rows
    QStringList names;
    for (const QcPatchRow& row : statistics.patches) {
        names << row.name;
        EXPECT_EQ(row.index, names.size());
        const bool isPerturbed = row.name == perturbed;
        EXPECT_EQ(row.passed, !isPerturbed) << row.name.toStdString();
        EXPECT_EQ(row.toleranceColor, isPerturbed ? QColor(255, 0, 0) : QColor(0, 240, 0));
        if (!isPerturbed) {
            EXPECT_LT(row.deltaE, 0.05) << row.name.toStdString();
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(row.measuredRgb[c], row.referenceRgb[c], 0.002);
        }
    }
    EXPECT_EQ(names.join(' '), QStringLiteral("A1 A2 A3 A5 A6 A7"));

    const QcPatchRow& bad = statistics.patches[2];
    EXPECT_GT(bad.deltaE, inputs.limits.maxDeltaE);
    EXPECT_NEAR(bad.deltaL, bad.measuredLab[0] - bad.referenceLab[0], 0.6); // CIEDE2000's weighted term
    const QcPatchRow& first = statistics.patches[0];
    EXPECT_NEAR(first.deviceValues[0], oracle.rgbOf(52, 40, 25)[0], 1e-9);
    EXPECT_NEAR(first.referenceRgb[0], oracle.rgbOf(52, 40, 25)[0], 0.002);

    // The neutral pair (A2 at L* 30, A5 at 60) carries its gain on the later patch.
    const QcPatchRow& light = statistics.patches[3];
    EXPECT_TRUE(light.isNeutral);
    EXPECT_TRUE(light.hasGainMod);
    EXPECT_EQ(light.gainModPartner, QStringLiteral("A2"));
    EXPECT_NEAR(light.gainMod, 100, 0.5);
    EXPECT_FALSE(statistics.patches[1].hasGainMod);

    EXPECT_EQ(statistics.allSummary.count, 6);
    EXPECT_EQ(statistics.uniformitySummary.count, 1);
    EXPECT_EQ(statistics.reflectionSummary.count, 1);
    EXPECT_DOUBLE_EQ(statistics.allSummary.peak, bad.deltaE);
    EXPECT_NEAR(statistics.allSummary.mean, histogramMean(histogram), 1e-12);
    int counted = 0;
    for (const auto& entry : histogram)
        counted += entry.second;
    EXPECT_EQ(counted, 6);
    // Mean within the overall limit: the shot fails with its failed row.
    EXPECT_FALSE(statistics.qcPassed);
    EXPECT_TRUE(statistics.qcShown);
    EXPECT_EQ(statistics.qcMethod, qcMetamorfozeFull);
}

// Just under and just over each kind of limit, a row of the statistics (a
// report's row) passes exactly when the window's paint pass passes its patch:
// values rounded to one decimal, neutral patches by lightness, chroma and,
// where the method has one, the neutral delta-E.
TEST(QcStatisticsPass, RowsShowTheWindowsVerdictOfEachPatch)
{
    SrgbOracle oracle;
    ASSERT_TRUE(oracle.ready());
    const MatchPtr toLab = oracle.toLabMatch();
    struct Case {
        const char* name;
        int method;
        bool neutral;
        LabTriple offset; // reference minus measured; delta-E 76 is its length
        bool passed;
    };
    const Case cases[] = {
        {"colour at 10.04 rounds to the limit", qcMetamorfozeV2Full, false, {0, 0, 10.04}, true},
        {"colour at 10.06 is over it", qcMetamorfozeV2Full, false, {0, 0, 10.06}, false},
        {"custom colour at 10.04 rounds to its limit", qcCustom, false, {0, 0, 10.04}, true},
        {"neutral light at 2.04", qcMetamorfozeV2Full, true, {-2.04, 0, 0}, true},
        {"neutral light at 2.06", qcMetamorfozeV2Full, true, {-2.06, 0, 0}, false},
        {"neutral 2.86 off, a method without the neutral delta-E", qcMetamorfozeV2Full, true, {0, -2.86, 0}, true},
        {"neutral 2.86 off, a method with the neutral delta-E", qcMetamorfozeFull, true, {0, -2.86, 0}, false},
        {"neutral 2.80 off, a method with the neutral delta-E", qcMetamorfozeFull, true, {0, -2.80, 0}, true},
        {"neutral 2.86 off under custom", qcCustom, true, {0, -2.86, 0}, false},
        {"neutral chroma at 3.06", qcMetamorfozeV2Full, true, {0, -3.06, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QcChartPatch chartPatch =
            c.neutral ? QcChartPatch{QStringLiteral("GB"), 50, 0, 0} : QcChartPatch{QStringLiteral("N"), 55, 30, -20};
        auto target = makeQcTarget(1, {chartPatch});
        Patch& patch = *target->patchAt(0, 0);
        oracle.sample(patch);
        QcViewFacts view = viewOver(oracle, toLab.get());
        view.deltaEType = 0; // delta-E 76: the offset's length, exactly
        QcPatchEvaluator evaluator(QcJobFacts(), *target, view);
        QcThresholds limits = testLimitsOfMethod(c.method);
        if (c.method == qcCustom)
            limits = {10, 100, 2, 3, 2.83, 80, 108, 70, 130};
        limits.overallDeltaE = 100; // the chart of one patch: its mean is its delta-E
        // The reference the offset away from what the patch measures.
        evaluator.fillDeviceImage(patch);
        LabTriple measured;
        ASSERT_TRUE(evaluator.convertToLab(measured));
        patch.setLabReference(measured[0] + c.offset[0], measured[1] + c.offset[1], measured[2] + c.offset[2]);

        QcStatisticsPassInputs inputs;
        inputs.limits = limits;
        inputs.qcMethod = c.method;
        QcStatistics statistics(0);
        DeltaEHistogram histogram;
        runQcStatisticsPass(evaluator, *target, QcPatchSampler(), inputs, statistics, histogram);
        ASSERT_EQ(statistics.patches.size(), 1);
        const QcPatchRow& row = statistics.patches[0];
        const double length = std::hypot(c.offset[0], c.offset[1], c.offset[2]);
        EXPECT_NEAR(row.deltaE, length, 0.005);

        QcPaintPass window(evaluator, *target, limits, c.method, QcPaintSeeds());
        evaluator.fillDeviceImage(patch);
        const bool shown = window.testPatch(window.evaluateFilled(patch), c.neutral);
        EXPECT_EQ(shown, c.passed) << "the window";
        EXPECT_EQ(row.passed, c.passed) << "the row, at delta-E " << row.deltaE;
        EXPECT_EQ(row.toleranceColor, c.passed ? qcPassColor() : qcFailColor());
        EXPECT_EQ(statistics.qcPassed, c.passed) << "the report's headline with its row";
    }
}

TEST(QcStatisticsPass, NoConversionNoRows)
{
    SrgbOracle oracle;
    auto target = statisticsChart();
    QcStatistics statistics(kDE2000);
    DeltaEHistogram histogram;
    QcPatchEvaluator evaluator(QcJobFacts(), *target, viewOver(oracle, nullptr));
    runQcStatisticsPass(evaluator, *target, [&](int32_t c, int32_t r, double) { oracle.sample(*target->patchAt(c, r)); },
                        QcStatisticsPassInputs(), statistics, histogram);
    EXPECT_TRUE(statistics.patches.isEmpty());
    EXPECT_TRUE(histogram.empty());
    EXPECT_TRUE(statistics.qcPassed); // as the window's square: nothing judged failed
}

TEST(QcPaintPass, RunningFiguresAndVerdict)
{
    SrgbOracle oracle;
    ASSERT_TRUE(oracle.ready());
    const MatchPtr toLab = oracle.toLabMatch();
    auto target = statisticsChart();
    QcPatchEvaluator evaluator(QcJobFacts(), *target, viewOver(oracle, toLab.get()));

    struct Case {
        const char* name;
        int method;
        double shiftOfA3;    // L* offset of the colour patch A3
        double shiftOfA5;    // L* offset of the light neutral (gain pair partner)
        bool verdict;
        int failedRows;      // rows a report shows red
        double overallDeltaE = -1; // the method's own when negative
    };
    const Case cases[] = {
        {"all patches reproduce their reference", qcMetamorfozeFull, 0, 0, true, 0},
        {"one colour patch beyond the max delta-E", qcMetamorfozeFull, 15, 0, false, 1},
        {"a collapsed neutral step fails its pair", qcMetamorfozeFull, 0, -18, false, 1},
        {"under the custom method the collapsed neutral fails by its lightness", qcCustom, 0, -18, false, 1},
        {"method beyond 10 tests no patch but pairs", 11, 0, -18, false, 1},
        {"the mean beyond the overall limit, every patch within its own", qcMetamorfozeFull, 6, 0, false, 0, 0.5},
    };
    // One chart judged after another: the record says this chart's verdict,
    // the window's, whatever the one before was.
    QcStatistics statistics(kDE2000);
    DeltaEHistogram histogram;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeltaEHistogram before{{0.25, 1}, {7.5, 2}};
        const QcPaintSeeds seeds = qcPaintSeeds(before);
        EXPECT_EQ(seeds.maximum, 7.5);
        EXPECT_EQ(seeds.minimum, 0.25);
        QcThresholds limits = testLimitsOfMethod(c.method);
        if (c.overallDeltaE >= 0)
            limits.overallDeltaE = c.overallDeltaE;
        QcPaintPass pass(evaluator, *target, limits, c.method, seeds);
        ASSERT_EQ(pass.gainModPairs().size(), 1);
        double largest = 0;
        for (int32_t r = 0; r < target->rows(); ++r)
            for (int32_t col = 0; col < target->columns(); ++col) {
                Patch& p = *target->patchAt(col, r);
                if (p.type() == patchIgnored)
                    continue;
                oracle.sample(p, p.name() == "A3" ? c.shiftOfA3 : p.name() == "A5" ? c.shiftOfA5 : 0);
                evaluator.fillDeviceImage(p);
                const QcPaintPatch judged = pass.evaluateFilled(p);
                ASSERT_TRUE(judged.evaluation.converted);
                largest = std::max(largest, judged.evaluation.deltaE);
                EXPECT_DOUBLE_EQ(judged.deltaE, roundToTenth(judged.evaluation.deltaE));
                pass.testPatch(judged, p.type() == patchGrayStep);
            }
        EXPECT_EQ(pass.count(), 7);
        EXPECT_EQ(pass.maximum(), std::max(7.5, largest)); // seeded by the statistics before the pass
        EXPECT_LT(pass.minimum(), 0.05);                   // replaced by the first patch
        EXPECT_EQ(pass.verdict(), c.verdict) << "the window's square";

        QcStatisticsPassInputs inputs;
        inputs.limits = limits;
        inputs.qcMethod = c.method;
        statistics.reset(kDE2000);
        histogram.clear();
        runQcStatisticsPass(evaluator, *target, QcPatchSampler(), inputs, statistics, histogram);
        EXPECT_EQ(statistics.qcPassed, c.verdict) << "the report's headline";
        int failed = 0;
        for (const QcPatchRow& row : statistics.patches)
            failed += row.passed ? 0 : 1;
        EXPECT_EQ(failed, c.failedRows) << "the report's red rows";
    }
}

TEST(QcPaintPass, CustomMethodIgnoresAFailingPair)
{
    SrgbOracle oracle;
    const MatchPtr toLab = oracle.toLabMatch();
    auto target = makeQcTarget(2, {{"GB", 30, 0, 0}, {"GB", 60, 0, 0}});
    QcPatchEvaluator evaluator(QcJobFacts(), *target, viewOver(oracle, toLab.get()));
    for (int method : {qcCustom, qcMetamorfozeFull}) {
        SCOPED_TRACE(method);
        QcThresholds limits = testLimitsOfMethod(method);
        limits.neutralLight = 100; // the light patch's dL alone passes
        limits.neutralDeltaE = 100;
        limits.overallDeltaE = 100;
        QcPaintPass pass(evaluator, *target, limits, method, QcPaintSeeds());
        for (int32_t col = 0; col < 2; ++col) {
            Patch& p = *target->patchAt(col, 0);
            oracle.sample(p, col == 1 ? -15 : 0); // gain 50 %
            evaluator.fillDeviceImage(p);
            EXPECT_TRUE(pass.testPatch(pass.evaluateFilled(p), true));
        }
        EXPECT_FALSE(pass.gainModPairs()[0].passed);
        EXPECT_EQ(pass.verdict(), method == qcCustom);
    }
}

TEST(QcPaintRules, LightnessControlMeansAndDeviation)
{
    auto target = makeQcTarget(3, {{"LC", 95, 0, 0}, {"LC", 95, 0, 0}, {"BK", 5, 0, 0}});
    const double whites[2][3] = {{60000, 60000, 60000}, {58000, 59000, 60000}};
    for (int i = 0; i < 2; ++i) {
        Patch& p = *target->patch(i);
        p.setChannelCount(3);
        for (uint32_t c = 0; c < 3; ++c)
            p.setChartValue(c, whites[i][c]);
    }
    Patch& black = *target->patch(2);
    black.setChannelCount(1);
    black.setChartValue(0, 3000);
    QcEvaluationContext ctx;
    const QcLightnessMeans means = qcLightnessMeans(ctx, *target);
    EXPECT_EQ(means.uniformity[0], 59000);
    EXPECT_EQ(means.uniformity[2], 60000);
    EXPECT_EQ(means.reflection[1], 3000); // one-channel chart: channel 0 thrice
    // 1000 of 65535 from the mean: 1.53 % of full scale.
    EXPECT_NEAR(qcLightnessDeviation(ctx, *target->patch(0), means.uniformity), 1000 / 655.35, 1e-9);
    EXPECT_EQ(qcLightnessDeviation(ctx, black, means.reflection), 0);
}

TEST(QcPaintRules, SpotMeasuringColourThroughTheDisplay)
{
    SrgbOracle oracle;
    ASSERT_TRUE(oracle.ready());
    const MatchPtr toDisplay(tSRO_createColorMatch(oracle.genericLab(), oracle.srgb(),
                                                   tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    std::array<int, 3> rgb{};
    ASSERT_TRUE(qcSpotDisplayColor(toDisplay.get(), {50, 0, 0}, rgb));
    EXPECT_EQ(rgb[0], rgb[1]);
    EXPECT_EQ(rgb[1], rgb[2]);
    EXPECT_NEAR(rgb[0], 119, 1); // L* 50 neutral in sRGB
    EXPECT_FALSE(qcSpotDisplayColor(nullptr, {50, 0, 0}, rgb));
}

// A dual DCP whose colour matrices are those of a camera that sees as the
// eye does, on a shot under standard light A: white-balanced to the shot's
// white and adapted to D50 as a raw developer renders it, every patch meets
// its reference under A adapted to D50. Unbalanced, the grays read orange.
TEST(QcEvaluation, DualDcpIsJudgedAsARawDeveloperRendersTheShot)
{
    const tSRO_ColorProfileDCP::Matrix& camera = kEyeLikeCamera;
    const std::unique_ptr<tSRO_ColorProfileDCP> dual = dualDcpOf(camera);
    tSRO_ColorProfileDCP& dcp = *dual;
    dcp.setTargetTemperature(tSRO_ColorimetryIF::illuminantTemperature(tSRO_ColorimetryIF::ill_A));
    const ProfilePtr lab(tSRO_createGenericLabProfile());
    const MatchPtr toLab(tSRO_createColorMatch(&dcp, lab.get(), tSRO_ColorWorldIF::AbsoluteColorimetric, -2, -2));
    ASSERT_TRUE(toLab);
    toLab->setSourceTargetTemperature(dcp.targetTemperature());

    // Flat grays and a white, and smooth colours; raw values of the shot under A.
    auto target = makeQcTarget(6, {{"LC", 0, 0, 0}, {"GB", 0, 0, 0}, {"GB", 0, 0, 0}, {"N", 0, 0, 0},
                                   {"N", 0, 0, 0}, {"N", 0, 0, 0}});
    const CIEColorimetry underA(tSRO_ColorimetryIF::ill_A, CIEColorimetry::observerTwoDegree);
    for (int i = 0; i < 6; ++i) {
        std::vector<double> reflectance;
        for (int nm = 380; nm <= 730; nm += 10) {
            const double t = (nm - 380) / 350.0;
            const double colours[3] = {0.1 + 0.7 * t, 0.7 - 0.6 * t, 0.2 + 0.5 * std::sin(3.0 * t)};
            reflectance.push_back(i < 3 ? 0.9 - 0.35 * i : colours[i - 3]);
        }
        Patch& patch = *target->patch(i);
        patch.setSpectralReference(reflectance.data(), uint32_t(reflectance.size()), 380, 10, nullptr);
        const std::vector<float> samples(reflectance.begin(), reflectance.end());
        float X, Y, Z;
        underA.spectrumToXYZ(Spectrum(samples.data(), uint32_t(samples.size()), 380, 10), X, Y, Z);
        const double xyz[3] = {X / underA.whiteY(), Y / underA.whiteY(), Z / underA.whiteY()};
        double raw[3];
        tSRO_ColorimetryIF::multiplyMatrixVector(camera.data(), xyz, raw);
        patch.setChannelCount(3);
        for (uint32_t c = 0; c < 3; ++c)
            patch.setChartValue(c, raw[c] * 65535);
    }

    QcViewFacts view;
    view.imageProfile = &dcp;
    view.toLab = toLab.get();
    const std::optional<std::array<double, 3>> white = QcPatchEvaluator(QcJobFacts(), *target, view).shotWhite(*target, nullptr);
    ASSERT_TRUE(white);
    for (const bool balanced : {false, true}) {
        SCOPED_TRACE(balanced ? "white-balanced" : "as the matrices give it");
        view.imageRgbFactors = balanced ? white->data() : nullptr;
        QcPatchEvaluator evaluator(QcJobFacts(), *target, view);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const QcPatchEvaluation e = evaluator.evaluate(*target->patch(i), QcPassKind::Statistics);
            ASSERT_TRUE(e.converted);
            if (balanced) {
                EXPECT_LT(e.deltaE, 0.3);
                if (i < 3) {
                    EXPECT_LT(std::hypot(e.referenceLab[1], e.referenceLab[2]), 0.5) << "a gray stays gray, adapted";
                }
            } else if (i < 3) {
                EXPECT_GT(e.measuredLab[2], 10) << "unbalanced grays read orange";
            }
        }
    }
}

// A DCP made with the white point "Auto Exposure": colour matrices that take
// the chart's white at full scale to Y = 1, and a tone curve that brings it
// down to its reference and then climbs to (1, 1) in its last step, as a DNG
// tone curve must end. The raw converter scales a shot that nothing clips up
// to its brightest pixel, so the white lies at full scale in the shot the
// view samples, below it in the raw file a raw developer reads. Quality
// control judges every patch as the DNG rules judge the raw file: single
// and dual, through forward or colour matrices, with a hue/sat map or none.
TEST(QcEvaluation, AutoExposureDcpIsJudgedAsTheDngRulesJudgeTheRawFile)
{
    const tSRO_ColorProfileDCP::Matrix& camera = kEyeLikeCamera;
    const CIEColorimetry underA(tSRO_ColorimetryIF::ill_A, CIEColorimetry::observerTwoDegree);
    const std::array<double, 3> whiteA = {underA.whiteX() / underA.whiteY(), 1.0, underA.whiteZ() / underA.whiteY()};

    // A white, three grays and four colours: their spectra, and the camera's
    // values of them under A.
    const std::vector<QcChartPatch> kinds = {{"LC", 0, 0, 0}, {"GB", 0, 0, 0}, {"GB", 0, 0, 0}, {"GB", 0, 0, 0},
                                             {"N", 0, 0, 0},  {"N", 0, 0, 0},  {"N", 0, 0, 0},  {"N", 0, 0, 0}};
    std::vector<std::vector<double>> reflectances;
    std::vector<dngjudge::Rgb> raw;
    double brightest = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        std::vector<double> reflectance;
        for (int nm = 380; nm <= 730; nm += 10) {
            const double t = (nm - 380) / 350.0;
            const double colours[4] = {0.1 + 0.7 * t, 0.7 - 0.6 * t, 0.2 + 0.5 * std::sin(3.0 * t),
                                       0.6 - 0.4 * std::cos(5.0 * t)};
            const double grays[4] = {0.9, 0.55, 0.3, 0.12};
            reflectance.push_back(i < 4 ? grays[i] : colours[i - 4]);
        }
        const std::vector<float> samples(reflectance.begin(), reflectance.end());
        float X, Y, Z;
        underA.spectrumToXYZ(Spectrum(samples.data(), uint32_t(samples.size()), 380, 10), X, Y, Z);
        const double xyz[3] = {X / underA.whiteY(), Y / underA.whiteY(), Z / underA.whiteY()};
        dngjudge::Rgb r{};
        tSRO_ColorimetryIF::multiplyMatrixVector(camera.data(), xyz, r.data());
        brightest = std::max({brightest, r[0], r[1], r[2]});
        reflectances.push_back(reflectance);
        raw.push_back(r);
    }
    // The raw file holds the brightest channel at 0.9 of full scale; the
    // converted shot at full scale.
    std::vector<dngjudge::Rgb> rawFile, converted;
    for (const dngjudge::Rgb& r : raw) {
        rawFile.push_back({0.9 * r[0] / brightest, 0.9 * r[1] / brightest, 0.9 * r[2] / brightest});
        converted.push_back({r[0] / brightest, r[1] / brightest, r[2] / brightest});
    }
    dngjudge::Rgb neutral{};
    tSRO_ColorimetryIF::multiplyMatrixVector(camera.data(), whiteA.data(), neutral.data());
    const std::vector<dngjudge::Lab> reference = dngjudge::adaptedReference(reflectances, tSRO_ColorimetryIF::ill_A);

    // What the Auto Exposure run writes of a camera that sees as the eye does.
    const double whiteY = 0.9;
    tSRO_ColorProfileDCP::Matrix colour{}, forward{};
    for (size_t k = 0; k < 9; ++k)
        colour[k] = camera[k] * whiteY / brightest;
    tSRO_Matrix3 toXYZ{};
    ASSERT_TRUE(tSRO_ColorimetryIF::invertMatrix(camera.data(), toXYZ.data()));
    const tSRO_Matrix3 adapt = tSRO_bradfordAdaptation(whiteA, kDngD50White);
    for (size_t column = 0; column < 3; ++column) {
        const double xyz[3] = {toXYZ[column] * neutral[column], toXYZ[3 + column] * neutral[column],
                               toXYZ[6 + column] * neutral[column]};
        double adapted[3];
        tSRO_ColorimetryIF::multiplyMatrixVector(adapt.data(), xyz, adapted);
        for (size_t row = 0; row < 3; ++row)
            forward[3 * row + column] = adapted[row];
    }
    std::map<double, double> curve;
    for (int i = 0; i <= 255; ++i)
        curve[i / 255.0] = i == 255 ? 1.0 : i * whiteY / 255.0;
    std::vector<float> map;
    for (int i = 0; i < 6 * 3; ++i)
        map.insert(map.end(), {4.0f, 0.95f, 1.0f});

    const struct {
        const char* name;
        bool dual, forwardMatrices, hueSatMap;
    } cases[] = {{"dual, forward matrices, map", true, true, true},
                 {"dual, colour matrices", true, false, false},
                 {"single, forward matrix", false, true, false},
                 {"single, colour matrix, map", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorProfileDCP dcp;
        dcp.setColorMatrix1(colour);
        if (c.dual)
            dcp.setColorMatrix2(colour);
        dcp.setCalibrationIlluminants(17, c.dual ? 21 : 0);
        if (c.forwardMatrices) {
            dcp.setForwardMatrix1(forward);
            if (c.dual)
                dcp.setForwardMatrix2(forward);
        }
        dcp.setToneCurve(curve);
        if (c.hueSatMap) {
            ASSERT_TRUE(c.dual ? dcp.setHueSatMaps({6, 3, 1}, map, map) : dcp.setHueSatMap1({6, 3, 1}, map));
        }
        ASSERT_TRUE(dcp.serialize());
        dcp.setTargetTemperature(tSRO_ColorimetryIF::illuminantTemperature(tSRO_ColorimetryIF::ill_A));

        const dngjudge::Figures byDngRules = dngjudge::judge(dngjudge::render(dcp, rawFile, neutral), reference);
        ASSERT_TRUE(byDngRules.judged);

        auto target = makeQcTarget(4, kinds);
        for (size_t i = 0; i < kinds.size(); ++i) {
            Patch& patch = *target->patch(int32_t(i));
            patch.setSpectralReference(reflectances[i].data(), uint32_t(reflectances[i].size()), 380, 10, nullptr);
            patch.setChannelCount(3);
            for (uint32_t ch = 0; ch < 3; ++ch)
                patch.setChartValue(ch, converted[i][ch] * 65535);
        }
        const ProfilePtr lab(tSRO_createGenericLabProfile());
        const MatchPtr toLab(tSRO_createColorMatch(&dcp, lab.get(), tSRO_ColorWorldIF::AbsoluteColorimetric, -2, -2));
        ASSERT_TRUE(toLab);
        toLab->setSourceTargetTemperature(dcp.targetTemperature());
        QcViewFacts view;
        view.imageProfile = &dcp;
        view.toLab = toLab.get();
        const std::optional<std::array<double, 3>> white =
            QcPatchEvaluator(QcJobFacts(), *target, view).shotWhite(*target, nullptr);
        ASSERT_TRUE(white);
        view.imageRgbFactors = white->data();
        QcPatchEvaluator evaluator(QcJobFacts(), *target, view);
        double mean = 0;
        for (size_t i = 0; i < kinds.size(); ++i) {
            SCOPED_TRACE(i);
            const QcPatchEvaluation e = evaluator.evaluate(*target->patch(int32_t(i)), QcPassKind::Statistics);
            ASSERT_TRUE(e.converted);
            EXPECT_NEAR(e.deltaE, byDngRules.deltaE[i], 0.1);
            mean += e.deltaE / double(kinds.size());
            if (i == 0) {
                EXPECT_LT(std::hypot(e.measuredLab[1], e.measuredLab[2]), 0.5) << "the white stays white";
            }
        }
        EXPECT_NEAR(mean, byDngRules.mean, 0.05);
    }
}
