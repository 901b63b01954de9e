#include "engine/PolyFit.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "tests/engine/SyntheticChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct PolyModelOwner {
    PolyModel model{};
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

struct SetOwner {
    MeasurementSet set;
    SetOwner() { initMeasurementSet(&set); }
    ~SetOwner() { freeMeasurementSet(&set); }
};

using XyzOf = std::function<void(const double rgb[3], float xyz[3])>;

// A chart of 6 x 6 x 6 device values (0..255) and the XYZ that `xyzOf` gives
// them (rgb on 0..1).
void makeChart(SetOwner& device, SetOwner& measured, const XyzOf& xyzOf)
{
    const int steps = 6;
    const int n = steps * steps * steps;
    ASSERT_EQ(allocSamples(&device.set, n), resultSuccess);
    ASSERT_EQ(allocSamples(&measured.set, n), resultSuccess);
    device.set.deviceSpace = sigRGB;
    device.set.deviceChannels = 3;
    measured.set.deviceSpace = sigXYZ;
    int k = 0;
    for (int r = 0; r < steps; ++r)
        for (int g = 0; g < steps; ++g)
            for (int b = 0; b < steps; ++b, ++k) {
                const double rgb[3] = {r / 5.0, g / 5.0, b / 5.0};
                for (int c = 0; c < 3; ++c)
                    device.set.samples[k].device[c] = float(255.0 * rgb[c]);
                xyzOf(rgb, measured.set.samples[k].XYZ);
            }
}

// A smooth degree-2 camera-like response on XYZ 0..100.
void quadraticXyz(const double v[3], float xyz[3])
{
    xyz[0] = float(100 * (0.40 * v[0] + 0.35 * v[1] + 0.18 * v[2] + 0.05 * v[0] * v[1] - 0.02 * v[2] * v[2]));
    xyz[1] = float(100 * (0.21 * v[0] + 0.72 * v[1] + 0.07 * v[2] + 0.03 * v[1] * v[2]));
    xyz[2] = float(100 * (0.02 * v[0] + 0.12 * v[1] + 0.69 * v[2] + 0.04 * v[0] * v[2]));
}

} // namespace

TEST(PolyFit, NoiseFreePolynomialDataAreRecovered)
{
    struct Case {
        const char* name;
        int degree;
        float gamma;
        int formula;
    };
    const Case cases[] = {
        {"degree 2, linear device values, dE2000", 2, 1.0f, 2},
        {"degree 3 on degree-2 data, dE76", 3, 1.0f, 0},
        {"degree 2 with gamma 2.2, dE94", 2, 2.2f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetOwner device, measured;
        // With a gamma the chart responds to the device values raised to it.
        makeChart(device, measured, [&c](const double rgb[3], float xyz[3]) {
            const double v[3] = {std::pow(rgb[0], c.gamma), std::pow(rgb[1], c.gamma), std::pow(rgb[2], c.gamma)};
            quadraticXyz(v, xyz);
        });
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&owner.model, c.degree, &code);
        ASSERT_EQ(code, kEngineOk);
        FitStatistics stats{};
        stats.stdDeltaE = -5;
        const float gammas[3] = {c.gamma, c.gamma, c.gamma};
        ASSERT_EQ(FitPolyModel(&owner.model, &device.set, &measured.set, gammas, &stats, c.formula), kEngineOk);
        EXPECT_LT(stats.meanDeltaE, 0.01f);
        EXPECT_LT(stats.maxDeltaE, 0.05f);
        EXPECT_EQ(stats.stdDeltaE, -5) << "fields other than mean and maximum are not touched";
        EXPECT_EQ(owner.model.gammas[0], c.gamma);
        // X's coefficients of r and of rg (term 4).
        EXPECT_NEAR(owner.model.coefficients->data[0][0], 0.40, 1e-5);
        EXPECT_NEAR(owner.model.coefficients->data[0][4], 0.05, 1e-5);

        // The model reproduces a patch that is not on the chart.
        const float rgb[3] = {0.3f, 0.7f, 0.5f};
        const double v[3] = {std::pow(0.3, c.gamma), std::pow(0.7, c.gamma), std::pow(0.5, c.gamma)};
        float expected[3], xyz[3];
        quadraticXyz(v, expected);
        EvaluatePolyModel(c.degree, rgb, xyz, owner.model.coefficients, gammas);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(100 * xyz[k], expected[k], 1e-3);
    }
}

