#include "engine/RisingRays.h"

#include "engine/PcsEncoding.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

const std::array<std::array<int, 3>, kGridRays> kGridRayDirections = {
    {{1, 1, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}}};

namespace {

constexpr int kLevels = 256;
// The solver ends when no step of a ray falls by more than this (16-bit
// units of the lightness channel), or after kMaxSweeps sweeps over the steps.
constexpr double kSolvedWithin = 0.02;
constexpr int kMaxSweeps = 20000;
// Rounds of lifting at 16 bits; rounding leaves falls of a unit or two.
constexpr int kMaxLiftRounds = 256;

// A 16.16 fixed-point value of a product of a 16-bit value and a domain,
// as the reader scales it (0xFFFF x domain becomes exactly domain).
int64_t toFixedDomain(int64_t a)
{
    return a + (a + 0x7fff) / 0xffff;
}

// A 16-bit table of `entries` values read at a 16-bit value, linearly
// between entries in 16.16 fixed point.
uint16_t readTable16(const uint16_t* table, int entries, uint16_t value)
{
    const int domain = entries - 1;
    if (value == 0xffff || domain == 0)
        return table[domain];
    const int64_t fixed = toFixedDomain(int64_t(domain) * value);
    const int cell = int(fixed >> 16);
    const uint32_t rest = uint32_t(fixed & 0xffff);
    uint32_t dif = uint32_t(int32_t(table[cell + 1]) - int32_t(table[cell])) * rest + 0x8000u;
    dif = (dif >> 16) + table[cell];
    return uint16_t(dif);
}

// The four nodes of the tetrahedron a reader takes a grid at, from the
// cell's first corner along the inputs in order of their fractions, largest
// first, and those fractions (16-bit rests, in that order).
struct Tetrahedron {
    size_t node[4];
    int64_t rest[3];
};

Tetrahedron tetrahedronAt(int points, const uint16_t input[3])
{
    const int domain = points - 1;
    const size_t g = size_t(points);
    const size_t stride[3] = {g * g, g, 1};
    size_t base = 0, step[3];
    int64_t rest[3];
    for (int c = 0; c < 3; ++c) {
        const int64_t fixed = toFixedDomain(int64_t(input[c]) * domain);
        base += size_t(fixed >> 16) * stride[c];
        rest[c] = fixed & 0xffff;
        step[c] = input[c] == 0xffff ? 0 : stride[c];
    }
    int axes[3] = {0, 1, 2};
    std::stable_sort(axes, axes + 3, [&rest](int a, int b) { return rest[a] > rest[b]; });
    Tetrahedron t;
    t.node[0] = base;
    for (int m = 0; m < 3; ++m) {
        t.node[m + 1] = t.node[m] + step[axes[m]];
        t.rest[m] = rest[axes[m]];
    }
    return t;
}

int64_t readTetrahedron(const uint16_t* grid, int channel, const Tetrahedron& t)
{
    int32_t v[4];
    for (int m = 0; m < 4; ++m)
        v[m] = grid[3 * t.node[m] + size_t(channel)];
    // In 32 bits as the reader computes it, wrapping as it does where a
    // cell spans more than half the range.
    const uint32_t sum = uint32_t(v[1] - v[0]) * uint32_t(t.rest[0]) + uint32_t(v[2] - v[1]) * uint32_t(t.rest[1])
        + uint32_t(v[3] - v[2]) * uint32_t(t.rest[2]) + 0x8001u;
    const int32_t rest = int32_t(sum);
    const int32_t rounded = int32_t(uint32_t(rest) + uint32_t(rest >> 16)) >> 16;
    return uint16_t(v[0] + rounded);
}

// The weights of the tetrahedron's nodes in its reading.
std::array<double, 4> weightsOf(const Tetrahedron& t)
{
    return {1.0 - t.rest[0] / 65535.0, (t.rest[0] - t.rest[1]) / 65535.0, (t.rest[1] - t.rest[2]) / 65535.0,
            t.rest[2] / 65535.0};
}

int lightnessChannel(GridColours colours)
{
    return colours == GridColours::Xyz ? 1 : 0;
}

double lightnessOf(GridColours colours, uint16_t code)
{
    switch (colours) {
    case GridColours::LabLegacy: return decodeLabL16(LabEncoding::Legacy16, code);
    case GridColours::LabVersion4: return decodeLabL16(LabEncoding::Version4, code);
    case GridColours::Xyz: break;
    }
    const double y = decodeXyz16(code);
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : 24389.0 / 27.0 * y;
}

// The largest code the lightness channel takes: L* 100, or Y 2.
uint16_t brightestCode(GridColours colours)
{
    return colours == GridColours::LabLegacy ? uint16_t(0xff00) : uint16_t(0xffff);
}

// A node's lightness code set to `code`, its colour a lighter or darker light of its own.
void setLightness(uint16_t* node, GridColours colours, double code)
{
    const uint16_t next = uint16_t(std::clamp(std::lround(code), 0L, long(brightestCode(colours))));
    if (colours == GridColours::Xyz) {
        const double before = node[1];
        if (before > 0.0) {
            const double scale = next / before;
            node[0] = uint16_t(std::clamp(std::lround(node[0] * scale), 0L, 0xffffL));
            node[2] = uint16_t(std::clamp(std::lround(node[2] * scale), 0L, 0xffffL));
        } else {
            node[0] = encodeXyz16(decodeXyz16(next) * 0.9642);
            node[2] = encodeXyz16(decodeXyz16(next) * 0.8249);
        }
        node[1] = next;
        return;
    }
    const LabEncoding encoding =
        colours == GridColours::LabLegacy ? LabEncoding::Legacy16 : LabEncoding::Version4;
    double lab[3];
    decodeLab16(encoding, node, lab);
    const double lightness = decodeLabL16(encoding, next);
    const double scale = (lightness + 16.0) / std::max(lab[0] + 16.0, 1e-9);
    const double changed[3] = {lightness, lab[1] * scale, lab[2] * scale};
    encodeLab16(encoding, changed, node);
    node[0] = next;
}

// The reading of one ray at one level: its tetrahedron.
Tetrahedron rayTetrahedron(int points, const GridInputLevels& inputs, int ray, int level)
{
    uint16_t in[3];
    for (int c = 0; c < 3; ++c)
        in[c] = inputs.level[size_t(c)][size_t(kGridRayDirections[size_t(ray)][size_t(c)] ? level : 0)];
    return tetrahedronAt(points, in);
}

// One step of a ray as a constraint on the free nodes: sum of coefficient x
// change >= bound, and the coefficients' squares over the nodes' weights.
struct Step {
    std::vector<std::pair<size_t, double>> terms; // free node (local index), coefficient
    double bound = 0.0;
    double norm = 0.0;
    double multiplier = 0.0;
};

} // namespace

