// The rays from device black of a 16-bit lookup table as Little CMS reads
// them, and the guard that keeps them rising: its reading against lcms2's own
// pipeline, to the bit, and grids that fall along their rays (a dip, a bump
// before a node that must stay, a fall across cells the rays cross off the
// diagonal) brought to rise with the least change, colours keeping their hue.
#include "engine/RisingRays.h"

#include "engine/PcsEncoding.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 9;
constexpr size_t kNodes = size_t(kPoints) * kPoints * kPoints;
constexpr int kEntries = 256;

size_t nodeAt(int i, int j, int k)
{
    return size_t((i * kPoints + j) * kPoints + k);
}

// Input tables: a power of each channel, as a camera profile's shapers bend
// them (rays from black then cross cells off the grid's diagonal).
struct Tables {
    std::vector<uint16_t> values[3];
    const uint16_t* pointers[3];
    explicit Tables(const double powers[3])
    {
        for (int c = 0; c < 3; ++c) {
            for (int e = 0; e < kEntries; ++e)
                values[c].push_back(uint16_t(std::lround(65535.0 * std::pow(e / 255.0, powers[c]))));
            pointers[c] = values[c].data();
        }
    }
};

// A Lab grid (legacy encoding) whose lightness rises with the nodes' sum
// and whose colour turns with the inputs.
std::vector<uint16_t> risingLabGrid()
{
    std::vector<uint16_t> grid(3 * kNodes);
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            for (int k = 0; k < kPoints; ++k) {
                const double lab[3] = {100.0 * (i + j + k) / (3.0 * (kPoints - 1)), 6.0 * (i - j), 5.0 * (j - k)};
                encodeLab16(LabEncoding::Legacy16, lab, &grid[3 * nodeAt(i, j, k)]);
            }
    return grid;
}

// lcms2's own pipeline of the tables and the grid, evaluated as a transform
// from doubles evaluates it: 16-bit outputs at each device value (0..255).
class LcmsPipeline {
public:
    LcmsPipeline(const Tables& tables, const std::vector<uint16_t>& grid)
    {
        pipeline_ = cmsPipelineAlloc(nullptr, 3, 3);
        cmsToneCurve* curves[3];
        for (int c = 0; c < 3; ++c)
            curves[c] = cmsBuildTabulatedToneCurve16(nullptr, kEntries, tables.values[c].data());
        cmsPipelineInsertStage(pipeline_, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, curves));
        for (cmsToneCurve* curve : curves)
            cmsFreeToneCurve(curve);
        cmsPipelineInsertStage(pipeline_, cmsAT_END, cmsStageAllocCLut16bit(nullptr, kPoints, 3, 3, grid.data()));
    }
    ~LcmsPipeline() { cmsPipelineFree(pipeline_); }
    LcmsPipeline(const LcmsPipeline&) = delete;
    LcmsPipeline& operator=(const LcmsPipeline&) = delete;

    std::array<uint16_t, 3> at(int r, int g, int b) const
    {
        const cmsFloat32Number in[3] = {cmsFloat32Number(r / 255.0), cmsFloat32Number(g / 255.0),
                                        cmsFloat32Number(b / 255.0)};
        cmsFloat32Number out[3];
        cmsPipelineEvalFloat(in, out, pipeline_);
        return {uint16_t(std::lround(out[0] * 65535.0)), uint16_t(std::lround(out[1] * 65535.0)),
                uint16_t(std::lround(out[2] * 65535.0))};
    }

    // The largest fall of the lightness channel (16-bit units) along the seven rays.
    int largestFall(int channel) const
    {
        int largest = 0;
        for (const auto& d : kGridRayDirections) {
            int highest = 0;
            for (int v = 0; v < 256; ++v) {
                const int now = at(v * d[0], v * d[1], v * d[2])[size_t(channel)];
                largest = std::max(largest, highest - now);
                highest = std::max(highest, now);
            }
        }
        return largest;
    }

private:
    cmsPipeline* pipeline_ = nullptr;
};

double hueOf(const uint16_t* node)
{
    double lab[3];
    decodeLab16(LabEncoding::Legacy16, node, lab);
    return std::atan2(lab[2], lab[1]);
}

} // namespace

