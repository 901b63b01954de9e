#pragma once
// A family of ColorChecker 24 shots as users bring them: the chart's
// reference colours (Argyll's reference file, D50) seen through a camera's
// matrix, a light the camera was not balanced for, and the transfer curve the
// shot was saved with (linear as a raw converter gives it; gamma 1.8 to 2.6;
// sRGB; flat log-like curves whose white lies near device 130 and whose black
// near 50 or 60; a low-contrast one; a phone's S-shaped tone curve). No single
// matrix fits a real camera's patches: each patch is seen through one of
// three matrices (the camera's and two that differ from it by a few percent,
// their rows summing alike so grays stay gray), and lands a fraction of a
// level off besides, so the patches lie a few device levels from where one
// matrix puts them; a draw picks the matrices and the offsets.
//
// What a shot looks like on disk (blur, noise, JPEG quality) is the
// business of the test that writes it; this header gives the patches'
// device values and the shot's settings. Header-only, shared by the tests
// and the accuracy benchmark.

#include "colour/ColourConversions.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "tests/engine/SyntheticChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace shotfamily {

enum class Curve { Linear, Gamma18, Gamma22, Gamma26, Srgb, LogDeep, LogFlat, LowContrast, Phone };

struct Encoding {
    const char* name;
    Curve curve;
    std::array<double, 3> light; // gains of the linear channels: the light the camera was not balanced for
    int jpegQuality;             // 0: lossless (a PNG, or a 16-bit TIFF for linear values)
};

// The family: a dozen encodings, two of them log-like, one of low contrast,
// one under warm and one under cool light, saved as JPEGs of many qualities
// (the linear one as a 16-bit TIFF, as a raw converter writes it).
inline const std::vector<Encoding>& encodings()
{
    static const std::vector<Encoding> all = {
        {"linear", Curve::Linear, {1, 1, 1}, 0},
        {"gamma18", Curve::Gamma18, {1, 1, 1}, 95},
        {"gamma22", Curve::Gamma22, {1, 1, 1}, 85},
        {"gamma26", Curve::Gamma26, {1, 1, 1}, 75},
        {"srgb", Curve::Srgb, {1, 1, 1}, 90},
        {"logdeep", Curve::LogDeep, {1, 1, 1}, 95},
        {"logflat", Curve::LogFlat, {1, 1, 1}, 60},
        {"lowcontrast", Curve::LowContrast, {1, 1, 1}, 70},
        {"warm", Curve::Srgb, {1.0, 0.78, 0.5}, 92},
        {"cool", Curve::Gamma22, {0.62, 0.85, 1.0}, 88},
        {"phone", Curve::Phone, {1, 1, 1}, 85},
        {"phonewarm", Curve::Phone, {1.0, 0.85, 0.6}, 97},
    };
    return all;
}

// The linear value of the chart's white patch in the brightest channel.
constexpr double kExposure = 0.85;

// A log curve a + b log2(x + c) through the white patch (its linear value
// kExposure x its Y) at `white` and the black patch at `black` (device
// levels of 255), with `c` setting how far device black lies below the black.
inline double logCurve(double x, double white, double black, double c)
{
    constexpr double kWhiteY = 0.9083, kBlackY = 0.0311; // the chart's white and black
    const double xw = kExposure * kWhiteY + c, xb = kExposure * kBlackY + c;
    const double b = (white - black) / 255.0 / (std::log2(xw) - std::log2(xb));
    const double a = white / 255.0 - b * std::log2(xw);
    return a + b * std::log2(std::max(x, 0.0) + c);
}

// A linear value (0..1) as the curve encodes it (0..1).
inline double encode(Curve curve, double x)
{
    x = std::min(std::max(x, 0.0), 1.0);
    double e = x;
    switch (curve) {
    case Curve::Linear: break;
    case Curve::Gamma18: e = std::pow(x, 1 / 1.8); break;
    case Curve::Gamma22: e = std::pow(x, 1 / 2.2); break;
    case Curve::Gamma26: e = std::pow(x, 1 / 2.6); break;
    case Curve::Srgb: e = tSRO_ColorimetryIF::sRGBEncode(x); break;
    case Curve::LogDeep: e = logCurve(x, 135, 50, 0.01); break;
    case Curve::LogFlat: e = logCurve(x, 130, 60, 0.03); break;
    case Curve::LowContrast: e = 0.2 + 0.6 * tSRO_ColorimetryIF::sRGBEncode(x); break;
    case Curve::Phone: {
        // Contrast in the middle, lifted shadows.
        const double s = tSRO_ColorimetryIF::sRGBEncode(x);
        e = 0.04 + 0.96 * (s + 0.6 * s * (1 - s) * (s - 0.5));
        break;
    }
    }
    return std::min(std::max(e, 0.0), 1.0);
}