TEST(PolyFit, LinearModelOfNonLinearDataReportsItsError)
{
    SetOwner device, measured;
    makeChart(device, measured, [](const double rgb[3], float xyz[3]) {
        const double v[3] = {rgb[0] * rgb[0], rgb[1] * rgb[1], rgb[2] * rgb[2]};
        quadraticXyz(v, xyz);
    });
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 1, &code);
    FitStatistics stats{};
    const float gammas[3] = {1, 1, 1};
    ASSERT_EQ(FitPolyModel(&owner.model, &device.set, &measured.set, gammas, &stats, 2), kEngineOk);
    EXPECT_GT(stats.meanDeltaE, 1.0f);
    EXPECT_GE(stats.maxDeltaE, stats.meanDeltaE);
}

TEST(PolyFit, BadSetsAreRefused)
{
    SetOwner device, measured;
    makeChart(device, measured, quadraticXyz);
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 2, &code);
    const float gammas[3] = {1, 1, 1};
    FitStatistics stats{};

    SetOwner shorter;
    ASSERT_EQ(copyMeasurementSet(&measured.set, &shorter.set), resultSuccess);
    deleteSample(&shorter.set, 0);
    EXPECT_EQ(FitPolyModel(&owner.model, &device.set, &shorter.set, gammas, &stats, 2),
              engineCodeFromColour(errCountMismatch));

    SetOwner noColour;
    ASSERT_EQ(copyMeasurementSet(&measured.set, &noColour.set), resultSuccess);
    noColour.set.deviceSpace = sigRGB;
    EXPECT_EQ(FitPolyModel(&owner.model, &device.set, &noColour.set, gammas, &stats, 2),
              engineCodeFromColour(errNoColorimetry));

    SetOwner empty1, empty2;
    EXPECT_EQ(FitPolyModel(&owner.model, &empty1.set, &empty2.set, gammas, &stats, 2),
              engineCodeFromColour(errEmptySet));
}

TEST(PolyFit, GrayDeviceValuesGiveFiguresForEveryDegree)
{
    // Every patch gray but coloured: the terms repeat each other and the fit
    // is rank-deficient; its figures once came out NaN from degree 4 on.
    SetOwner device, measured;
    const int n = 150;
    ASSERT_EQ(allocSamples(&device.set, n), resultSuccess);
    ASSERT_EQ(allocSamples(&measured.set, n), resultSuccess);
    device.set.deviceSpace = sigRGB;
    device.set.deviceChannels = 3;
    measured.set.deviceSpace = sigXYZ;
    for (int i = 0; i < n; ++i) {
        const float gray = float(25.5 + std::fmod(i * 80.2, 230.0));
        for (int c = 0; c < 3; ++c)
            device.set.samples[i].device[c] = gray;
        measured.set.samples[i].XYZ[0] = float(5 + (i * 37) % 80);
        measured.set.samples[i].XYZ[1] = float(5 + (i * 53) % 80);
        measured.set.samples[i].XYZ[2] = float(5 + (i * 71) % 80);
    }
    for (int degree = 1; degree <= 7; ++degree)
        for (float gamma : {0.7f, 2.2f}) {
            SCOPED_TRACE(testing::Message() << "degree " << degree << ", gamma " << gamma);
            PolyModelOwner owner;
            EngineCode code = kEngineOk;
            NewRgbPolyModel(&owner.model, degree, &code);
            ASSERT_EQ(code, kEngineOk);
            FitStatistics stats{};
            const float gammas[3] = {gamma, gamma, gamma};
            ASSERT_EQ(FitPolyModel(&owner.model, &device.set, &measured.set, gammas, &stats, 2), kEngineOk);
            for (int r = 0; r < 3; ++r)
                for (int t = 0; t < owner.model.termCount; ++t)
                    ASSERT_TRUE(std::isfinite(owner.model.coefficients->data[r][t]));
            EXPECT_TRUE(std::isfinite(stats.meanDeltaE));
            EXPECT_GT(stats.meanDeltaE, 0.0f);
            EXPECT_GE(stats.maxDeltaE, stats.meanDeltaE);
        }
}

