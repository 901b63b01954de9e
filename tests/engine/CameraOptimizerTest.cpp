#include "engine/CameraOptimizer.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct OptimizerOwner {
    CameraOptimizer o{};
    OptimizerOwner(const ProgressCallbacks* cb = nullptr)
    {
        EngineCode code = kEngineOk;
        EXPECT_NE(NewCameraOptimizer(&o, cb, &code), nullptr);
    }
    ~OptimizerOwner() { DestroyCameraOptimizer(&o); }
};

struct SetOwner {
    MeasurementSet set;
    SetOwner() { initMeasurementSet(&set); }
    ~SetOwner() { freeMeasurementSet(&set); }
};

// The parameter arrays a run keeps for three channels, at their neutral values.
struct StageArrays {
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double postOffset[3] = {0, 0, 0};
    double channelOffset[3] = {0, 0, 0};
    double outputOffset[3] = {0, 0, 0};
    double channelBias[3] = {0.5, 0.5, 0.5};
    double channelGain[3] = {0.5, 0.5, 0.5};
    double channelExponent[3] = {1, 1, 1};
    double outputBias[3] = {0.5, 0.5, 0.5};
    double outputGain[3] = {0.5, 0.5, 0.5};
    double outputExponent[3] = {1, 1, 1};

    OptimizerStage stage(uint32_t flags)
    {
        OptimizerStage s{};
        s.channels = 3;
        s.flags = flags;
        s.matrix = matrix;
        s.postOffset = postOffset;
        s.channelOffset = channelOffset;
        s.outputOffset = outputOffset;
        s.channelBias = channelBias;
        s.channelGain = channelGain;
        s.channelExponent = channelExponent;
        s.outputBias = outputBias;
        s.outputGain = outputGain;
        s.outputExponent = outputExponent;
        return s;
    }
};

// A camera whose XYZ (0..1) is kTrueMatrix x rgb.
constexpr double kTrueMatrix[9] = {0.41, 0.36, 0.18, 0.21, 0.72, 0.07, 0.02, 0.12, 0.70};

// 5 x 5 x 5 patches of that camera, measured Lab (D50) and device RGB 0..255;
// the brightest patch is marked as the white ("GBW").
void makeLinearChart(SetOwner& chart)
{
    const int steps = 5;
    ASSERT_EQ(allocSamples(&chart.set, steps * steps * steps), resultSuccess);
    chart.set.deviceSpace = sigRGB;
    chart.set.deviceChannels = 3;
    chart.set.measurementSpace = sigLab;
    int k = 0;
    for (int r = 0; r < steps; ++r)
        for (int g = 0; g < steps; ++g)
            for (int b = 0; b < steps; ++b, ++k) {
                MeasurementSample& s = chart.set.samples[k];
                const double rgb[3] = {0.05 + 0.2 * r, 0.05 + 0.2 * g, 0.05 + 0.2 * b};
                for (int c = 0; c < 3; ++c) {
                    s.device[c] = float(255.0 * rgb[c]);
                    s.XYZ[c] = float(100.0 * (kTrueMatrix[3 * c] * rgb[0] + kTrueMatrix[3 * c + 1] * rgb[1] +
                                              kTrueMatrix[3 * c + 2] * rgb[2]));
                }
                xyzToLabUnclamped(s.XYZ, s.Lab);
                std::strcpy(s.control, k == steps * steps * steps - 1 ? "GBW" : "N");
            }
}

double rosenbrock(CameraOptimizer*, const double* p)
{
    return 100.0 * std::pow(p[1] - p[0] * p[0], 2) + std::pow(1.0 - p[0], 2);
}

double bowl(CameraOptimizer*, const double* p)
{
    // Minimum 2.5 at (1, -2, 3), axes of different scale and a cross term.
    const double x = p[0] - 1, y = p[1] + 2, z = p[2] - 3;
    return 2.5 + 4 * x * x + y * y + 0.5 * z * z + x * y;
}

int gAbortAfter = 0;
int32_t abortLater()
{
    return --gAbortAfter < 0 ? 1 : 0;
}
void ignoreProgress(int32_t, int32_t) {}

} // namespace

