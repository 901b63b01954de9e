#include "engine/ClutFill.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kGuard = 0xBEEF;

struct PolyModelOwner {
    PolyModel model{};
    explicit PolyModelOwner(const double m[3][3])
    {
        EngineCode code = kEngineOk;
        NewRgbPolyModel(&model, 1, &code);
        setRows(model.coefficients, m);
    }
    ~PolyModelOwner() { DestroyPolyModel(&model); }

    static void setRows(MatrixBlock* block, const double m[3][3])
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                block->data[i][j] = m[i][j];
    }
};

// A grid of g points with a few guard words behind it.
struct Grid {
    std::vector<uint16_t> values;
    LutRecord lut{};
    explicit Grid(int g)
        : values(size_t(g) * g * g * 3 + 4, kGuard)
    {
        lut.type = iccSignature("mft2");
        lut.inputs = 3;
        lut.outputs = 3;
        lut.gridPoints = uint16_t(g);
        lut.grid = values.data();
        lut.gridBytes = uint32_t(size_t(g) * g * g * 3 * sizeof(uint16_t));
    }
    size_t nodes() const { return (values.size() - 4) / 3; }
    const uint16_t* node(size_t k) const { return &values[3 * k]; }
    bool guardsIntact() const
    {
        return std::all_of(values.end() - 4, values.end(), [](uint16_t v) { return v == kGuard; });
    }
};

// lcms2 as the independent reader of the legacy 16-bit Lab encoding.
cmsCIELab decode(const uint16_t* node)
{
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, node);
    return lab;
}

// Against the white the engine's colour conversions use.
cmsCIELab labOf(double X, double Y, double Z)
{
    const cmsCIEXYZ white{0.96422, 1.0, 0.82521};
    const cmsCIEXYZ xyz{X, Y, Z};
    cmsCIELab lab;
    cmsXYZ2Lab(&white, &lab, &xyz);
    return lab;
}

const float kUnitGammas[3] = {1, 1, 1};
// X, Y, Z proportional to r, g, b, the white D50.
const double kDiagonal[3][3] = {{0.9642, 0, 0}, {0, 1, 0}, {0, 0, 0.82521}};
// A camera-like response whose neutral inputs give a tinted, darker colour.
const double kTinted[3][3] = {{0.50, 0.25, 0.10}, {0.25, 0.55, 0.05}, {0.05, 0.10, 0.50}};

} // namespace

TEST(ClutFill, NodeWalkAndLegacyEncoding)
{
    for (int g : {17, 33, 25}) {
        SCOPED_TRACE(g);
        PolyModelOwner owner(kDiagonal);
        Grid grid(g);
        ASSERT_EQ(FillRgbClut(&owner.model, &grid.lut, kUnitGammas, sigRGB), kEngineOk);
        EXPECT_TRUE(grid.guardsIntact()) << "the walk wrote past the grid";
        EXPECT_EQ(grid.nodes(), size_t(g) * g * g);
        if (g == 33) {
            EXPECT_EQ(GridNodeValue(1, g), 8.0);
        }
        if (g == 17) {
            EXPECT_EQ(GridNodeValue(16, g), 256.0);
        }

        // Node k holds red k / g^2, green (k / g) mod g, blue k mod g.
        for (size_t k = 0; k < grid.nodes(); k += 7) {
            const double r = double(k / (g * g)) / (g - 1), gr = double((k / g) % g) / (g - 1),
                         b = double(k % g) / (g - 1);
            cmsCIELab expected = labOf(0.9642 * r, gr, 0.82521 * b);
            expected.a = std::clamp(expected.a, -128.0, 127.99609375);
            expected.b = std::clamp(expected.b, -128.0, 127.99609375);
            const cmsCIELab got = decode(grid.node(k));
            ASSERT_NEAR(got.L, expected.L, 0.01) << "node " << k;
            ASSERT_NEAR(got.a, expected.a, 0.01) << "node " << k;
            ASSERT_NEAR(got.b, expected.b, 0.01) << "node " << k;
        }
        const uint16_t* white = grid.node(grid.nodes() - 1);
        EXPECT_EQ(white[0], 0xFF00) << "white reads as L* 100";
        EXPECT_NEAR(decode(white).L, 100.0, 0.01);
    }
}

TEST(ClutFill, NeutralAxis)
{
    const int g = 9;
    PolyModelOwner plain(kTinted), neutral(kTinted);
    neutral.model.neutralAxis = 1;
    Grid a(g), b(g);
    ASSERT_EQ(FillRgbClut(&plain.model, &a.lut, kUnitGammas, sigRGB), kEngineOk);
    ASSERT_EQ(FillRgbClut(&neutral.model, &b.lut, kUnitGammas, sigRGB), kEngineOk);
    bool plainTinted = false;
    for (size_t k = 0; k < b.nodes(); ++k) {
        const size_t r = k / (g * g), gr = (k / g) % g, bl = k % g;
        const uint16_t* n = b.node(k);
        if (r == gr && gr == bl) {
            EXPECT_EQ(n[1], 0x8000) << "node " << k;
            EXPECT_EQ(n[2], 0x8000) << "node " << k;
            if (k + 1 < b.nodes()) {
                EXPECT_EQ(n[0], a.node(k)[0]) << "lightness kept at node " << k;
            }
            plainTinted = plainTinted || a.node(k)[1] != 0x8000 || a.node(k)[2] != 0x8000;
        } else {
            EXPECT_TRUE(std::equal(n, n + 3, a.node(k))) << "off the axis nothing changes, node " << k;
        }
    }
    EXPECT_TRUE(plainTinted) << "the model should give tinted neutrals without the flag";
}