// The camera's matrix from D50 XYZ (its white at Y = 1) to its linear,
// white-balanced values: a camera's native primaries, less saturated than
// sRGB's, the D50 white at 1, 1, 1.
inline std::array<double, 9> cameraMatrix()
{
    // XYZ (D50) to linear sRGB, Bradford-adapted.
    const double toSrgb[9] = {3.1338561, -1.6168667, -0.4906146, -0.9787684, 1.9161415,
                              0.0334540, 0.0719453,  -0.2289914, 1.4052427};
    // Native camera values from sRGB's: each channel sees some of the others.
    const double native[9] = {0.80, 0.15, 0.05, 0.08, 0.84, 0.08, 0.03, 0.17, 0.80};
    std::array<double, 9> m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[size_t(3 * r + c)] += native[3 * r + k] * toSrgb[3 * k + c];
    return m;
}

// A draw's random numbers: the same on every platform for the same seed.
class Draw {
public:
    explicit Draw(uint32_t seed) : engine_(seed) {}
    // Uniform in [-1, 1).
    double symmetric() { return 2.0 * double(engine_()) / 4294967296.0 - 1.0; }
    uint32_t below(uint32_t n) { return engine_() % n; }

private:
    std::mt19937 engine_;
};

// How far the other two matrices lie from the camera's (each element, as a
// share of its row's white), and how far a patch lands off (device levels).
constexpr double kMatrixSpread = 0.04;
constexpr double kLevelJitter = 0.8;

struct Shot {
    std::string name;
    Encoding encoding;
    std::vector<std::array<double, 3>> device; // 0..255, the chart's patch order (A01 .. D06)
    std::vector<std::array<double, 3>> lab;    // the reference
    std::vector<std::array<double, 3>> xyz;    // the reference, 0..100
};

// The chart's 24 patches through `encoding`, as draw `seed` of the
// matrices and offsets gives them. Empty without the reference file.
inline Shot makeShot(const Encoding& encoding, uint32_t seed)
{
    Shot shot;
    shot.name = std::string(encoding.name) + "-" + std::to_string(seed);
    shot.encoding = encoding;
    const std::vector<std::array<double, 3>> reference = colorCheckerLab();
    if (reference.size() != 24)
        return shot;
    Draw draw(seed * 7919u + 17u);
    std::array<std::array<double, 9>, 3> matrices;
    matrices[0] = cameraMatrix();
    for (size_t k = 1; k < 3; ++k) {
        // (I + E) M with E's rows summing to 0: the white stays 1, 1, 1.
        double e[9];
        for (int r = 0; r < 3; ++r) {
            const double a = kMatrixSpread * draw.symmetric(), b = kMatrixSpread * draw.symmetric();
            e[3 * r + (r + 1) % 3] = a;
            e[3 * r + (r + 2) % 3] = b;
            e[3 * r + r] = -a - b;
        }
        matrices[k] = {};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                for (int j = 0; j < 3; ++j)
                    matrices[k][size_t(3 * r + c)] += ((r == j ? 1.0 : 0.0) + e[3 * r + j]) * matrices[0][size_t(3 * j + c)];
    }
    for (const auto& lab : reference) {
        const float labF[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        float xyzF[3];
        labToXYZ(labF, xyzF);
        const double xyz[3] = {xyzF[0] / 100.0, xyzF[1] / 100.0, xyzF[2] / 100.0};
        const auto& m = matrices[draw.below(3)];
        std::array<double, 3> device{};
        for (int c = 0; c < 3; ++c) {
            const double linear = kExposure * encoding.light[size_t(c)]
                * (m[size_t(3 * c)] * xyz[0] + m[size_t(3 * c + 1)] * xyz[1] + m[size_t(3 * c + 2)] * xyz[2]);
            const double v = 255.0 * encode(encoding.curve, linear) + kLevelJitter * draw.symmetric();
            device[size_t(c)] = std::min(std::max(v, 0.0), 255.0);
        }
        shot.device.push_back(device);
        shot.lab.push_back(lab);
        shot.xyz.push_back({xyzF[0], xyzF[1], xyzF[2]});
    }
    return shot;
}

// The patch means of the flat, log-like JPEG users met (white at device
// 136, black at 51 to 53), in the chart's patch order.
inline std::vector<std::array<double, 3>> squeezedLogShot()
{
    return {{97, 82, 75},   {133, 120, 114}, {102, 111, 120}, {93, 98, 78},    {116, 114, 127}, {112, 131, 127},
            {130, 103, 74}, {87, 96, 117},   {128, 94, 95},   {92, 78, 95},    {122, 126, 89},  {136, 117, 75},
            {72, 84, 108},  {90, 108, 84},   {118, 74, 73},   {140, 129, 83},  {126, 95, 111},  {76, 110, 119},
            {136, 135, 131}, {126, 126, 124}, {115, 115, 113}, {99, 99, 97},   {78, 80, 79},    {51, 53, 52}};
}

} // namespace shotfamily