TEST(CameraOptimizer, PowellReachesKnownMinima)
{
    struct Case {
        const char* name;
        OptimizerObjective f;
        std::vector<double> start;
        std::vector<double> minimum;
        double value;
    };
    const Case cases[] = {
        {"quadratic bowl", bowl, {0, 0, 0}, {1, -2, 3}, 2.5},
        {"Rosenbrock", rosenbrock, {-1.2, 1}, {1, 1}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OptimizerOwner opt;
        opt.o.objective = c.f;
        const int n = int(c.start.size());
        std::vector<double> p = c.start;
        double** xi = NewParamMatrix(n, n);
        ASSERT_NE(xi, nullptr);
        for (int i = 0; i < n; ++i)
            xi[i][i] = 1.0;
        int iterations = -1;
        double value = 0;
        EXPECT_EQ(Powell(&opt.o, p.data(), xi, n, 1e-10, &iterations, &value), kEngineOk);
        FreeParamMatrix(xi);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(p[i], c.minimum[i], 1e-4) << "coordinate " << i;
        EXPECT_NEAR(value, c.value, 1e-8);
        EXPECT_LT(iterations, 200);
    }
}

TEST(CameraOptimizer, StageRecoversALinearCamera)
{
    SetOwner chart;
    makeLinearChart(chart);
    OptimizerOwner opt;
    StageArrays arrays;
    for (double& v : arrays.matrix)
        v *= 0.6;
    OptimizerStage stage = arrays.stage(kModelMatrix);
    StageResult result{};
    std::vector<float> perPatch(chart.set.sampleCount, -1.0f);
    opt.o.formula = 0;
    ASSERT_EQ(RunOptimizerStage(&opt.o, &chart.set, &stage, &result, perPatch.data(), int(perPatch.size())),
              kEngineOk);
    EXPECT_EQ(stage.count, 9);
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(arrays.matrix[k], kTrueMatrix[k], 2e-3) << "element " << k;
    EXPECT_LT(result.meanDeltaE, 0.05f);
    EXPECT_GE(result.maxDeltaE, result.meanDeltaE);
    EXPECT_EQ(result.meanWhiteDeltaE, -1.0f); // no "LC" patches
    for (float d : perPatch)
        EXPECT_LE(d, result.maxDeltaE);
}

TEST(CameraOptimizer, AbortEndsTheStageAndKeepsThePreviousParameters)
{
    SetOwner chart;
    makeLinearChart(chart);
    for (int abortAfter : {0, 2}) {
        SCOPED_TRACE(abortAfter);
        gAbortAfter = abortAfter;
        const ProgressCallbacks cb{ignoreProgress, abortLater, 0, 100, 100};
        OptimizerOwner opt(&cb);
        StageArrays arrays;
        arrays.channelBias[1] = 0.4;
        const StageArrays before = arrays;
        OptimizerStage stage = arrays.stage(0x549);
        StageResult result{};
        EXPECT_EQ(RunOptimizerStage(&opt.o, &chart.set, &stage, &result, nullptr, 0), kEngineFailed);
        EXPECT_EQ(std::memcmp(&arrays, &before, sizeof arrays), 0);
    }
}

TEST(CameraOptimizer, NeutralParametersAreTheIdentity)
{
    const uint32_t flagSets[] = {0x1, 0x49, 0x549, 0x811, 0xa811, 0x201, 0x1fffb, 0x1fff5};
    const double inputs[][3] = {{0, 0, 0}, {0.2, 0.5, 0.9}, {1, 1, 1}, {0.73, 0.01, 0.4}};
    for (uint32_t flags : flagSets)
        for (const auto& v : inputs) {
            SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << flags << std::dec << " input " << v[0]
                                            << "," << v[1] << "," << v[2]);
            OptimizerOwner opt;
            StageArrays arrays;
            opt.o.model = arrays.stage(flags);
            double out[3];
            EvaluateCameraModel(&opt.o, 3, v, out, flags, false);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(out[c], v[c], 1e-12);
        }
}

TEST(CameraOptimizer, OffsetsAndMatrixPassThroughNeutralCurves)
{
    // a = 0.5 and exponents 1: the model is the matrix plus its offsets.
    OptimizerOwner opt;
    StageArrays arrays;
    const double m[9] = {0.5, 0.2, 0.1, 0.1, 0.6, 0.1, 0.0, 0.1, 0.7};
    std::copy(m, m + 9, arrays.matrix);
    arrays.postOffset[0] = 0.01;
    arrays.postOffset[1] = 0.02;
    arrays.postOffset[2] = 0.03;
    arrays.outputOffset[0] = 0.04;
    arrays.outputOffset[1] = -0.05;
    arrays.outputOffset[2] = 0.06;
    const uint32_t flags = 0x1 | 0x4 | 0x8 | 0x40 | 0x100 | 0x400 | 0x1000 | 0x4000 | 0x10000;
    opt.o.model = arrays.stage(flags);
    const double v[3] = {0.3, 0.6, 0.8};
    double out[3];
    EvaluateCameraModel(&opt.o, 3, v, out, flags, false);
    for (int i = 0; i < 3; ++i) {
        const double expected = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2] + 0.06 +
                                arrays.outputOffset[i];
        EXPECT_NEAR(out[i], expected, 1e-12) << "row " << i;
    }
}

TEST(CameraOptimizer, CurveParametersAtTheirPolesStayFinite)
{
    const double poles[] = {0.0, -1.0, 1.0, 1.0 / 3.0, 1e-300, 2.0};
    for (double a : poles) {
        SCOPED_TRACE(a);
        OptimizerOwner opt;
        StageArrays arrays;
        for (int c = 0; c < 3; ++c)
            arrays.channelBias[c] = arrays.channelGain[c] = arrays.outputBias[c] = arrays.outputGain[c] = a;
        arrays.channelExponent[0] = -2.0;
        const uint32_t flags = 0x1 | 0x40 | 0x100 | 0x400 | 0x1000 | 0x4000;
        opt.o.model = arrays.stage(flags);
        for (double x : {0.0, 0.25, 0.5, 1.0}) {
            const double v[3] = {x, x, x};
            double out[3];
            EvaluateCameraModel(&opt.o, 3, v, out, flags, false);
            for (double o : out)
                EXPECT_TRUE(std::isfinite(o)) << "x " << x;
        }
    }
}