// Along the rays and at device colours anywhere, the reading is lcms2's own,
// every bit of it.
TEST(RisingRays, ReadsTheGridAsLcms2Does)
{
    const double powers[3] = {0.45, 0.6, 0.35};
    const Tables tables(powers);
    std::vector<uint16_t> grid(3 * kNodes);
    std::mt19937 random(7);
    for (uint16_t& v : grid)
        v = uint16_t(random() % 65536);
    const LcmsPipeline lcms(tables, grid);
    const GridInputLevels inputs = GridInputsThroughTables(tables.pointers, kEntries);
    auto ours = [&](int r, int g, int b) {
        const uint16_t in[3] = {inputs.level[0][size_t(r)], inputs.level[1][size_t(g)], inputs.level[2][size_t(b)]};
        return std::array<uint16_t, 3>{ReadGrid16(grid.data(), kPoints, 0, in), ReadGrid16(grid.data(), kPoints, 1, in),
                                       ReadGrid16(grid.data(), kPoints, 2, in)};
    };
    for (const auto& d : kGridRayDirections)
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(ours(v * d[0], v * d[1], v * d[2]), lcms.at(v * d[0], v * d[1], v * d[2])) << "level " << v;
    for (int k = 0; k < 5000; ++k) {
        const int r = int(random() % 256), g = int(random() % 256), b = int(random() % 256);
        ASSERT_EQ(ours(r, g, b), lcms.at(r, g, b)) << r << " " << g << " " << b;
    }
}

// A dip along the rays and a bump on them: afterwards no ray falls by a
// single 16-bit step as lcms2 reads it; device black and white stay; nodes
// no ray reads stay; a node that moved keeps its hue.
TEST(RisingRays, EveryRayRisesAfterwardsAndColoursKeepTheirHue)
{
    const double powers[3] = {0.45, 0.6, 0.35};
    const Tables tables(powers);
    std::vector<uint16_t> grid = risingLabGrid();
    grid[3 * nodeAt(3, 3, 3)] = encodeLabL16(LabEncoding::Legacy16, 10.0); // a dip on the neutral ramp
    grid[3 * nodeAt(2, 0, 0)] = encodeLabL16(LabEncoding::Legacy16, 60.0); // a bump on the ray to red
    grid[3 * nodeAt(0, 5, 5)] = encodeLabL16(LabEncoding::Legacy16, 5.0);  // a dip on the ray to cyan
    const std::vector<uint16_t> before = grid;
    const GridInputLevels inputs = GridInputsThroughTables(tables.pointers, kEntries);
    ASSERT_GT(LargestGridRayFall(grid.data(), kPoints, inputs, GridColours::LabLegacy), 10.0);
    {
        const LcmsPipeline lcms(tables, grid);
        ASSERT_GT(lcms.largestFall(0), 1000);
    }

    const std::vector<size_t> pinned{0, kNodes - 1};
    ASSERT_EQ(KeepGridRaysRising(grid.data(), kPoints, inputs, GridColours::LabLegacy, {}, pinned), kEngineOk);
    const LcmsPipeline lcms(tables, grid);
    EXPECT_EQ(lcms.largestFall(0), 0);
    EXPECT_EQ(LargestGridRayFall(grid.data(), kPoints, inputs, GridColours::LabLegacy), 0.0);
    for (const size_t n : pinned)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid[3 * n + size_t(c)], before[3 * n + size_t(c)]);
    // A node far from every ray (all three inputs apart) is not touched.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(grid[3 * nodeAt(2, 5, 7) + size_t(c)], before[3 * nodeAt(2, 5, 7) + size_t(c)]);
    for (size_t n = 0; n < kNodes; ++n) {
        double lab[3];
        decodeLab16(LabEncoding::Legacy16, &before[3 * n], lab);
        if (grid[3 * n] != before[3 * n] && std::hypot(lab[1], lab[2]) > 5.0) {
            EXPECT_NEAR(hueOf(&grid[3 * n]), hueOf(&before[3 * n]), 0.02) << "node " << n;
        }
    }
}