TEST(ClutFill, LastNodeOfTheNeutralAxisIsWhite)
{
    PolyModelOwner neutral(kTinted);
    neutral.model.neutralAxis = 1;
    Grid grid(17);
    ASSERT_EQ(FillRgbClut(&neutral.model, &grid.lut, kUnitGammas, sigRGB), kEngineOk);
    const uint16_t* last = grid.node(grid.nodes() - 1);
    EXPECT_EQ(last[0], 0xFF00);
    EXPECT_EQ(last[1], 0x8000);
    EXPECT_EQ(last[2], 0x8000);
}

TEST(ClutFill, BlendWeights)
{
    const float gammas8[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    auto scaled = [](double k, double out[3][3]) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                out[i][j] = k * kDiagonal[i][j];
    };
    auto fillWhite = [&](double blendScale, const LChCorrectionTable* table, Grid& grid) {
        PolyModelOwner owner(kDiagonal);
        if (blendScale > 0) {
            double m[3][3];
            scaled(blendScale, m);
            PolyModelOwner blendSource(m);
            SetBlendModel(&owner.model, blendSource.model.coefficients, gammas8, table);
        }
        EXPECT_EQ(FillRgbClut(&owner.model, &grid.lut, kUnitGammas, sigRGB), kEngineOk);
        return decode(grid.node(grid.nodes() - 1)).L;
    };

    Grid pure(5), same(5);
    fillWhite(0, nullptr, pure);
    fillWhite(1.0, nullptr, same);
    EXPECT_EQ(pure.values, same.values) << "a blend model equal to the model gives weight 0 everywhere";

    Grid far(2), near(2), steered(2);
    const double farL = fillWhite(0.2, nullptr, far);
    EXPECT_NEAR(farL, labOf(0.2 * 0.9642, 0.2, 0.2 * 0.82521).L, 0.01) << "15 dE apart and more: the blend model alone";
    const double nearL = fillWhite(0.95, nullptr, near);
    const double blendL = labOf(0.95 * 0.9642, 0.95, 0.95 * 0.82521).L;
    EXPECT_GT(nearL, blendL + 0.5) << "a close blend model weighs little";
    EXPECT_LT(nearL, 100.0);

    // A correction that darkens the blend model's white by 40 L* pushes the
    // weight to 1, but the node takes the blend model's uncorrected colour.
    LChCorrectionTable table;
    std::memset(&table, 0, sizeof table);
    float* box = table.records[kLChFirstLocalRecord];
    box[kLocalCentreL] = 98; box[kLocalTargetL] = 58; box[kLocalMinL] = 90; box[kLocalMaxL] = 100;
    box[kLocalCentreC] = 0; box[kLocalTargetC] = 0; box[kLocalMinC] = 0; box[kLocalMaxC] = 10;
    box[kLocalStartHue] = 0; box[kLocalEndHue] = 360;
    table.localCount = 1;
    EXPECT_NEAR(fillWhite(0.95, &table, steered), blendL, 0.01);
}

TEST(ClutFill, RefusesWhatItCannotFill)
{
    PolyModelOwner owner(kDiagonal);
    struct Case {
        const char* name;
        uint32_t space;
        int gridPoints;
        int bytesShort;
    };
    const Case cases[] = {
        {"CMYK device space", sigCMYK, 5, 0},
        {"grid smaller than the walk", sigRGB, 5, 2},
        {"one grid point", sigRGB, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(5);
        grid.lut.gridPoints = uint16_t(c.gridPoints);
        grid.lut.gridBytes -= uint32_t(c.bytesShort);
        EXPECT_EQ(FillRgbClut(&owner.model, &grid.lut, kUnitGammas, c.space), kEngineBadDeviceSpace);
        EXPECT_TRUE(std::all_of(grid.values.begin(), grid.values.end(), [](uint16_t v) { return v == kGuard; }));
    }
}

TEST(ClutFill, BlendStaysAwayFromThePatches)
{
    // A blend model 0.2 x the model: far from it (weight 1) wherever it applies.
    const float gammas8[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    double blendRows[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            blendRows[i][j] = 0.2 * kDiagonal[i][j];
    PolyModelOwner blendSource(blendRows);
    MeasurementSet patches;
    initMeasurementSet(&patches);
    ASSERT_EQ(allocSamples(&patches, 1), resultSuccess);
    patches.deviceSpace = sigRGB;
    patches.deviceChannels = 3;
    for (float& v : patches.samples[0].device)
        v = 255.0f; // one patch, at the white node

    for (const bool withPatches : {false, true}) {
        SCOPED_TRACE(withPatches ? "with the patches" : "without");
        PolyModelOwner owner(kDiagonal);
        SetBlendModel(&owner.model, blendSource.model.coefficients, gammas8, nullptr);
        Grid grid(5);
        ASSERT_EQ(FillRgbClut(&owner.model, &grid.lut, kUnitGammas, sigRGB, withPatches ? &patches : nullptr),
                  kEngineOk);
        const size_t white = grid.nodes() - 1, nextToWhite = grid.nodes() - 2, blue = 4;
        if (withPatches) {
            EXPECT_NEAR(decode(grid.node(white)).L, 100.0, 0.01) << "the patch's node keeps the model";
            EXPECT_NEAR(decode(grid.node(nextToWhite)).L, labOf(0.9642, 1.0, 0.75 * 0.82521).L, 0.01)
                << "one cell away: the model too";
        } else {
            EXPECT_NEAR(decode(grid.node(white)).L, labOf(0.2 * 0.9642, 0.2, 0.2 * 0.82521).L, 0.01);
        }
        // Four cells from the patch, the blend holds either way.
        EXPECT_NEAR(decode(grid.node(blue)).L, labOf(0, 0, 0.2 * 0.82521).L, 0.01);
    }
    freeMeasurementSet(&patches);
}