TEST(CameraOptimizer, PackCountsPerFlagSet)
{
    struct Case {
        uint32_t flags;
        int channels;
        int count;
        int groups;
    };
    const Case cases[] = {
        {0x1, 3, 9, 3},        {0x549, 3, 21, 7},       {0x49, 3, 15, 5},    {0x811, 3, 11, 5},
        {0xa811, 3, 13, 7},    {0x201, 3, 10, 4},       {0x20001, 3, 9, 3},  {0x20001, 4, 11, 3},
        {0x1ffff, 3, 24, 12},  {0x18a9b, 3, 19, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags << std::dec << ", " << c.channels
                                        << " channels");
        EXPECT_EQ(CameraParameterCount(c.flags, c.channels), c.count);

        // Distinct values everywhere: packing and unpacking gives them back.
        std::vector<double> storage(3 * 4 + 6 * 4 + 12);
        for (size_t k = 0; k < storage.size(); ++k)
            storage[k] = 1.0 + double(k);
        OptimizerStage s{};
        s.flags = c.flags;
        s.channels = uint16_t(c.channels);
        double* a = storage.data();
        const int n = c.channels;
        s.matrix = a; a += 3 * n;
        s.postOffset = a; a += n;
        s.channelOffset = a; a += n;
        s.outputOffset = a; a += 3;
        s.channelBias = a; a += n;
        s.channelGain = a; a += n;
        s.channelExponent = a; a += n;
        s.outputBias = a; a += 3;
        s.outputGain = a; a += 3;
        s.outputExponent = a;
        OptimizerOwner opt;
        PackParameters(&opt.o, &s);
        EXPECT_EQ(s.count, c.count);
        EXPECT_EQ(s.groups, c.groups);
        const std::vector<double> packed(opt.o.bestParameters, opt.o.bestParameters + c.count);
        const std::vector<double> original = storage;
        std::fill(storage.begin(), storage.end(), -7.0);
        UnpackParameters(&opt.o, &s, packed.data());
        int restored = 0;
        for (size_t k = 0; k < storage.size(); ++k)
            if (storage[k] == original[k])
                ++restored;
        EXPECT_EQ(restored, c.count);
        if (c.flags & kModelMatrixRow1ThreeColumns) {
            for (int j = 3; j < n; ++j)
                EXPECT_EQ(s.matrix[n + j], 0.0) << "skipped column " << j;
        }
    }
}

TEST(CameraOptimizer, CostModeThreeWithoutWhitePatchesEqualsModeTwo)
{
    SetOwner chart;
    makeLinearChart(chart);
    OptimizerOwner opt;
    StageArrays arrays;
    opt.o.model = arrays.stage(kModelMatrix);
    opt.o.model.count = 9;
    opt.o.measured = &chart.set;
    const double p[9] = {0.5, 0.3, 0.2, 0.2, 0.7, 0.1, 0.0, 0.1, 0.6};
    opt.o.costMode = kCostCombined;
    const double two = OptimizerCost(&opt.o, p);
    opt.o.costMode = kCostCombinedWhite;
    EXPECT_DOUBLE_EQ(OptimizerCost(&opt.o, p), two);

    // With white patches mode 3 adds half their mean.
    std::strcpy(chart.set.samples[0].control, "LC");
    StageResult r{};
    ComputeStageResult(&opt.o, &r, nullptr, 0);
    EXPECT_NEAR(OptimizerCost(&opt.o, p), two + 0.5 * r.meanWhiteDeltaE, 1e-5);
}