// A bump in the shadows before a node that hardly moves (the chart's black,
// weighed heavily): the bump comes down to it, instead of the black and
// everything after it ratcheting up to the bump.
TEST(RisingRays, ABumpBeforeAHeavyNodeComesDown)
{
    const double powers[3] = {1.0, 1.0, 1.0};
    const Tables tables(powers);
    std::vector<uint16_t> grid = risingLabGrid();
    const size_t black = nodeAt(2, 2, 2);
    const uint16_t blackL = grid[3 * black];
    grid[3 * nodeAt(1, 1, 1)] = encodeLabL16(LabEncoding::Legacy16, 45.0); // lighter than the black (25)
    std::vector<float> weights(kNodes, 1.0f);
    weights[black] = 1000.0f;
    const GridInputLevels inputs = GridInputsThroughTables(tables.pointers, kEntries);
    ASSERT_EQ(KeepGridRaysRising(grid.data(), kPoints, inputs, GridColours::LabLegacy, weights, {0, kNodes - 1}),
              kEngineOk);
    EXPECT_EQ(LargestGridRayFall(grid.data(), kPoints, inputs, GridColours::LabLegacy), 0.0);
    EXPECT_NEAR(decodeLabL16(LabEncoding::Legacy16, grid[3 * black]), decodeLabL16(LabEncoding::Legacy16, blackL), 0.1);
    EXPECT_LE(decodeLabL16(LabEncoding::Legacy16, grid[3 * nodeAt(1, 1, 1)]),
              decodeLabL16(LabEncoding::Legacy16, grid[3 * black]) + 0.01);
    // The next node along the ramp keeps its lightness.
    EXPECT_EQ(grid[3 * nodeAt(3, 3, 3)], risingLabGrid()[3 * nodeAt(3, 3, 3)]);
}

// An XYZ grid keeps Y rising along the rays, and a node whose Y moves keeps
// its chromaticity.
TEST(RisingRays, XyzGridsKeepYRisingAndTheirChromaticity)
{
    const double powers[3] = {0.5, 0.5, 0.5};
    const Tables tables(powers);
    std::vector<uint16_t> grid(3 * kNodes);
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            for (int k = 0; k < kPoints; ++k) {
                const double y = (i + j + k) / (3.0 * (kPoints - 1));
                uint16_t* node = &grid[3 * nodeAt(i, j, k)];
                node[0] = encodeXyz16(0.9 * y + 0.02 * i);
                node[1] = encodeXyz16(y);
                node[2] = encodeXyz16(0.8 * y + 0.02 * k);
            }
    uint16_t* dip = &grid[3 * nodeAt(4, 4, 4)];
    dip[0] = encodeXyz16(0.1);
    dip[1] = encodeXyz16(0.1);
    dip[2] = encodeXyz16(0.05);
    const GridInputLevels inputs = GridInputsThroughTables(tables.pointers, kEntries);
    ASSERT_GT(LargestGridRayFall(grid.data(), kPoints, inputs, GridColours::Xyz), 5.0);
    ASSERT_EQ(KeepGridRaysRising(grid.data(), kPoints, inputs, GridColours::Xyz, {}, {0, kNodes - 1}), kEngineOk);
    EXPECT_EQ(LargestGridRayFall(grid.data(), kPoints, inputs, GridColours::Xyz), 0.0);
    EXPECT_GT(decodeXyz16(dip[1]), 0.1);
    EXPECT_NEAR(double(dip[0]) / dip[1], 1.0, 2e-3);
    EXPECT_NEAR(double(dip[2]) / dip[1], 0.5, 2e-3);
}

TEST(RisingRays, GridsItCannotHoldAreLeftAlone)
{
    const double powers[3] = {1.0, 1.0, 1.0};
    const Tables tables(powers);
    const GridInputLevels inputs = GridInputsThroughTables(tables.pointers, kEntries);
    std::vector<uint16_t> grid = risingLabGrid();
    const std::vector<uint16_t> before = grid;
    EXPECT_EQ(KeepGridRaysRising(grid.data(), 1, inputs, GridColours::LabLegacy, {}, {}), kEngineFailed);
    EXPECT_EQ(KeepGridRaysRising(grid.data(), kPoints, inputs, GridColours::LabLegacy, std::vector<float>(5, 1.0f), {}),
              kEngineFailed);
    EXPECT_EQ(grid, before);
}
