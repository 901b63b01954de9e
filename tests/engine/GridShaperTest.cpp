// The input curves of lookup grids: nodes evenly in lightness along a
// channel's response, read back exactly as a reader interpolates the table,
// anchors on nodes, the identity where a response cannot give a curve, the
// nodes below a chart's black spread down to black, and the stretch up to
// the chart's white given most of the grid.
#include "engine/GridShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// L* / 100 of a relative luminance.
double lightness(double y)
{
    return y > 216.0 / 24389.0 ? 1.16 * std::cbrt(y) - 0.16 : 24389.0 / 27.0 * y / 100.0;
}

} // namespace

TEST(GridShaper, NodesLieEvenlyInLightnessAndAreReadBackAsNodes)
{
    const struct {
        const char* name;
        int entries;
        ChannelResponse response;
    } cases[] = {
        {"linear camera, 256 entries", 256, [](double d) { return d; }},
        {"linear camera, 4096 entries", 4096, [](double d) { return d; }},
        {"gamma 2.2 data", 256, [](double d) { return std::pow(d, 2.2); }},
        {"response with an offset", 256, [](double d) { return 0.02 + 0.9 * d; }},
    };
    const int points = 33;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> table(size_t(c.entries));
        BuildGridShaper(table.data(), c.entries, c.response);
        EXPECT_EQ(table.front(), 0);
        EXPECT_EQ(table.back(), 65535);
        for (size_t k = 1; k < table.size(); ++k)
            ASSERT_GE(table[k], table[k - 1]) << "entry " << k;
        std::vector<double> nodes(points);
        GridShaperNodes(table.data(), c.entries, points, nodes.data());
        const double low = c.response(0), high = c.response(1);
        for (int i = 1; i < points; ++i) {
            // A reader that looks the node's device value up in the table lands on the node.
            EXPECT_NEAR(GridShaperValue(table.data(), c.entries, nodes[size_t(i)]) * (points - 1), i, 1e-3);
            // Each cell spans the same lightness (the curve keeps a 2 % share of the identity).
            const double step = lightness((c.response(nodes[size_t(i)]) - low) / (high - low))
                - lightness((c.response(nodes[size_t(i - 1)]) - low) / (high - low));
            EXPECT_NEAR(step, 1.0 / (points - 1), 0.003) << "cell " << i;
        }
    }
    // A linear camera's first cell ends where L* reaches 100/32, not at 1/32 of full scale.
    std::vector<uint16_t> table(256);
    BuildGridShaper(table.data(), 256, [](double d) { return d; });
    EXPECT_NEAR(GridShaperInverse(table.data(), 256, 1.0 / 32), 0.0035, 0.0003);
}

