#include "colour/tSRO_ColorimetryIF.h"

#include "colour/Ciede2000_p.h"
#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLabEpsilon = 216.0 / 24389.0; // 0.008856451679035631
constexpr double kLabKappaSlope = 7.787037037037037;

double labF(double t)
{
    return t > kLabEpsilon ? std::cbrt(t) : kLabKappaSlope * t + 16.0 / 116.0;
}

double labFInverse(double f)
{
    const double cube = f * f * f;
    return cube > kLabEpsilon ? cube : (f - 16.0 / 116.0) * 108.0 / 841.0;
}

void writeComponents(const float parts[3], double* lightness, double* chroma, double* hue)
{
    if (lightness)
        *lightness = parts[0];
    if (chroma)
        *chroma = parts[1];
    if (hue)
        *hue = parts[2];
}

} // namespace

double tSRO_ColorimetryIF::deltaE(const double lab1[3], const double lab2[3], dE_type type, double* lightness,
                                  double* chroma, double* hue)
{
    const float f1[3] = {static_cast<float>(lab1[0]), static_cast<float>(lab1[1]), static_cast<float>(lab1[2])};
    const float f2[3] = {static_cast<float>(lab2[0]), static_cast<float>(lab2[1]), static_cast<float>(lab2[2])};
    float parts[3] = {0.0f, 0.0f, 0.0f};
    double result;
    switch (type) {
    case dE76: result = deltaE76(f1, f2, parts); break;
    case dE94: result = deltaE94(f1, f2, parts); break;
    case dE2000NoLightness: result = deltaE2000(f1, f2, parts, true); break;
    case dECMC: result = deltaECMC(f1, f2, parts); break;
    case dE2000:
    default: result = deltaE2000(f1, f2, parts, false); break;
    }
    writeComponents(parts, lightness, chroma, hue);
    return result;
}

double tSRO_ColorimetryIF::deltaE2000(const float lab1[3], const float lab2[3], float components[3],
                                      bool noLightnessWeight)
{
    return ciede2000detail::compute<float>(lab1, lab2, components, noLightnessWeight);
}

// The library's CIE94 and CIE76 are the same single-precision arithmetic.
double tSRO_ColorimetryIF::deltaE94(const float lab1[3], const float lab2[3], float components[3])
{
    return ::deltaE94(lab1, lab2, components);
}

double tSRO_ColorimetryIF::deltaE76(const float lab1[3], const float lab2[3], float components[3])
{
    return ::deltaE76(lab1, lab2, components);
}

double tSRO_ColorimetryIF::deltaECMC(const float lab1[3], const float lab2[3], float components[3])
{
    float C1, h1, C2, h2;
    abToChromaHue(lab1[1], lab1[2], C1, h1);
    abToChromaHue(lab2[1], lab2[2], C2, h2);
    h1 *= 3.6f;
    h2 *= 3.6f;
    const float L1 = lab1[0];
    const float SL = L1 < 16.0f ? 0.511f : 0.040975f * L1 / (1.0f + 0.01765f * L1);
    const float SC = 0.0638f * C1 / (1.0f + 0.0131f * C1) + 0.638f;
    const float C4 = C1 * C1 * C1 * C1;
    const float F = static_cast<float>(std::sqrt(static_cast<double>(C4 / (C4 + 1900.0f))));
    const auto cosDeg = [](float degrees) {
        return static_cast<float>(std::cos(static_cast<double>(degrees) * kPi / 180.0));
    };
    const float T = (h1 >= 164.0f && h1 <= 345.0f) ? 0.56f + std::fabs(0.2f * cosDeg(h1 + 168.0f))
                                                   : 0.36f + std::fabs(0.4f * cosDeg(h1 + 35.0f));
    const float SH = SC * (F * T + 1.0f - F);
    const float dL = lab1[0] - lab2[0];
    const float da = lab1[1] - lab2[1];
    const float db = lab1[2] - lab2[2];
    const float dC = C1 - C2;
    const float dH = static_cast<float>(std::sqrt(std::fabs(static_cast<double>(da * da + db * db - dC * dC))));
    const float l = dL / (2.0f * SL);
    const float c = dC / SC;
    const float h = dH / SH;
    if (components) {
        // Sign of the hue term: the turn from colour 2 to colour 1 along the shorter arc.
        float turn = h1 - h2;
        if (turn > 180.0f)
            turn -= 360.0f;
        else if (turn < -180.0f)
            turn += 360.0f;
        components[0] = l;
        components[1] = c;
        components[2] = turn < 0.0f ? -h : h;
    }
    return std::sqrt(static_cast<double>(l * l + c * c + h * h));
}

void tSRO_ColorimetryIF::abToChromaHue(float a, float b, float& chroma, float& hue)
{
    labToLCh100(a, b, chroma, hue);
}

void tSRO_ColorimetryIF::labToXYZ(const double lab[3], const double white[3], double xyz[3])
{
    const double fy = (lab[0] + 16.0) / 116.0;
    const double fx = fy + lab[1] / 500.0;
    const double fz = fy - lab[2] / 200.0;
    xyz[0] = labFInverse(fx) * white[0];
    xyz[1] = labFInverse(fy) * white[1];
    xyz[2] = labFInverse(fz) * white[2];
}

tSRO_ColorimetryIF::Triple tSRO_ColorimetryIF::labToXYZValue(const double lab[3], const double white[3])
{
    Triple xyz;
    labToXYZ(lab, white, xyz.data());
    return xyz;
}

