#pragma once
// The colour arithmetic of the optimiser's cost, which runs for every patch
// of every trial (hundreds of thousands of times a run): XYZ to Lab and
// CIEDE2000 in double, with the same formulas as the colour library, written
// for speed: cube roots instead of powers, the seventh powers multiplied out,
// the four cosines of the hue weighting from one cosine and one sine. Results
// agree with the library's to its single precision. Internal to the engine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fastcolour {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToRadians = kPi / 180.0;
constexpr double kToDegrees = 180.0 / kPi;

// Cube root of x > 0: a first guess from the exponent bits, then three
// Halley steps (each triples the correct digits) to full double precision.
inline double cubeRoot(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    for (int i = 0; i < 3; ++i) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * x) / (2.0 * y3 + x);
    }
    return y;
}

inline double labF(double t)
{
    // The library's knee and slope (0.008856, 7.787), so both agree.
    return t > 0.008856 ? cubeRoot(t) : 7.787 * t + 16.0 / 116.0;
}

// CIE76: the distance in Lab.
inline double deltaE76(const double lab1[3], const double lab2[3])
{
    const double dL = lab1[0] - lab2[0], da = lab1[1] - lab2[1], db = lab1[2] - lab2[2];
    return std::sqrt(dL * dL + da * da + db * db);
}

// Lab of XYZ (0..100) against `white`; lightness clamped to 0..100 when asked.
inline void xyzToLab(const double xyz[3], const double white[3], bool clampLightness, double lab[3])
{
    const double fx = labF(xyz[0] / white[0]);
    const double fy = labF(xyz[1] / white[1]);
    const double fz = labF(xyz[2] / white[2]);
    lab[0] = 116.0 * fy - 16.0;
    if (clampLightness)
        lab[0] = std::min(std::max(lab[0], 0.0), 100.0);
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

inline double seventh(double x)
{
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}

// CIEDE2000 (kL = kC = kH = 1) of colour 1 against colour 2; components (when
// given) receive (L1 - L2) / SL, (C1' - C2') / SC and -dH' / SH.
//
// The mean hue and the hue difference come from the two hue directions as
// vectors: the mean hue of the formula is the bisector of the shorter arc
// between them (their normalised sum), and the sine of half the hue
// difference follows from their dot and cross products. Only the rotation
// term needs the mean hue as an angle.
inline double deltaE2000(const double lab1[3], const double lab2[3], double components[3], bool noLightnessWeight)
{
    const double L1 = lab1[0], a1 = lab1[1], b1 = lab1[2];
    const double L2 = lab2[0], a2 = lab2[1], b2 = lab2[2];
    const double meanC = (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2)) / 2.0;
    const double G = meanC > 0.0 ? 0.5 * (1.0 - std::sqrt(1.0 / (seventh(25.0 / meanC) + 1.0))) : 0.5;
    const double a1p = (1.0 + G) * a1, a2p = (1.0 + G) * a2;
    const double C1p = std::sqrt(a1p * a1p + b1 * b1), C2p = std::sqrt(a2p * a2p + b2 * b2);

    // Hue directions; a colour without chroma has hue 0.
    const double u1x = C1p > 0.0 ? a1p / C1p : 1.0, u1y = C1p > 0.0 ? b1 / C1p : 0.0;
    const double u2x = C2p > 0.0 ? a2p / C2p : 1.0, u2y = C2p > 0.0 ? b2 / C2p : 0.0;
    const double sx = u1x + u2x, sy = u1y + u2y;
    const double length = std::sqrt(sx * sx + sy * sy);
    double c1, s1, halfSine;
    if (length > 1e-6) { // hues at least a micro-radian short of opposite
        c1 = sx / length;
        s1 = sy / length;
        const double cosine = u1x * u2x + u1y * u2y, sine = u1x * u2y - u1y * u2x;
        halfSine = std::sqrt(std::max(0.0, (1.0 - cosine) / 2.0));
        if (sine < 0.0)
            halfSine = -halfSine;
    } else {
        // Opposite hues: the formula's own angles decide the side.
        auto hueOf = [](double b, double ap) {
            const double h = std::atan2(b, ap) * kToDegrees;
            return h < 0.0 ? h + 360.0 : h;
        };
        const double h1p = hueOf(b1, a1p), h2p = hueOf(b2, a2p);
        double meanH;
        if (std::fabs(h1p - h2p) <= 180.0)
            meanH = (h1p + h2p) / 2.0;
        else if (h1p + h2p < 360.0)
            meanH = (h1p + h2p + 360.0) / 2.0;
        else
            meanH = (h1p + h2p - 360.0) / 2.0;
        c1 = std::cos(meanH * kToRadians);
        s1 = std::sin(meanH * kToRadians);
        double dhp = h2p - h1p;
        if (std::fabs(dhp) > 180.0)
            dhp += h1p >= h2p ? 360.0 : -360.0;
        halfSine = std::sin(dhp / 2.0 * kToRadians);
    }

    // T = 1 - 0.17 cos(H - 30) + 0.24 cos(2H) + 0.32 cos(3H + 6) - 0.20 cos(4H - 63),
    // the multiple angles from cos H and sin H.
    const double c2 = c1 * c1 - s1 * s1, s2 = 2.0 * s1 * c1;
    const double c3 = c2 * c1 - s2 * s1, s3 = s2 * c1 + c2 * s1;
    const double c4 = c2 * c2 - s2 * s2, s4 = 2.0 * s2 * c2;
    constexpr double cos30 = 0.86602540378443865, sin30 = 0.5;
    constexpr double cos6 = 0.99452189536827329, sin6 = 0.10452846326765347;
    constexpr double cos63 = 0.45399049973954675, sin63 = 0.89100652418836790;
    const double t = 1.0 - 0.17 * (c1 * cos30 + s1 * sin30) + 0.24 * c2 + 0.32 * (c3 * cos6 - s3 * sin6)
        - 0.20 * (c4 * cos63 + s4 * sin63);
    const double dHp = 2.0 * std::sqrt(C1p * C2p) * halfSine;

    const double meanL = (L1 + L2) / 2.0;
    const double l50 = (meanL - 50.0) * (meanL - 50.0);
    const double SL = noLightnessWeight ? 1.0 : 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double meanCp = (C1p + C2p) / 2.0;
    const double SC = 1.0 + 0.045 * meanCp;
    const double SH = 1.0 + 0.015 * meanCp * t;

    // Rotation term, around the blue hues only: 30 exp(-((H - 275) / 25)^2)
    // degrees, nothing in double precision beyond 150 degrees from 275.
    double RT = 0.0;
    if (c1 * std::cos(275.0 * kToRadians) + s1 * std::sin(275.0 * kToRadians) > std::cos(150.0 * kToRadians)) {
        double meanH = std::atan2(s1, c1) * kToDegrees;
        if (meanH < 0.0)
            meanH += 360.0;
        const double q = (meanH - 275.0) / 25.0;
        const double dTheta = 30.0 * std::exp(-(q * q));
        const double RC = meanCp > 0.0 ? 2.0 * std::sqrt(1.0 / (seventh(25.0 / meanCp) + 1.0)) : 0.0;
        RT = -std::sin(2.0 * dTheta * kToRadians) * RC;
    }

    const double l = (L2 - L1) / SL;
    const double c = (C2p - C1p) / SC;
    const double h = dHp / SH;
    if (components) {
        components[0] = -l;
        components[1] = -c;
        components[2] = -h;
    }
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + RT * c * h));
}

} // namespace fastcolour