TEST(CameraOptimizer, InvertToneCurve)
{
    std::vector<float> identity(256), inverse(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = float(i) / 255.0f;
    InvertToneCurve(identity.data(), 256, inverse.data());
    for (int i = 0; i < 256; ++i)
        ASSERT_FLOAT_EQ(inverse[i], float(i) / 256.0f) << "entry " << i;

    // A curve that never reaches 1: every high target gives the last index.
    std::vector<float> low(256);
    for (int i = 0; i < 256; ++i)
        low[i] = 0.5f * float(i) / 255.0f;
    InvertToneCurve(low.data(), 256, inverse.data());
    EXPECT_FLOAT_EQ(inverse[127], 254.0f / 256.0f);
    for (int i = 129; i < 256; ++i)
        ASSERT_FLOAT_EQ(inverse[i], 255.0f / 256.0f) << "entry " << i;
}

TEST(CameraOptimizer, DcpMatricesFromTheModel)
{
    SetOwner chart;
    makeLinearChart(chart);
    for (bool withWhite : {true, false}) {
        SCOPED_TRACE(withWhite ? "white patch" : "no white patch");
        if (!withWhite)
            std::strcpy(chart.set.samples[chart.set.sampleCount - 1].control, "N");
        OptimizerOwner opt;
        SetModelParameters(&opt.o, kTrueMatrix, 3, kModelMatrix);
        opt.o.measured = &chart.set;
        float forward[9] = {}, colour[9] = {}, tone[256], inverse[256], factor = 0;
        ASSERT_EQ(BuildDcpToneCurve(&opt.o, forward, colour, tone, inverse, 256, &factor, true), kEngineOk);
        // Without output stage the tone curve is the identity.
        EXPECT_FLOAT_EQ(tone[0], 0.0f);
        EXPECT_FLOAT_EQ(tone[128], 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(tone[255], 1.0f);
        if (withWhite) { // the white patch is neutral grey 0.85: its Y through the matrix
            EXPECT_NEAR(factor, 0.21 + 0.72 + 0.07, 1e-6);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double s = 0;
                for (int k = 0; k < 3; ++k)
                    s += double(colour[3 * i + k]) * kTrueMatrix[3 * k + j];
                EXPECT_NEAR(s, i == j ? factor : 0.0, 1e-5) << i << "," << j;
            }
        const double d50[3] = {0.964219970703125, 1.0, 0.8252100372314453};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(double(forward[3 * i]) + forward[3 * i + 1] + forward[3 * i + 2], d50[i], 1e-6) << "row " << i;

        // Without forward matrix: factor 1 and the plain inverse.
        ASSERT_EQ(BuildDcpToneCurve(&opt.o, forward, colour, tone, inverse, 256, &factor, false), kEngineOk);
        EXPECT_EQ(factor, 1.0f);
        for (int i = 0; i < 3; ++i) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += double(colour[3 * i + k]) * kTrueMatrix[3 * k + i];
            EXPECT_NEAR(s, 1.0, 1e-5);
        }
    }
}

TEST(CameraOptimizer, MatrixClutHoldsTheModelsLab)
{
    OptimizerOwner opt;
    SetModelParameters(&opt.o, kTrueMatrix, 3, kModelMatrix);
    const int g = 5;
    std::vector<uint16_t> grid(g * g * g * 3);
    LutRecord lut{};
    lut.gridPoints = g;
    lut.grid = grid.data();
    lut.gridBytes = uint32_t(grid.size() * sizeof(uint16_t));
    EXPECT_EQ(FillMatrixClut(&opt.o, &lut, iccSignature("CMYK"), kModelMatrix, false), -1);
    lut.gridBytes -= 2;
    EXPECT_EQ(FillMatrixClut(&opt.o, &lut, sigRGB, kModelMatrix, false), -1);
    lut.gridBytes += 2;
    ASSERT_EQ(FillMatrixClut(&opt.o, &lut, sigRGB, kModelMatrix, false), 0);
    EXPECT_EQ(lut.matrix[0], 1.0f);
    EXPECT_EQ(lut.matrix[1], 0.0f);
    // The last node is device white (1, 1, 1), the first black.
    const uint16_t* last = &grid[grid.size() - 3];
    float xyz[3], lab[3];
    for (int c = 0; c < 3; ++c)
        xyz[c] = float(100.0 * (kTrueMatrix[3 * c] + kTrueMatrix[3 * c + 1] + kTrueMatrix[3 * c + 2]));
    xyzToLabUnclamped(xyz, lab);
    EXPECT_NEAR(last[0], lab[0] * 65280.0 / 100.0, 1.0);
    EXPECT_NEAR(last[1], 256.0 * lab[1] + 32768.0, 1.0);
    EXPECT_NEAR(last[2], 256.0 * lab[2] + 32768.0, 1.0);
    EXPECT_EQ(grid[0], 0);
    EXPECT_EQ(grid[1], 0x8000);

    ASSERT_EQ(FillMatrixClut(&opt.o, &lut, iccSignature("GRAY"), kModelMatrix, false), 0);
    for (size_t k = 0; k < grid.size(); k += 3)
        ASSERT_TRUE(grid[k + 1] == 0x8000 && grid[k + 2] == 0x8000) << "node " << k / 3;
}

namespace {

// The legacy 16-bit Lab of a grid node.
std::array<double, 3> nodeLab(const std::vector<uint16_t>& grid, size_t node)
{
    return {grid[3 * node] * 100.0 / 65280.0, (grid[3 * node + 1] - 32768.0) / 256.0,
            (grid[3 * node + 2] - 32768.0) / 256.0};
}

struct Grid {
    std::vector<uint16_t> values;
    LutRecord lut{};
    explicit Grid(int points) : values(size_t(points * points * points * 3))
    {
        lut.gridPoints = uint8_t(points);
        lut.grid = values.data();
        lut.gridBytes = uint32_t(values.size() * sizeof(uint16_t));
    }
    size_t node(int r, int g, int b) const
    {
        const int n = lut.gridPoints;
        return size_t((r * n + g) * n + b);
    }
};

} // namespace

// Beyond what a grid of Lab holds, a colour keeps its hue: lighter than the
// white it is the white's lightness with its own chromaticity, and with X or
// Z below 0 it loses chroma at its lightness and hue until it is a colour. The clip of X,
// Y and Z each to 1 made every highlight XYZ (1, 1, 1): L* 100, a* 6.1, b*
// -13.2 under D50, whatever its colour.
TEST(CameraOptimizer, MatrixClutClipsBeyondTheColoursWithTheirHue)
{
    const struct {
        const char* name;
        double matrix[9];
        int node[3]; // of a 3-point grid: 0, 0.5, 1
    } cases[] = {
        // Device white at Y 1.6, a warm colour.
        {"lighter than white", {1.0, 0.55, 0.2, 0.45, 0.9, 0.25, 0.05, 0.2, 0.6}, {2, 2, 2}},
        // Device blue with X below 0.
        {"X below 0", {0.41, 0.36, -0.3, 0.21, 0.72, 0.07, 0.02, 0.12, 0.70}, {0, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptimizerOwner opt;
        SetModelParameters(&opt.o, c.matrix, 3, kModelMatrix);
        Grid grid(3);
        ASSERT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, kModelMatrix, false), 0);
        const auto lab = nodeLab(grid.values, grid.node(c.node[0], c.node[1], c.node[2]));
        double xyz[3];
        for (int i = 0; i < 3; ++i)
            xyz[i] = c.matrix[3 * i] * c.node[0] / 2.0 + c.matrix[3 * i + 1] * c.node[1] / 2.0
                + c.matrix[3 * i + 2] * c.node[2] / 2.0;
        const float read[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        float back[3];
        labToXYZ(read, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(back[i], -0.05f) << "a colour: component " << i;
        EXPECT_GT(std::hypot(lab[0] - 100.0, lab[1] - 6.09, lab[2] + 13.24), 3.0) << "not XYZ (1, 1, 1)";
        if (xyz[1] > 1.0) {
            // Its chromaticity at the white's lightness.
            const float scaled[3] = {float(100.0 * xyz[0] / xyz[1]), 100.0f, float(100.0 * xyz[2] / xyz[1])};
            float want[3];
            xyzToLabUnclamped(scaled, want);
            EXPECT_NEAR(lab[0], 100.0, 0.01);
            EXPECT_NEAR(lab[1], want[1], 0.05);
            EXPECT_NEAR(lab[2], want[2], 0.05);
        } else {
            // Its lightness and hue, with less chroma.
            const float model[3] = {float(100.0 * xyz[0]), float(100.0 * xyz[1]), float(100.0 * xyz[2])};
            float want[3];
            xyzToLabUnclamped(model, want);
            EXPECT_NEAR(lab[0], want[0], 0.01);
            EXPECT_NEAR(std::atan2(lab[2], lab[1]), std::atan2(want[2], want[1]), 0.01);
            EXPECT_LT(std::hypot(lab[1], lab[2]), std::hypot(want[1], want[2]));
        }
    }
}

// Device white reads the chart white's colour at the white's lightness.
void expectDeviceWhiteIsTheWhitesColour(const CameraOptimizer& o, uint32_t flags, const double white[3], const Grid& grid)
{
    double xyz[3];
    EvaluateCameraModel(&o, 3, white, xyz, flags, false);
    const float scaled[3] = {float(100.0 * xyz[0] / xyz[1]), 100.0f, float(100.0 * xyz[2] / xyz[1])};
    float want[3];
    xyzToLabUnclamped(scaled, want);
    const int last = grid.lut.gridPoints - 1;
    const auto top = nodeLab(grid.values, grid.node(last, last, last));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(top[size_t(c)], want[c], 0.05) << "device white, component " << c;
}

// A model whose blue takes Y down, more and more above the chart's white
// (its channel curve rises steeply there, as a phone's tone curve makes
// it): along the neutral ramp the grid's lightness falls towards black
// beyond the white unless the extrapolation there goes towards the white,
// so that device white is the chart's white at the white's lightness;
// below the white the grid holds the model as it is.
TEST(CameraOptimizer, MatrixClutExtrapolatesAboveTheChartsWhiteWithoutDarkening)
{
    const uint32_t flags = kModelMatrix | kModelChannelExponentEach;
    const double parameters[12] = {0.5, 0.3, 0.2, 0.5, 0.5, -1.2, 0.1, 0.1, 0.9, 1.0, 1.0, 3.0};
    OptimizerOwner opt;
    SetModelParameters(&opt.o, parameters, 3, flags);
    const double white[3] = {0.9, 0.9, 0.45};
    const int points = 21;
    for (const bool bounded : {false, true}) {
        SCOPED_TRACE(bounded ? "above the white bounded" : "the model as it is");
        Grid grid(points);
        MatrixClutChart chart;
        chart.white = bounded ? white : nullptr;
        ASSERT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, flags, false, chart), 0);
        double lightest = 0.0, fall = 0.0;
        for (int i = 0; i < points; ++i) {
            const double L = nodeLab(grid.values, grid.node(i, i, i))[0];
            fall = std::max(fall, lightest - L);
            lightest = std::max(lightest, L);
        }
        if (bounded) {
            EXPECT_EQ(fall, 0.0);
            expectDeviceWhiteIsTheWhitesColour(opt.o, flags, white, grid);
        } else {
            EXPECT_GT(fall, 20.0);
        }
        // Below the white: the model's own colour.
        const int below[3] = {12, 6, 8}; // device 0.6, 0.3, 0.4
        double device[3], xyz[3];
        for (int c = 0; c < 3; ++c)
            device[c] = below[c] / double(points - 1);
        EvaluateCameraModel(&opt.o, 3, device, xyz, flags, false);
        const float model[3] = {float(100.0 * xyz[0]), float(100.0 * xyz[1]), float(100.0 * xyz[2])};
        float want[3];
        xyzToLabUnclamped(model, want);
        const auto lab = nodeLab(grid.values, grid.node(below[0], below[1], below[2]));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(lab[size_t(c)], want[c], 0.01) << "component " << c;
    }
}

// A saturated colour above the chart's white in its own channels (a blue
// whose channel rises steeply beyond the white's, as a phone's tone curve
// makes it) keeps the hue it has where its ray reaches the white's level
// and grows lighter; before, each channel's rise added the white's colour,
// and blue turned through neutral into the white's yellow. The device's
// grays still go towards the white.
TEST(CameraOptimizer, MatrixClutKeepsTheHueOfColoursAboveTheWhiteInTheirOwnChannels)
{
    const uint32_t flags = kModelMatrix | kModelChannelExponentEach;
    const double parameters[12] = {0.5, 0.3, 0.2, 0.25, 0.7, 0.05, 0.05, 0.1, 0.9, 1.0, 1.0, 3.0};
    OptimizerOwner opt;
    SetModelParameters(&opt.o, parameters, 3, flags);
    const double white[3] = {0.9, 0.9, 0.45};
    const int points = 21; // nodes every 0.05: blue reaches the white's level at node 9
    Grid grid(points);
    MatrixClutChart chart;
    chart.white = white;
    ASSERT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, flags, false, chart), 0);
    auto hueOf = [](const std::array<double, 3>& lab) { return std::atan2(lab[2], lab[1]) * 180.0 / M_PI; };
    for (const int green : {0, 1}) {
        SCOPED_TRACE(green ? "cyan" : "blue");
        const auto onWhite = nodeLab(grid.values, grid.node(0, 9 * green, 9));
        double lightest = 0.0;
        for (int k = 1; k < points; ++k) {
            SCOPED_TRACE(k);
            const auto lab = nodeLab(grid.values, grid.node(0, k * green, k));
            EXPECT_GE(lab[0], lightest - 1e-3);
            lightest = std::max(lightest, lab[0]);
            if (k > 9) {
                EXPECT_GT(std::hypot(lab[1], lab[2]), 15.0);
                EXPECT_NEAR(std::remainder(hueOf(lab) - hueOf(onWhite), 360.0), 0.0, 1.0);
            }
        }
        EXPECT_GT(lightest, onWhite[0] + 10.0) << "brighter than on the white's level";
    }
    expectDeviceWhiteIsTheWhitesColour(opt.o, flags, white, grid);
}