double tSRO_ColorimetryIF::xyzToLab(const double xyz[3], const double white[3], double lab[3])
{
    const double fx = labF(xyz[0] / white[0]);
    const double fy = labF(xyz[1] / white[1]);
    const double fz = labF(xyz[2] / white[2]);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
    return lab[0];
}

tSRO_ColorimetryIF::Triple tSRO_ColorimetryIF::xyzToLabPercent(const double xyz[3], const double white[3])
{
    const double x[3] = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    const double w[3] = {white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    Triple lab;
    xyzToLab(x, w, lab.data());
    return lab;
}

tSRO_ColorimetryIF::Triple tSRO_ColorimetryIF::labToXYZPercent(const double lab[3], const double white[3])
{
    const double w[3] = {white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    Triple xyz = labToXYZValue(lab, w);
    scaleVector(100.0, xyz.data(), xyz.data());
    return xyz;
}

tSRO_ColorimetryIF::Triple tSRO_ColorimetryIF::scaleToPercent(const double v[3])
{
    Triple out;
    scaleVector(100.0, v, out.data());
    return out;
}

void tSRO_ColorimetryIF::scaleVector(double factor, const double v[3], double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = factor * v[i];
}

double tSRO_ColorimetryIF::sRGBEncode(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double tSRO_ColorimetryIF::sRGBDecode(double encoded)
{
    return encoded <= 0.040449936 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

void tSRO_ColorimetryIF::hsvToRGB(double rgb[3], double hue, double saturation, double value)
{
    if (!(saturation > 0.0)) {
        rgb[0] = rgb[1] = rgb[2] = value;
        return;
    }
    // Into 0..6; a hue that is not a number cannot be brought there and counts as 0.
    double h = std::isfinite(hue) ? std::fmod(hue, 6.0) : 0.0;
    if (h < 0.0)
        h += 6.0;
    if (h >= 6.0)
        h = 0.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double p = value * (1.0 - saturation);
    const double q = value * (1.0 - f * saturation);
    const double t = value * (1.0 - (1.0 - f) * saturation);
    double r, g, b;
    switch (sector) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
    }
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
}

void tSRO_ColorimetryIF::rgbToHSV(const double rgb[3], double* hue, double* saturation, double* value)
{
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const double mx = std::max({r, g, b});
    const double d = mx - std::min({r, g, b});
    double h = 0.0, s = 0.0;
    if (d > 0.0) {
        s = d / mx;
        if (r == mx) {
            h = (g - b) / d;
            if (h < 0.0)
                h += 6.0;
        } else if (g == mx) {
            h = (b - r) / d + 2.0;
        } else {
            h = (r - g) / d + 4.0;
        }
    }
    if (hue)
        *hue = h;
    if (saturation)
        *saturation = s;
    if (value)
        *value = mx;
}

void tSRO_ColorimetryIF::multiplyMatrixVector(const double m[9], const double v[3], double out[3])
{
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    std::copy(r, r + 3, out);
}

void tSRO_ColorimetryIF::blendMatrices(double a, const double m1[9], double b, const double m2[9], double out[9])
{
    for (int i = 0; i < 9; ++i)
        out[i] = a * m1[i] + b * m2[i];
}

void tSRO_ColorimetryIF::copyMatrix(const double source[9], double destination[9])
{
    std::copy(source, source + 9, destination);
}

void tSRO_ColorimetryIF::zeroMatrix(double m[9])
{
    std::fill(m, m + 9, 0.0);
}

void tSRO_ColorimetryIF::identityMatrix(double m[9])
{
    zeroMatrix(m);
    m[0] = m[4] = m[8] = 1.0;
}

bool tSRO_ColorimetryIF::isZeroMatrix(const double m[9])
{
    return std::all_of(m, m + 9, [](double v) { return v == 0.0; });
}

bool tSRO_ColorimetryIF::invertMatrix(const double m[9], double out[9])
{
    const auto at = [m](int row, int column) { return m[3 * row + column]; };
    // Cofactor of (row, column): the signed minor left by striking both out.
    const auto cofactor = [&at](int row, int column) {
        const int r0 = row == 0 ? 1 : 0, r1 = row == 2 ? 1 : 2;
        const int c0 = column == 0 ? 1 : 0, c1 = column == 2 ? 1 : 2;
        const double minor = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
        return (row + column) % 2 == 0 ? minor : -minor;
    };
    const double det = at(0, 0) * cofactor(0, 0) + at(0, 1) * cofactor(0, 1) + at(0, 2) * cofactor(0, 2);
    if (det == 0.0)
        return false;
    double inverse[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            inverse[3 * row + column] = cofactor(column, row) / det;
    copyMatrix(inverse, out);
    return true;
}

double tSRO_ColorimetryIF::illuminantTemperature(int code)
{
    // Illuminant A is given 3000 K in both maps, not its 2856 K.
    static const std::map<int, double> temperatures = {
        {ill_D50, 5000.0}, {ill_A, 3000.0}, {ill_D65, 6500.0}, {ill_D55, 5500.0}, {ill_D75, 7500.0},
    };
    const auto it = temperatures.find(code);
    return it == temperatures.end() ? 0.0 : it->second;
}

double tSRO_ColorimetryIF::lightSourceTemperature(int exifLightSource)
{
    // EXIF LightSource: 17 standard light A, 20 D55, 21 D65, 22 D75, 23 D50.
    static const std::map<int, double> temperatures = {
        {23, 5000.0}, {17, 3000.0}, {21, 6500.0}, {20, 5500.0}, {22, 7500.0},
    };
    const auto it = temperatures.find(exifLightSource);
    return it == temperatures.end() ? 0.0 : it->second;
}