GridInputLevels GridInputsThroughTables(const uint16_t* const tables[3], int entries)
{
    GridInputLevels inputs;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < kLevels; ++v) {
            const uint16_t value = uint16_t(v * 257);
            inputs.level[size_t(c)][size_t(v)] =
                tables[c] && entries >= 2 ? readTable16(tables[c], entries, value) : value;
        }
    return inputs;
}

uint16_t ReadGrid16(const uint16_t* grid, int points, int channel, const uint16_t input[3])
{
    return uint16_t(readTetrahedron(grid, channel, tetrahedronAt(points, input)));
}

std::array<double, 256> GridRayLightness(const uint16_t* grid, int points, const GridInputLevels& inputs,
                                         GridColours colours, int ray)
{
    std::array<double, 256> lightness{};
    const int channel = lightnessChannel(colours);
    for (int v = 0; v < kLevels; ++v)
        lightness[size_t(v)] = lightnessOf(
            colours, uint16_t(readTetrahedron(grid, channel, rayTetrahedron(points, inputs, ray, v))));
    return lightness;
}

double LargestGridRayFall(const uint16_t* grid, int points, const GridInputLevels& inputs, GridColours colours)
{
    double largest = 0.0;
    for (int ray = 0; ray < kGridRays; ++ray) {
        const std::array<double, 256> lightness = GridRayLightness(grid, points, inputs, colours, ray);
        double lightest = lightness[0];
        for (const double l : lightness) {
            largest = std::max(largest, lightest - l);
            lightest = std::max(lightest, l);
        }
    }
    return largest;
}