namespace {

// A chart's device values and reference colours as two sets.
void setsFromChart(const SyntheticChart& chart, SetOwner& device, SetOwner& measured)
{
    const int n = chart.count();
    ASSERT_EQ(allocSamples(&device.set, n), resultSuccess);
    ASSERT_EQ(allocSamples(&measured.set, n), resultSuccess);
    device.set.deviceSpace = sigRGB;
    device.set.deviceChannels = 3;
    measured.set.deviceSpace = sigXYZ;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            device.set.samples[i].device[c] = float(chart.rgb[size_t(3 * i + c)]);
            measured.set.samples[i].XYZ[c] = float(chart.xyz[size_t(3 * i + c)]);
        }
}

} // namespace

TEST(PolyFit, HigherDegreesNeverFitTheirOwnPatchesWorse)
{
    // 140 patches of a gamma camera: degree 7 has 119 terms, nearly one per patch.
    SetOwner device, measured;
    setsFromChart(makeSyntheticChart(140), device, measured);
    const float gammas[3] = {1, 1, 1};
    double previous = 1e9;
    for (int degree = 3; degree <= 7; ++degree) {
        SCOPED_TRACE(degree);
        PolyModelOwner owner;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&owner.model, degree, &code);
        ASSERT_EQ(code, kEngineOk);
        FitStatistics stats{};
        ASSERT_EQ(FitPolyModel(&owner.model, &device.set, &measured.set, gammas, &stats, 2), kEngineOk);
        EXPECT_LE(stats.meanDeltaE, previous + 0.01);
        previous = stats.meanDeltaE;

        // Evaluating the model gives what the fit reported.
        double sum = 0;
        for (int i = 0; i < measured.set.sampleCount; ++i) {
            const float* d = device.set.samples[i].device;
            const float rgb[3] = {d[0] / 255, d[1] / 255, d[2] / 255};
            float xyz[3], lab[3], reference[3];
            EvaluatePolyModel(degree, rgb, xyz, owner.model.coefficients, gammas);
            for (float& v : xyz)
                v *= 100;
            xyzToLab(xyz, lab);
            getSampleLab(&measured.set, i, reference);
            sum += deltaE2000(lab, reference);
        }
        EXPECT_NEAR(sum / measured.set.sampleCount, stats.meanDeltaE, 0.01);
    }
}

TEST(PolyFit, RefinementInLabTreatsDarkAndSaturatedPatchesAlike)
{
    // A linear camera whose data carry a gamma the fit does not know: the
    // least squares in XYZ leave the dark patches far off.
    CameraSimulation camera;
    camera.linear = true;
    SetOwner device, measured;
    setsFromChart(makeSyntheticChart(140, camera), device, measured);
    for (int i = 0; i < device.set.sampleCount; ++i)
        for (float& v : device.set.samples[i].device)
            v = float(255.0 * std::pow(v / 255.0, 0.9));
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 1, &code);
    const float gammas[3] = {1, 1, 1};
    FitStatistics leastSquares{}, refined{};
    ASSERT_EQ(FitPolyModel(&owner.model, &device.set, &measured.set, gammas, &leastSquares, 2), kEngineOk);
    ASSERT_EQ(RefinePolyModelInLab(&owner.model, &device.set, &measured.set, &refined, 2), kEngineOk);
    EXPECT_LT(refined.meanDeltaE + refined.maxDeltaE, 0.5f * (leastSquares.meanDeltaE + leastSquares.maxDeltaE));
    // The linear model's gammas move with it, to what the data carry.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(owner.model.gammas[c], 1 / 0.9, 0.02) << "channel " << c;
    EXPECT_LT(refined.meanDeltaE, 0.05f);
}