TEST(GridShaper, AnchorsFallOnNodes)
{
    std::vector<uint16_t> table(256);
    // A white and a black, in any order; a linear shot's black can lie in
    // the table's first segment, whose first entry stays black.
    const struct {
        const char* name;
        double anchors[2];
    } cases[] = {{"black inside the table", {0.93, 0.0042}}, {"black in the first segment", {0.0030, 0.93}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BuildGridShaper(table.data(), 256, [](double d) { return d; }, c.anchors, 2, 33);
        EXPECT_EQ(table.front(), 0);
        for (const double anchor : c.anchors) {
            const double node = GridShaperValue(table.data(), 256, anchor) * 32;
            EXPECT_NEAR(node, std::round(node), 2e-3) << "anchor " << anchor;
        }
        for (size_t k = 1; k < table.size(); ++k)
            ASSERT_GE(table[k], table[k - 1]);
    }
    // Two anchors that would share a node: the second is left out, the curve still rises.
    const double crowded[2] = {0.5, 0.5001};
    BuildGridShaper(table.data(), 256, [](double d) { return d; }, crowded, 2, 33);
    for (size_t k = 1; k < table.size(); ++k)
        ASSERT_GE(table[k], table[k - 1]);
}

TEST(GridShaper, ResponsesWithoutACurveGiveTheIdentity)
{
    const struct {
        const char* name;
        ChannelResponse response;
    } cases[] = {
        {"flat", [](double) { return 0.3; }},
        {"falling", [](double d) { return 1.0 - d; }},
        {"not a number", [](double d) { return d > 0.5 ? std::nan("") : d; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> table(256);
        BuildGridShaper(table.data(), 256, c.response);
        for (int k = 0; k < 256; ++k)
            ASSERT_NEAR(table[size_t(k)], k * 65535.0 / 255, 0.5) << "entry " << k;
    }
}

// A channel whose curve gives no light up to a fifth of full scale, below a
// chart's black at 0.3: the table's nodes from 0.3 on stay where they were,
// the nodes below spread over the whole stretch from black (evenly in
// lightness along the response given), instead of one cell spanning 0 to
// 0.2 where the shadows continue.
TEST(GridShaper, NodesBelowAChartsBlackSpreadDownToBlack)
{
    const int entries = 4096, points = 33;
    const auto flatToAFifth = [](double d) { return std::max(0.0, d - 0.2) / 0.8; };
    std::vector<uint16_t> table(entries);
    BuildGridShaper(table.data(), entries, flatToAFifth);
    const std::vector<uint16_t> before = table;
    std::vector<double> nodes(points);
    GridShaperNodes(table.data(), entries, points, nodes.data());
    ASSERT_GT(nodes[1], 0.2) << "the first cell reaches past the flat stretch";

    const double black = 0.3;
    const auto linearFoot = [&](double d) { return flatToAFifth(black) * d / black; };
    RespaceGridShaperBelow(table.data(), entries, black, linearFoot);
    const int end = int(black * (entries - 1));
    for (int k = end; k < entries; ++k)
        ASSERT_EQ(table[size_t(k)], before[size_t(k)]) << "entry " << k;
    for (int k = 1; k < entries; ++k)
        ASSERT_GE(table[size_t(k)], table[size_t(k - 1)]) << "entry " << k;
    GridShaperNodes(table.data(), entries, points, nodes.data());
    const double blackAt = GridShaperValue(table.data(), entries, black) * (points - 1);
    ASSERT_GE(blackAt, 3.0);
    // The nodes below the black lie evenly in lightness along the response.
    const double top = lightness(linearFoot(black));
    for (int i = 1; i < blackAt; ++i)
        EXPECT_NEAR(lightness(linearFoot(nodes[size_t(i)])) / top, i / blackAt, 0.02) << "node " << i;
}

TEST(GridShaper, TheStretchUpToTheWhiteKeepsMostOfTheGrid)
{
    const int entries = 4096, points = 33;
    // The blue of a warm shot through a steep encoding: the white at device
    // 122, the response at full scale twenty times the white's.
    const double white = 122.0 / 255.0;
    const ChannelResponse steep = [white](double d) {
        return d <= white ? std::pow(d / white, 2.2) : 1.0 + 19.0 * (d - white) / (1.0 - white);
    };
    std::vector<uint16_t> plain(static_cast<size_t>(entries)), kept(static_cast<size_t>(entries));
    BuildGridShaper(plain.data(), entries, steep);
    BuildGridShaper(kept.data(), entries, steep, nullptr, 0, points, white);
    EXPECT_LT(GridShaperValue(plain.data(), entries, white), 0.5) << "without the white, the white gets under half";
    EXPECT_NEAR(GridShaperValue(kept.data(), entries, white), kLeastShareToWhite, 1e-3);
    for (size_t k = 1; k < kept.size(); ++k)
        ASSERT_GE(kept[k], kept[k - 1]) << "entry " << k;
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept.back(), 65535);
    // Below the white, the curve is the plain one scaled: its nodes keep
    // lying evenly in lightness there, only closer together.
    const double scale = kLeastShareToWhite / GridShaperValue(plain.data(), entries, white);
    for (int level = 0; level < 122; level += 11)
        EXPECT_NEAR(GridShaperValue(kept.data(), entries, level / 255.0),
                    scale * GridShaperValue(plain.data(), entries, level / 255.0), 2e-4)
            << "device " << level;

    // A response whose white already holds more than that share is left as it was.
    const ChannelResponse gentle = [](double d) { return std::pow(d, 2.2); };
    BuildGridShaper(plain.data(), entries, gentle);
    BuildGridShaper(kept.data(), entries, gentle, nullptr, 0, points, 0.85);
    EXPECT_EQ(plain, kept);
}