// A channel whose weight for Y is below 0 (as a camera's blue often is) can
// make a colour darker than a dimmer one on its ray from device black:
// here Y = 0.7 g - 0.5 b^3 falls from L* 63 at 0.68 to 52 at device cyan.
// Lighter device values along a ray never read darker.
TEST(CameraOptimizer, MatrixClutKeepsEveryRayFromBlackRising)
{
    const uint32_t flags = kModelMatrix | kModelChannelExponentEach;
    const double parameters[12] = {0.5, 0.3, 0.2, 0.0, 0.7, -0.5, 0.05, 0.1, 0.9, 1.0, 1.0, 3.0};
    OptimizerOwner opt;
    SetModelParameters(&opt.o, parameters, 3, flags);
    const double white[3] = {1.0, 1.0, 1.0};
    const int points = 21;
    Grid grid(points);
    MatrixClutChart chart;
    chart.white = white;
    ASSERT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, flags, false, chart), 0);
    for (const auto& toward : {std::array<int, 3>{0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << toward[0] << toward[1] << toward[2]);
        double lightest = 0.0;
        for (int k = 0; k < points; ++k) {
            const double L = nodeLab(grid.values, grid.node(k * toward[0], k * toward[1], k * toward[2]))[0];
            EXPECT_GE(L, lightest - 1e-3) << "node " << k;
            lightest = std::max(lightest, L);
        }
    }
    // Where the ray rises, the model's own colour.
    double xyz[3];
    const double device[3] = {0.0, 0.5, 0.5};
    EvaluateCameraModel(&opt.o, 3, device, xyz, flags, false);
    const float model[3] = {float(100.0 * xyz[0]), float(100.0 * xyz[1]), float(100.0 * xyz[2])};
    float want[3];
    xyzToLabUnclamped(model, want);
    const auto lab = nodeLab(grid.values, grid.node(0, 10, 10));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(lab[size_t(c)], want[c], 0.01) << "component " << c;
}