// A gamma search fits one model many times with other gammas; the fits that
// keep their preparation between them leave the very coefficients and
// figures single fits leave, whatever gammas came before (repeats, and more
// gammas per channel than are kept). A cost limit stops a fit only when its
// figures would reach it.
TEST(PolyFit, TrialFitsGiveWhatSingleFitsGive)
{
    SetOwner device, measured;
    setsFromChart(makeSyntheticChart(60), device, measured);
    struct Case {
        const char* name;
        int degree;
        int gammaMode;
    };
    const Case cases[] = {{"linear, power gammas", 1, kPolyPowerGammas},
                          {"degree 3, power gammas", 3, kPolyPowerGammas},
                          {"linear, bias curve", 1, kPolyBiasCurve}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PolyModelOwner trialModel, singleModel;
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&trialModel.model, c.degree, &code);
        NewRgbPolyModel(&singleModel.model, c.degree, &code);
        ASSERT_EQ(code, kEngineOk);
        SetPolyGammaMode(&trialModel.model, c.gammaMode);
        SetPolyGammaMode(&singleModel.model, c.gammaMode);
        PolyFitTrials trials(&trialModel.model, &device.set, &measured.set);
        const int T = trialModel.model.termCount;
        for (int k = 0; k < 24; ++k) {
            // Red walks through twelve values and back, green repeats two, blue stays.
            const float step = float(k < 12 ? k : 23 - k);
            const float gammas[3] = {c.gammaMode == kPolyBiasCurve ? 0.3f + 0.03f * step : 0.8f + 0.15f * step,
                                     k % 2 ? 0.45f : 0.55f, 0.5f};
            SCOPED_TRACE(k);
            FitStatistics fromTrials{}, single{};
            ASSERT_EQ(trials.fit(gammas, &fromTrials, 2), kEngineOk);
            ASSERT_EQ(FitPolyModel(&singleModel.model, &device.set, &measured.set, gammas, &single, 2), kEngineOk);
            EXPECT_EQ(fromTrials.meanDeltaE, single.meanDeltaE);
            EXPECT_EQ(fromTrials.maxDeltaE, single.maxDeltaE);
            for (int r = 0; r < 3; ++r)
                for (int t = 0; t < T; ++t)
                    ASSERT_EQ(trialModel.model.coefficients->data[r][t], singleModel.model.coefficients->data[r][t]);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ(trialModel.model.gammas[ch], gammas[ch]);
        }
    }

    // Limits at, below and above the cost 5 mean + 2 max of a fit, and none.
    PolyModelOwner owner;
    EngineCode code = kEngineOk;
    NewRgbPolyModel(&owner.model, 1, &code);
    PolyFitTrials trials(&owner.model, &device.set, &measured.set);
    const float gammas[3] = {1.7f, 1.9f, 1.6f};
    FitStatistics full{};
    ASSERT_EQ(trials.fit(gammas, &full, 2), kEngineOk);
    const double cost = 5.0 * full.meanDeltaE + 2.0 * full.maxDeltaE;
    struct Limit {
        double limit;
        bool reached;
    };
    for (const Limit& l : {Limit{cost, true}, Limit{0.5 * cost, true}, Limit{2.0 * full.maxDeltaE, true},
                           Limit{cost * 1.0001, false}, Limit{HUGE_VAL, false}, Limit{NAN, false}}) {
        SCOPED_TRACE(l.limit);
        const FitCostLimit limit{5.0, 2.0, l.limit};
        FitStatistics stats{};
        stats.meanDeltaE = -1;
        bool reached = !l.reached;
        ASSERT_EQ(trials.fit(gammas, &stats, 2, &limit, &reached), kEngineOk);
        EXPECT_EQ(reached, l.reached);
        EXPECT_EQ(stats.meanDeltaE, l.reached ? -1.0f : full.meanDeltaE);
    }
}
