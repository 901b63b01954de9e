#include "engine/GridFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>

namespace {

// The two Gauss-Legendre points of a cell, as fractions of it.
constexpr double kGaussOffset = 0.28867513459481287; // 1 / (2 sqrt 3)
constexpr double kGaussPoints[2] = {0.5 - kGaussOffset, 0.5 + kGaussOffset};
constexpr int kSamplesPerCell = 8;
// The solver stops when the gradient of the squared misses has fallen to
// this share of where it started, or after kMaxIterations.
constexpr double kTolerance = 1e-3;
constexpr int kMaxIterations = 40;

// One colour the fit follows: its cell's first node, which of the cell's
// eight Gauss points it is, and the function's colour there.
struct Sample {
    int32_t node;
    int32_t point;
    float colour[3];
};

using Triple = std::array<double, 3>;

} // namespace

GridCell GridCellAt(size_t points, const std::array<double, 3>& t)
{
    GridCell cell;
    for (int c = 0; c < 3; ++c) {
        const double u = std::min(std::max(t[size_t(c)], 0.0), double(points - 1));
        const size_t at = std::min(size_t(u), points - 2);
        cell.fraction[c] = u - double(at);
        cell.first = cell.first * points + at;
    }
    return cell;
}

GridPointReading GridReadingAt(size_t points, const std::array<double, 3>& t)
{
    const GridCell cell = GridCellAt(points, t);
    const int g = int(points);
    const int stride[3] = {g * g, g, 1};
    const GridCellReading reading = TetrahedralCellReading(cell.fraction, stride);
    GridPointReading at;
    for (int m = 0; m < 4; ++m) {
        at.node[m] = cell.first + size_t(reading.offset[m]);
        at.weight[m] = reading.weight[m];
    }
    return at;
}

GridCellReading TetrahedralCellReading(const double f[3], const int stride[3])
{
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [f](int a, int b) { return f[a] > f[b]; });
    GridCellReading r{};
    r.weight[0] = 1.0 - f[axes[0]];
    int at = 0;
    for (int step = 0; step < 3; ++step) {
        at += stride[axes[step]];
        r.offset[step + 1] = at;
        r.weight[step + 1] = f[axes[step]] - (step < 2 ? f[axes[step + 1]] : 0.0);
    }
    return r;
}

std::vector<char> GridCellsNear(int points, const std::vector<double>& at, double reach)
{
    const int cells = std::max(points - 1, 0);
    std::vector<char> near(size_t(cells) * size_t(cells) * size_t(cells), 0);
    for (size_t k = 0; k + 2 < at.size(); k += 3) {
        int low[3], high[3];
        for (int c = 0; c < 3; ++c) {
            const double u = std::min(std::max(at[k + size_t(c)], 0.0), 1.0) * cells;
            low[c] = std::max(0, int(std::floor(u - reach)));
            high[c] = std::min(cells - 1, int(std::ceil(u + reach)) - 1);
        }
        for (int i = low[0]; i <= high[0]; ++i)
            for (int j = low[1]; j <= high[1]; ++j)
                for (int l = low[2]; l <= high[2]; ++l)
                    near[(size_t(i) * cells + size_t(j)) * cells + size_t(l)] = 1;
    }
    return near;
}