TEST(CameraOptimizer, CostModesOnAThreePatchChart)
{
    // Neutral patches through a D50-white matrix, measured off by set amounts:
    // "LC" 3 in L*, "BK" 12 in a*, "GB" 1 in L* (dE76 3, 12 and 1).
    const double d50[9] = {0.96422, 0, 0, 0, 1, 0, 0, 0, 0.82521};
    SetOwner chart;
    ASSERT_EQ(allocSamples(&chart.set, 3), resultSuccess);
    chart.set.deviceSpace = sigRGB;
    chart.set.deviceChannels = 3;
    chart.set.measurementSpace = sigLab;
    const struct { const char* control; float device; float offset[3]; } patches[] = {
        {"LC", 240, {3, 0, 0}}, {"BK", 20, {0, 12, 0}}, {"GB", 128, {1, 0, 0}}};
    OptimizerOwner opt;
    SetModelParameters(&opt.o, d50, 3, kModelMatrix);
    for (int k = 0; k < 3; ++k) {
        MeasurementSample& s = chart.set.samples[k];
        std::strcpy(s.control, patches[k].control);
        const double v[3] = {patches[k].device / 255.0, patches[k].device / 255.0, patches[k].device / 255.0};
        double xyz[3];
        EvaluateCameraModel(&opt.o, 3, v, xyz, kModelMatrix, false);
        const float xyz100[3] = {float(100 * xyz[0]), float(100 * xyz[1]), float(100 * xyz[2])};
        xyzToLabUnclamped(xyz100, s.Lab);
        for (int c = 0; c < 3; ++c) {
            s.device[c] = patches[k].device;
            s.Lab[c] += patches[k].offset[c];
        }
    }
    opt.o.measured = &chart.set;
    opt.o.formula = 0;

    const double mean = 16.0 / 3.0, combined = 0.5 * mean + 6.0;
    // Mode 5: c > 10 weighs three times in the sum; the groups add 2c for
    // each of |dL| > 2, |dC| > 2 and c > 2.86.
    const double penalisedCombined = 0.5 * (40.0 / 3.0) + 6.0;
    const double lc = 3 + 6 + 6, bk = 12 + 24 + 24, gb = 1;
    const double penalised = 40.0 / 3.0 + lc + (bk + lc) + gb;
    const struct { int mode; double value; } cases[] = {
        {0, mean}, {1, 12.0}, {2, combined}, {3, combined + 1.5}, {4, combined + 1.5 + 6.0},
        {5, penalisedCombined}, {7, combined}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        opt.o.costMode = c.mode;
        opt.o.bestPenalised = 1000.0f;
        EXPECT_NEAR(OptimizerCost(&opt.o, d50), c.value, 1e-4);
        if (c.mode == 5) {
            EXPECT_NEAR(opt.o.bestPenalised, penalised, 1e-3);
        }
    }
}

