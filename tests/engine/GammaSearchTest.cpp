// The gamma searches find the gamma the data need, between the steps of their
// coarse ladders: linear data need exactly 1.0 (power) or 0.5 (bias curve),
// gamma-encoded data their gamma. An abort during the refinement stops it,
// and the refinement scores no point twice.
#include "engine/CameraRun.h"
#include "engine/GammaRefinement.h"
#include "engine/ScannerRun.h"
#include "tests/engine/SyntheticChart.h"

#include "colour/MeasurementSetOps.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

struct Sets {
    MeasurementSet device, measured;
    Sets() { initMeasurementSet(&device), initMeasurementSet(&measured); }
    ~Sets() { freeMeasurementSet(&device), freeMeasurementSet(&measured); }
};

struct PolyModelOwner {
    PolyModel model{};
    explicit PolyModelOwner(int degree)
    {
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&model, degree, &code);
    }
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

// The chart seen through a camera with a 3 x 3 matrix and, unless `gamma` is
// 1, the same power gamma on every channel.
void makeSets(Sets& sets, double gamma)
{
    CameraSimulation camera;
    camera.linear = true;
    const SyntheticChart chart = makeSyntheticChart(140, camera);
    const int n = chart.count();
    ASSERT_EQ(allocSamples(&sets.device, n), resultSuccess);
    ASSERT_EQ(allocSamples(&sets.measured, n), resultSuccess);
    sets.device.deviceSpace = sigRGB;
    sets.device.deviceChannels = 3;
    sets.measured.deviceSpace = sigXYZ;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            sets.device.samples[i].device[c] = float(255.0 * std::pow(chart.rgb[size_t(3 * i + c)] / 255.0, 1.0 / gamma));
            sets.measured.samples[i].XYZ[c] = float(chart.xyz[size_t(3 * i + c)]);
        }
}

} // namespace

TEST(GammaSearch, PowerGammasReachWhatTheDataNeed)
{
    for (const double gamma : {1.0, 1.8, 2.4}) {
        SCOPED_TRACE(gamma);
        Sets sets;
        makeSets(sets, gamma);
        PolyModelOwner linear(1);
        float gammas[4] = {1, 1, 1, 1};
        FitStatistics stats{};
        ASSERT_EQ(SearchPolyGammas(&sets.device, &sets.measured, &linear.model, gammas, &stats, 2, nullptr),
                  kEngineOk);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(gammas[c], gamma, 0.01) << "channel " << c;
        EXPECT_LT(stats.meanDeltaE, 0.05f);
    }
}

TEST(GammaSearch, BiasGammasOfLinearDataAreTheIdentity)
{
    Sets sets;
    makeSets(sets, 1.0);
    for (const bool perChannel : {false, true}) {
        SCOPED_TRACE(perChannel ? "per channel" : "common");
        PolyModelOwner linear(1);
        float gammas[4] = {1, 1, 1, 1};
        FitStatistics stats{};
        const EngineCode code = perChannel
            ? SearchChannelGammas(&sets.device, &sets.measured, &linear.model, gammas, &stats, 2, nullptr)
            : SearchCommonGamma(&sets.device, &sets.measured, &linear.model, gammas, &stats, 2);
        ASSERT_EQ(code, kEngineOk);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(gammas[c], 0.5, 0.002) << "channel " << c;
        EXPECT_LT(stats.meanDeltaE, 0.05f);
    }
}

TEST(GammaSearch, AbortDuringTheRefinementStopsTheSearch)
{
    Sets sets;
    makeSets(sets, 1.8);
    // The coarse ladder polls 100 times; the refinement after it polls again.
    static int polls = 0;
    polls = 0;
    const ProgressCallbacks callbacks{nullptr, [] { return int32_t(++polls > 100); }, 0, 100, 100};
    PolyModelOwner linear(1);
    float gammas[4] = {1, 1, 1, 1};
    FitStatistics stats{};
    EXPECT_EQ(SearchPolyGammas(&sets.device, &sets.measured, &linear.model, gammas, &stats, 2, &callbacks),
              kEngineGammaSearchAborted);
    EXPECT_GT(polls, 100);
}

// The refinement comes back to points it left; none is scored twice, the
// start included, and it still ends at the best point within its step.
TEST(GammaSearch, TheRefinementScoresEveryPointOnce)
{
    const float best[3] = {1.23f, 0.87f, 2.05f};
    std::map<std::array<float, 3>, int> scored;
    const GammaScore score = [&](const float trial[3]) {
        ++scored[{trial[0], trial[1], trial[2]}];
        double distance = 0.0;
        for (int c = 0; c < 3; ++c)
            distance += (trial[c] - best[c]) * (trial[c] - best[c]);
        return -distance;
    };
    float gammas[3] = {1.5f, 1.1f, 1.9f};
    const double startScore = score(gammas);
    ASSERT_TRUE(RefineGammas(gammas, startScore, {0.2, 0.005, 0.2, 4.0, false}, score));
    EXPECT_GT(scored.size(), 30u);
    for (const auto& point : scored)
        EXPECT_EQ(point.second, 1) << point.first[0] << " " << point.first[1] << " " << point.first[2];
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(gammas[c], best[c], 0.005) << "channel " << c;
}
