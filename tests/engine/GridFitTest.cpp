// Lookup grids fitted to the colours they stand for: read tetrahedrally, as
// colour management modules read them, they come nearer the function than
// its node samples do, and they keep what they are not asked to follow. A
// grid's neutral ramp is kept from falling.
#include "engine/GridFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 9;

// Lab-like colours of a camera whose channels nearly cancel in Y (cube roots
// of a matrix with negative terms, as dark saturated colours give them);
// clipped where Y falls below 0.
bool curved(const double d[3], float out[3])
{
    const double x = 0.5 * d[0] + 0.3 * d[1] + 0.2 * d[2];
    const double y = 0.2 * d[0] + 0.9 * d[1] - 0.25 * d[2];
    const double z = 0.05 * d[0] + 0.1 * d[1] + 0.9 * d[2];
    out[0] = float(116.0 * std::cbrt(std::max(y, 0.0)) - 16.0);
    out[1] = float(500.0 * (std::cbrt(x) - std::cbrt(std::max(y, 0.0))));
    out[2] = float(200.0 * (std::cbrt(std::max(y, 0.0)) - std::cbrt(z)));
    return y > 0.0;
}

// A plain tetrahedral reading of the grid at device values d (the identity axis).
void read(const std::vector<float>& grid, const double d[3], double out[3])
{
    const int g = kPoints;
    int at[3];
    double f[3];
    for (int c = 0; c < 3; ++c) {
        const double u = d[c] * (g - 1);
        at[c] = std::min(int(u), g - 2);
        f[c] = u - at[c];
    }
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [&f](int a, int b) { return f[a] > f[b]; });
    const int stride[3] = {g * g, g, 1};
    int node = at[0] * stride[0] + at[1] * stride[1] + at[2];
    double weights[4] = {1.0 - f[axes[0]], f[axes[0]] - f[axes[1]], f[axes[1]] - f[axes[2]], f[axes[2]]};
    for (int c = 0; c < 3; ++c)
        out[c] = weights[0] * grid[size_t(3 * node + c)];
    for (int step = 0; step < 3; ++step) {
        node += stride[axes[step]];
        for (int c = 0; c < 3; ++c)
            out[c] += weights[step + 1] * grid[size_t(3 * node + c)];
    }
}

std::vector<float> nodeSamples(const GridFunction& function)
{
    std::vector<float> grid(size_t(3 * kPoints * kPoints * kPoints));
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            for (int k = 0; k < kPoints; ++k) {
                const double d[3] = {double(i) / (kPoints - 1), double(j) / (kPoints - 1), double(k) / (kPoints - 1)};
                function(d, &grid[size_t(3 * ((i * kPoints + j) * kPoints + k))]);
            }
    return grid;
}

const GridAxis identityAxis = [](int, double u) { return u; };

std::vector<char> allCells()
{
    return std::vector<char>(size_t((kPoints - 1) * (kPoints - 1) * (kPoints - 1)), 1);
}

} // namespace

TEST(GridFit, ReadsACurvedFunctionNearerThanItsNodeSamples)
{
    const std::vector<float> sampled = nodeSamples(curved);
    std::vector<float> fitted = sampled;
    const int white = kPoints * kPoints * kPoints - 1;
    FitGridToFunction(kPoints, identityAxis, curved, allCells(), {0, white}, fitted.data());

    // Pinned nodes keep their colours to the bit.
    for (const int node : {0, white})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(fitted[size_t(3 * node + c)], sampled[size_t(3 * node + c)]) << "node " << node;

    // Misses of the two grids at colours the function does not clip.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    double sum[2] = {0, 0}, worst[2] = {0, 0};
    int n = 0;
    for (int k = 0; k < 20000; ++k) {
        const double d[3] = {unit(random), unit(random), unit(random)};
        float truth[3];
        if (!curved(d, truth))
            continue;
        ++n;
        for (int which = 0; which < 2; ++which) {
            double got[3];
            read(which == 0 ? sampled : fitted, d, got);
            const double miss = std::hypot(got[0] - truth[0], got[1] - truth[1], got[2] - truth[2]);
            sum[which] += miss;
            worst[which] = std::max(worst[which], miss);
        }
    }
    ASSERT_GT(n, 1000);
    EXPECT_LT(sum[1], 0.6 * sum[0]) << "mean miss " << sum[0] / n << " sampled, " << sum[1] / n << " fitted";
    EXPECT_LT(worst[1], worst[0]);
}

TEST(GridFit, KeepsWhatItIsNotAskedToFollow)
{
    const std::vector<float> sampled = nodeSamples(curved);
    const int cells = kPoints - 1;

    // Only the cells around one colour take part: the nodes of no such cell stay.
    const std::vector<char> near = GridCellsNear(kPoints, {0.5, 0.5, 0.5}, 1.0);
    ASSERT_EQ(near.size(), size_t(cells * cells * cells));
    EXPECT_EQ(std::count(near.begin(), near.end(), 1), 8) << "the cells within one cell of the grid's centre";
    std::vector<float> fitted = sampled;
    FitGridToFunction(kPoints, identityAxis, curved, near, {}, fitted.data());
    int moved = 0;
    for (int i = 0; i < kPoints; ++i)
        for (int j = 0; j < kPoints; ++j)
            for (int k = 0; k < kPoints; ++k) {
                const size_t node = size_t((i * kPoints + j) * kPoints + k);
                const bool reached = std::abs(i - 4) <= 1 && std::abs(j - 4) <= 1 && std::abs(k - 4) <= 1;
                const bool same = std::equal(&fitted[3 * node], &fitted[3 * node + 3], &sampled[3 * node]);
                if (!reached) {
                    ASSERT_TRUE(same) << "node " << i << " " << j << " " << k;
                }
                moved += same ? 0 : 1;
            }
    EXPECT_GT(moved, 0);

    // A function clipped everywhere, and a set of cells of another grid, change nothing.
    const GridFunction clipped = [](const double d[3], float out[3]) {
        curved(d, out);
        return false;
    };
    fitted = sampled;
    FitGridToFunction(kPoints, identityAxis, clipped, allCells(), {}, fitted.data());
    EXPECT_EQ(fitted, sampled);
    FitGridToFunction(kPoints, identityAxis, curved, std::vector<char>(8, 1), {}, fitted.data());
    EXPECT_EQ(fitted, sampled);
}