// A patch the model carries beyond the output clamp at 1 reads there as the
// clamp, however far beyond; the cost still rises with the distance, so a
// search can bring it back. Where the patch's own colour lies beyond the
// clamp (a bright white under another illuminant), nothing is added until
// the model passes that colour. The stage figures stay the colour
// differences of what a profile reads, and so does the cost of a search that
// does not ask for the slope.
TEST(CameraOptimizer, CostRisesBeyondTheClampWhereThePatchDoesNot)
{
    SetOwner chart;
    ASSERT_EQ(allocSamples(&chart.set, 1), resultSuccess);
    chart.set.deviceSpace = sigRGB;
    chart.set.deviceChannels = 3;
    chart.set.measurementSpace = sigLab;
    MeasurementSample& white = chart.set.samples[0];
    std::strcpy(white.control, "LC");
    for (int c = 0; c < 3; ++c)
        white.device[c] = 255.0f;
    OptimizerOwner opt;
    opt.o.measured = &chart.set;
    opt.o.formula = 2;
    opt.o.costMode = kCostMean;
    opt.o.costBeyondClamp = 1;

    // The model gives XYZ = (s, s, s), read as (1, 1, 1) for every s here.
    struct Case {
        float xyz[3];     // the patch's own colour, 0..100
        double scales[3]; // s
        bool rising;
    };
    const Case cases[] = {{{88.0f, 91.26f, 75.3f}, {1.1, 1.2, 1.4}, true},
                          {{105.0f, 105.0f, 105.0f}, {1.01, 1.02, 1.04}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xyz[1]);
        xyzToLabUnclamped(c.xyz, white.Lab);
        std::vector<double> costs, plain, figures;
        for (double s : c.scales) {
            const double m[9] = {s, 0, 0, 0, s, 0, 0, 0, s};
            SetModelParameters(&opt.o, m, 3, kModelMatrix);
            costs.push_back(OptimizerCost(&opt.o, m));
            opt.o.costBeyondClamp = 0;
            plain.push_back(OptimizerCost(&opt.o, m));
            opt.o.costBeyondClamp = 1;
            StageResult r{};
            ComputeStageResult(&opt.o, &r, nullptr, 0);
            figures.push_back(r.meanDeltaE);
        }
        for (size_t k = 1; k < costs.size(); ++k) {
            EXPECT_FLOAT_EQ(float(figures[k]), float(figures[0])) << "every scale reads as the clamp";
            if (c.rising) {
                EXPECT_GT(costs[k], costs[k - 1] + 1.0) << k;
            } else {
                EXPECT_DOUBLE_EQ(costs[k], costs[0]) << k;
            }
        }
        if (!c.rising) {
            EXPECT_NEAR(costs[0], figures[0], 1e-6);
        }
        for (size_t k = 0; k < plain.size(); ++k)
            EXPECT_NEAR(plain[k], figures[k], 1e-4) << "a cost without the slope, " << k;
        EXPECT_EQ(CameraModelBeyondClamp(&opt.o) > kBeyondClampTolerance, c.rising);
    }
}