EngineCode KeepGridRaysRising(uint16_t* grid, int points, const GridInputLevels& inputs, GridColours colours,
                              const std::vector<float>& weights, const std::vector<size_t>& pinned)
{
    if (!grid || points < 2)
        return kEngineFailed;
    const size_t nodeCount = size_t(points) * size_t(points) * size_t(points);
    if (!weights.empty() && weights.size() != nodeCount)
        return kEngineFailed;
    const int channel = lightnessChannel(colours);
    std::vector<char> fixed(nodeCount, 0);
    for (const size_t n : pinned)
        if (n < nodeCount)
            fixed[n] = 1;
    auto weightOf = [&weights](size_t n) { return weights.empty() ? 1.0 : std::max(double(weights[n]), 1e-6); };

    // Every reading of every ray, and the free nodes they are read from.
    std::vector<Tetrahedron> readings(size_t(kGridRays * kLevels));
    std::unordered_map<size_t, size_t> local; // node -> index among the free nodes
    std::vector<size_t> freeNodes;
    for (int ray = 0; ray < kGridRays; ++ray)
        for (int v = 0; v < kLevels; ++v) {
            const Tetrahedron t = rayTetrahedron(points, inputs, ray, v);
            readings[size_t(ray * kLevels + v)] = t;
            for (const size_t n : t.node)
                if (!fixed[n] && local.emplace(n, freeNodes.size()).second)
                    freeNodes.push_back(n);
        }

    // Each step from one level to the next must not fall: the change of the
    // free nodes x satisfies a . x >= b, b the fall as the grid stands.
    std::vector<Step> steps;
    for (int ray = 0; ray < kGridRays; ++ray)
        for (int v = 1; v < kLevels; ++v) {
            std::unordered_map<size_t, double> coefficients;
            double now = 0.0;
            for (const auto& [t, sign] : {std::make_pair(&readings[size_t(ray * kLevels + v)], 1.0),
                                          std::make_pair(&readings[size_t(ray * kLevels + v - 1)], -1.0)}) {
                const std::array<double, 4> w = weightsOf(*t);
                for (int m = 0; m < 4; ++m) {
                    const size_t n = t->node[m];
                    now += sign * w[size_t(m)] * grid[3 * n + size_t(channel)];
                    if (!fixed[n] && w[size_t(m)] != 0.0)
                        coefficients[local.at(n)] += sign * w[size_t(m)];
                }
            }
            Step step;
            for (const auto& [n, a] : coefficients)
                if (a != 0.0) {
                    step.terms.push_back({n, a});
                    step.norm += a * a / weightOf(freeNodes[n]);
                }
            step.bound = -now;
            if (step.norm > 0.0)
                steps.push_back(std::move(step));
        }

    // The least weighted change that satisfies every step: Hildreth's
    // method, a multiplier per step raised or lowered one step at a time,
    // sweeping along the rays and back so that a change travels a whole ray
    // in a sweep.
    std::vector<double> change(freeNodes.size(), 0.0);
    auto visit = [&](Step& s) {
        double at = 0.0;
        for (const auto& [n, a] : s.terms)
            at += a * change[n];
        const double short_ = s.bound - at;
        const double next = std::max(0.0, s.multiplier + short_ / s.norm);
        const double delta = next - s.multiplier;
        if (delta != 0.0) {
            for (const auto& [n, a] : s.terms)
                change[n] += delta * a / weightOf(freeNodes[n]);
            s.multiplier = next;
        }
        return short_;
    };
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        double worst = 0.0;
        if (sweep % 2 == 0)
            for (Step& s : steps)
                worst = std::max(worst, visit(s));
        else
            for (auto s = steps.rbegin(); s != steps.rend(); ++s)
                worst = std::max(worst, visit(*s));
        if (worst <= kSolvedWithin)
            break;
    }
    for (size_t i = 0; i < freeNodes.size(); ++i)
        if (std::fabs(change[i]) >= 0.5) {
            uint16_t* node = grid + 3 * freeNodes[i];
            setLightness(node, colours, node[channel] + change[i]);
        }

    // At 16 bits: a level below a lower one lifts the free nodes it is read
    // from, all alike, until it reads as high.
    for (int round = 0; round < kMaxLiftRounds; ++round) {
        bool fell = false;
        for (int ray = 0; ray < kGridRays; ++ray) {
            int64_t highest = readTetrahedron(grid, channel, readings[size_t(ray * kLevels)]);
            for (int v = 1; v < kLevels; ++v) {
                const Tetrahedron& t = readings[size_t(ray * kLevels + v)];
                int64_t now = readTetrahedron(grid, channel, t);
                if (now < highest) {
                    fell = true;
                    const std::array<double, 4> w = weightsOf(t);
                    double share = 0.0;
                    for (int m = 0; m < 4; ++m)
                        share += fixed[t.node[m]] ? 0.0 : w[size_t(m)];
                    if (share > 0.0) {
                        const double lift = std::ceil(double(highest - now) / share);
                        for (int m = 0; m < 4; ++m)
                            if (!fixed[t.node[m]] && w[size_t(m)] > 0.0 && (m == 0 || t.node[m] != t.node[m - 1])) {
                                uint16_t* node = grid + 3 * t.node[m];
                                setLightness(node, colours, node[channel] + lift);
                            }
                        now = readTetrahedron(grid, channel, t);
                    }
                }
                highest = std::max(highest, now);
            }
        }
        if (!fell)
            break;
    }
    return kEngineOk;
}