void FitGridToFunction(int points, const GridAxis& axis, const GridFunction& function,
                       const std::vector<char>& cellsTaking, const std::vector<int>& pinned, float* values)
{
    if (points < 2 || !values)
        return;
    const int g = points, cells = g - 1;
    if (cellsTaking.size() != size_t(cells) * size_t(cells) * size_t(cells))
        return;
    const size_t nodeCount = size_t(g) * size_t(g) * size_t(g);
    const int stride[3] = {g * g, g, 1};

    GridCellReading readings[kSamplesPerCell];
    for (int p = 0; p < kSamplesPerCell; ++p) {
        const double f[3] = {kGaussPoints[(p >> 2) & 1], kGaussPoints[(p >> 1) & 1], kGaussPoints[p & 1]};
        readings[p] = TetrahedralCellReading(f, stride);
    }
    // The device values of the Gauss points along each axis: two per cell.
    std::vector<double> at[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < cells; ++i)
            for (const double f : kGaussPoints)
                at[c].push_back(axis(c, (i + f) / cells));

    std::vector<Sample> samples;
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            for (int k = 0; k < cells; ++k) {
                if (!cellsTaking[(size_t(i) * cells + size_t(j)) * cells + size_t(k)])
                    continue;
                for (int p = 0; p < kSamplesPerCell; ++p) {
                    const double device[3] = {at[0][size_t(2 * i + ((p >> 2) & 1))],
                                              at[1][size_t(2 * j + ((p >> 1) & 1))], at[2][size_t(2 * k + (p & 1))]};
                    Sample s{i * stride[0] + j * stride[1] + k, p, {0, 0, 0}};
                    if (function(device, s.colour))
                        samples.push_back(s);
                }
            }
    if (samples.empty())
        return;

    std::vector<char> fixed(nodeCount, 0);
    for (const int n : pinned)
        if (n >= 0 && size_t(n) < nodeCount)
            fixed[size_t(n)] = 1;

    // Least squares by conjugate gradients on the normal equations (CGLS),
    // the three values of a node at once, each with its own steps.
    auto read = [&](const std::vector<Triple>& nodes, const Sample& s) {
        const GridCellReading& r = readings[s.point];
        Triple v{0, 0, 0};
        for (int m = 0; m < 4; ++m) {
            const Triple& n = nodes[size_t(s.node + r.offset[m])];
            for (int c = 0; c < 3; ++c)
                v[size_t(c)] += r.weight[m] * n[size_t(c)];
        }
        return v;
    };
    // gradient = A^T misses, zero at the fixed nodes; returns its squared norms.
    auto gradientOf = [&](const std::vector<Triple>& misses, std::vector<Triple>& gradient) {
        std::fill(gradient.begin(), gradient.end(), Triple{0, 0, 0});
        for (size_t k = 0; k < samples.size(); ++k) {
            const GridCellReading& r = readings[samples[k].point];
            for (int m = 0; m < 4; ++m) {
                Triple& n = gradient[size_t(samples[k].node + r.offset[m])];
                for (int c = 0; c < 3; ++c)
                    n[size_t(c)] += r.weight[m] * misses[k][size_t(c)];
            }
        }
        Triple norm{0, 0, 0};
        for (size_t n = 0; n < nodeCount; ++n) {
            if (fixed[n])
                gradient[n] = Triple{0, 0, 0};
            for (int c = 0; c < 3; ++c)
                norm[size_t(c)] += gradient[n][size_t(c)] * gradient[n][size_t(c)];
        }
        return norm;
    };

    std::vector<Triple> x(nodeCount);
    for (size_t n = 0; n < nodeCount; ++n)
        x[n] = Triple{values[3 * n], values[3 * n + 1], values[3 * n + 2]};
    std::vector<Triple> misses(samples.size()), step(samples.size()), gradient(nodeCount), direction(nodeCount);
    for (size_t k = 0; k < samples.size(); ++k) {
        const Triple v = read(x, samples[k]);
        for (int c = 0; c < 3; ++c)
            misses[k][size_t(c)] = samples[k].colour[c] - v[size_t(c)];
    }
    Triple gamma = gradientOf(misses, gradient);
    const Triple start = gamma;
    direction = gradient;
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        bool going = false;
        for (int c = 0; c < 3; ++c)
            going = going || gamma[size_t(c)] > kTolerance * kTolerance * start[size_t(c)];
        if (!going)
            break;
        Triple stepNorm{0, 0, 0};
        for (size_t k = 0; k < samples.size(); ++k) {
            step[k] = read(direction, samples[k]);
            for (int c = 0; c < 3; ++c)
                stepNorm[size_t(c)] += step[k][size_t(c)] * step[k][size_t(c)];
        }
        Triple alpha{0, 0, 0};
        for (int c = 0; c < 3; ++c)
            alpha[size_t(c)] = stepNorm[size_t(c)] > 0.0 ? gamma[size_t(c)] / stepNorm[size_t(c)] : 0.0;
        for (size_t n = 0; n < nodeCount; ++n)
            for (int c = 0; c < 3; ++c)
                x[n][size_t(c)] += alpha[size_t(c)] * direction[n][size_t(c)];
        for (size_t k = 0; k < samples.size(); ++k)
            for (int c = 0; c < 3; ++c)
                misses[k][size_t(c)] -= alpha[size_t(c)] * step[k][size_t(c)];
        const Triple next = gradientOf(misses, gradient);
        for (size_t n = 0; n < nodeCount; ++n)
            for (int c = 0; c < 3; ++c) {
                const double beta = gamma[size_t(c)] > 0.0 ? next[size_t(c)] / gamma[size_t(c)] : 0.0;
                direction[n][size_t(c)] = gradient[n][size_t(c)] + beta * direction[n][size_t(c)];
            }
        gamma = next;
    }
    for (size_t n = 0; n < nodeCount; ++n)
        for (int c = 0; c < 3; ++c)
            if (std::isfinite(x[n][size_t(c)]))
                values[3 * n + size_t(c)] = float(x[n][size_t(c)]);
}