// Below a chart's black (here at device 0.4, 0.35, 0.45, L* 20.5) a
// model fitted between the chart's black and white only extrapolates: an
// offset below no light puts the shadows and device blue (whose weight for
// Y lies below 0) at L* 0; one that lifts device black gives it a colour of
// its own. With the chart's black, device black is black without colour,
// the grays rise from it at every node, and no colour lighter than the
// black in one channel reads black; blue keeps its hue. The colours on and
// beyond the black's level where the model is sound stay the model's.
TEST(CameraOptimizer, MatrixClutContinuesTheShadowsBelowTheChartsBlack)
{
    // A matrix, output offsets and a power of 3 per channel (the curve of
    // a phone's values taken as they are).
    const uint32_t flags = kModelMatrix | kModelOutputOffsetRows | kModelChannelExponentEach;
    const struct {
        const char* name;
        double parameters[15]; // matrix row by row, the three output offsets, the three powers
    } cases[] = {
        {"offset below no light",
         {0.5, 0.35, 0.1, 0.25, 0.85, -0.12, 0.02, 0.12, 0.7, -0.02, -0.02, -0.015, 3, 3, 3}},
        {"offset lifting black", {0.3, 0.25, 0.1, 0.15, 0.5, 0.02, 0.02, 0.1, 0.5, 0.012, 0.012, -0.005, 3, 3, 3}},
    };
    const int points = 21; // nodes at device i / 20
    const double black[3] = {0.4, 0.35, 0.45};
    const int blackNode[3] = {8, 7, 9};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OptimizerOwner opt;
        SetModelParameters(&opt.o, c.parameters, 3, flags);
        auto lightness = [](const std::array<double, 3>& lab) { return lab[0]; };
        auto chroma = [](const std::array<double, 3>& lab) { return std::hypot(lab[1], lab[2]); };

        Grid plain(points);
        ASSERT_EQ(FillMatrixClut(&opt.o, &plain.lut, sigRGB, flags, false), 0);
        Grid grid(points);
        MatrixClutChart chart;
        chart.black = black;
        chart.blackY = 0.031;
        ASSERT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, flags, false, chart), 0);

        // The fault without the chart's black.
        if (c.parameters[10] < 0.0) {
            EXPECT_EQ(lightness(nodeLab(plain.values, plain.node(4, 4, 4))), 0.0) << "a dark gray crushed";
            EXPECT_EQ(lightness(nodeLab(plain.values, plain.node(0, 0, points - 1))), 0.0) << "device blue black";
        } else {
            EXPECT_GT(chroma(nodeLab(plain.values, 0)), 5.0) << "device black coloured";
        }
        EXPECT_NEAR(lightness(nodeLab(plain.values, plain.node(8, 7, 9))), 20.0, 6.0) << "the chart's black";

        const auto deviceBlack = nodeLab(grid.values, 0);
        EXPECT_EQ(lightness(deviceBlack), 0.0);
        EXPECT_LT(chroma(deviceBlack), 0.5);
        double previous = -1.0;
        for (int i = 0; i <= 9; ++i) {
            const double L = lightness(nodeLab(grid.values, grid.node(i, i, i)));
            EXPECT_GT(L, previous) << "gray node " << i;
            previous = L;
        }
        for (int r = 0; r < points; ++r)
            for (int g = 0; g < points; ++g)
                for (int b = 0; b < points; ++b) {
                    if (r > blackNode[0] || g > blackNode[1] || b > blackNode[2]) {
                        ASSERT_GE(lightness(nodeLab(grid.values, grid.node(r, g, b))), 1.0)
                            << "node " << r << ", " << g << ", " << b;
                    }
                }
        const auto blue = nodeLab(grid.values, grid.node(0, 0, points - 1));
        const double hue = std::atan2(blue[2], blue[1]) * 180.0 / M_PI;
        EXPECT_LT(hue, -30.0) << "blue: a* " << blue[1] << ", b* " << blue[2];
        EXPECT_GT(hue, -120.0) << "blue: a* " << blue[1] << ", b* " << blue[2];
        // The chart's black itself, and a colour beyond it the model gives soundly.
        for (const auto& at : {std::array<int, 3>{8, 7, 9}, std::array<int, 3>{14, 12, 10}}) {
            const size_t n = grid.node(at[0], at[1], at[2]);
            const auto a = nodeLab(grid.values, n), b = nodeLab(plain.values, n);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[size_t(k)], b[size_t(k)], 0.01) << "node " << at[0] << ", " << at[1] << ", " << at[2];
        }
    }
}

// Below the chart's black the shadows follow the decoding the run found for
// an encoded shot (the transfer curves), but fall no faster than a power of
// 2.5 of the device values: a decoding of power 4 (the search's answer for a
// phone JPEG whose blue was held back) put a gray at a fifth of the
// black's level at L* 0.6 instead of 3.8. A decoding of power 2.2 is
// followed as it is.
TEST(CameraOptimizer, MatrixClutShadowsFollowTheDecodingNoSteeperThanEncodingsInUse)
{
    const uint32_t flags = kModelMatrix | kModelChannelExponentEach;
    // The model's powers make every decoding's tone curve 2.2 altogether.
    const double matrix[9] = {0.5, 0.35, 0.1, 0.25, 0.85, -0.12, 0.02, 0.12, 0.7};
    const int points = 21;
    const double black[3] = {0.4, 0.35, 0.45};
    MatrixClutChart chart;
    chart.black = black;
    chart.blackY = 0.031;
    auto grayLightness = [&](double power, int node) {
        std::vector<uint16_t> curve(65536);
        for (size_t i = 0; i < curve.size(); ++i)
            curve[i] = uint16_t(std::lround(std::pow(double(i) / 65535.0, power) * 65535.0));
        uint16_t* curves[3] = {curve.data(), curve.data(), curve.data()};
        const TransferCurves decoding{3, 65536, curves};
        double parameters[12];
        std::copy(matrix, matrix + 9, parameters);
        std::fill(parameters + 9, parameters + 12, 2.2 / power);
        OptimizerOwner opt;
        SetModelParameters(&opt.o, parameters, 3, flags);
        SetTransferCurves(&opt.o, &decoding);
        Grid grid(points);
        EXPECT_EQ(FillMatrixClut(&opt.o, &grid.lut, sigRGB, flags, false, chart), 0);
        return nodeLab(grid.values, grid.node(node, node, node))[0];
    };
    // The gray at node 2 (device 0.1) lies at 0.1 / 0.45 of the black's
    // level in its blue, the highest of its shares.
    const double steep = grayLightness(4.0, 2), capped = grayLightness(2.5, 2), plain = grayLightness(2.2, 2);
    EXPECT_NEAR(steep, capped, 0.05) << "a power of 4 taken as 2.5";
    EXPECT_GT(plain, capped + 0.5) << "a power of 2.2 followed";
    for (const double power : {2.2, 4.0}) {
        double previous = -1.0;
        for (int i = 0; i <= 7; ++i) {
            const double L = grayLightness(power, i);
            EXPECT_GT(L, previous) << "power " << power << ", gray node " << i;
            previous = L;
        }
    }
}
