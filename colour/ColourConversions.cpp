#include "colour/ColourConversions.h"

#include <algorithm>
#include <cmath>

namespace {

// The library's own constants, kept as the single-precision values they are.
constexpr float kOneThird = 1.0f / 3.0f;        // 0.3333333432674408
constexpr float kSixteenBy116 = 16.0f / 116.0f; // 0.13793103396892548
constexpr float kLabKnee = 0.008856f;
constexpr float kLabSlope = 7.787f;
constexpr float kDegreesPerRadian = 57.29582595825195f;
constexpr float kRadiansPerDegree = 0.01745328f;
constexpr float kHueTo100 = 0.27777777f;

const float kD50[3] = {kD50WhiteX, kD50WhiteY, kD50WhiteZ};

float labF(float t)
{
    if (t > kLabKnee)
        return static_cast<float>(std::pow(static_cast<double>(t), static_cast<double>(kOneThird)));
    return kLabSlope * t + kSixteenBy116;
}

void labFromXYZ(const float xyz[3], const float white[3], float lab[3])
{
    const float fx = labF(xyz[0] / white[0]);
    const float fy = labF(xyz[1] / white[1]);
    const float fz = labF(xyz[2] / white[2]);
    lab[0] = 116.0f * fy - 16.0f;
    lab[1] = 500.0f * (fx - fy);
    lab[2] = 200.0f * (fy - fz);
}

void clampLightness(float lab[3])
{
    lab[0] = std::clamp(lab[0], 0.0f, 100.0f);
}

void clampLab(float lab[3])
{
    clampLightness(lab);
    lab[1] = std::clamp(lab[1], -128.0f, 127.996f);
    lab[2] = std::clamp(lab[2], -128.0f, 127.996f);
}

float labFInverse(float f)
{
    if (f >= 0.20689656f)
        return f * f * f;
    return (f - 0.13793103f) * 0.12841855f;
}

// sRGB transfer curve on 0..1, as the working-space HSV conversions use it.
float srgbCompand(float v)
{
    if (v <= 0.0031308f)
        return 12.92f * v;
    return static_cast<float>(1.055 * std::pow(static_cast<double>(v), 1.0 / 2.4) - 0.055);
}

float srgbLinearise(float v)
{
    if (v <= 0.040449936f)
        return static_cast<float>(v * 0.07739938080495357);
    return static_cast<float>(std::pow((v + 0.055) * 0.9478672985781991, 2.4));
}

// Working-space matrix: a rounded ROMM RGB to XYZ D50 matrix, and its inverse as used.
const float kWorkingToXYZ[3][3] = {
    {0.798f, 0.135f, 0.031f},
    {0.288f, 0.712f, 0.0f},
    {0.0f, 0.0f, 0.825f},
};
const float kXYZToWorking[3][3] = {
    {1.34518301486969f, -0.2550557851791382f, -0.050546273589134216f},
    {-0.5441190004348755f, 1.5076630115509033f, 0.020445682108402252f},
    {0.0f, 0.0f, 1.2121212482452393f},
};
// Camera matrix of rgb16ToXYZ.
const float kCameraToXYZ[3][3] = {
    {0.66629f, 0.171f, 0.1269f},
    {0.29337f, 0.72959f, -0.02296f},
    {-0.05023f, 0.02907f, 0.84606f},
};

void multiply(const float m[3][3], const float v[3], float out[3])
{
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    std::copy(r, r + 3, out);
}

float signedPower(float v, float gamma)
{
    if (v >= 0.0f)
        return static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(gamma)));
    return -static_cast<float>(std::pow(static_cast<double>(-v), static_cast<double>(gamma)));
}

} // namespace

void xyzToLab(const float xyz[3], float lab[3])
{
    labFromXYZ(xyz, kD50, lab);
    clampLab(lab);
}

void xyzToLabWhite(const float xyz[3], float lab[3], const float white[3])
{
    labFromXYZ(xyz, white, lab);
    clampLab(lab);
}

void xyzToLabWithWhite(const float xyz[3], float lab[3], const float white[3])
{
    labFromXYZ(xyz, white, lab);
    clampLightness(lab);
}

void xyzToLabUnclamped(const float xyz[3], float lab[3])
{
    labFromXYZ(xyz, kD50, lab);
}

void labValuesToXYZ(float L, float a, float b, float& X, float& Y, float& Z)
{
    const float fy = (L + 16.0f) / 116.0f;
    const float fx = fy + a / 500.0f;
    const float fz = fy - b / 200.0f;
    X = labFInverse(fx) * kD50WhiteX;
    Y = labFInverse(fy) * kD50WhiteY;
    Z = labFInverse(fz) * kD50WhiteZ;
}

bool keepLabRealColour(float lab[3])
{
    // X and Z reach 0 where f of X / Xn or Z / Zn reaches 16/116 (the end
    // of the straight part of the Lab function): fy + a* s / 500 and
    // fy - b* s / 200.
    constexpr double kFZero = 16.0 / 116.0;
    const double fy = (double(lab[0]) + 16.0) / 116.0;
    double s = fy < kFZero ? 0.0 : 1.0;
    if (lab[1] < 0.0f)
        s = std::min(s, (kFZero - fy) * 500.0 / lab[1]);
    if (lab[2] > 0.0f)
        s = std::min(s, (fy - kFZero) * 200.0 / lab[2]);
    s = std::max(s, 0.0);
    if (!(s < 1.0) || (lab[1] == 0.0f && lab[2] == 0.0f))
        return false;
    lab[1] = float(lab[1] * s);
    lab[2] = float(lab[2] * s);
    return true;
}

void labToXYZ(const float lab[3], float xyz[3])
{
    float X, Y, Z;
    labValuesToXYZ(lab[0], lab[1], lab[2], X, Y, Z);
    xyz[0] = std::clamp(X, 0.0f, 200.0f);
    xyz[1] = std::clamp(Y, 0.0f, 200.0f);
    xyz[2] = std::clamp(Z, 0.0f, 200.0f);
}

void labToLCh(float a, float b, float& C, float& h)
{
    C = std::sqrt(a * a + b * b);
    if (a != 0.0f) {
        h = static_cast<float>(std::atan(std::fabs(static_cast<double>(b / a)))) * kDegreesPerRadian;
        if (a < 0.0f)
            h = 180.0f - h;
        if (b < 0.0f)
            h = -h;
        if (h < 0.0f)
            h += 360.0f;
        else if (h > 360.0f)
            h -= 360.0f;
    } else if (b > 0.0f) {
        h = 90.0f;
    } else if (b < 0.0f) {
        h = 270.0f;
    } else {
        h = 0.0f;
    }
}

void labToLCh100(float a, float b, float& C, float& h)
{
    labToLCh(a, b, C, h);
    h *= kHueTo100;
}

void lchToLab(float C, float h, float& a, float& b)
{
    a = C * static_cast<float>(std::cos(static_cast<double>(h * kRadiansPerDegree)));
    b = C * static_cast<float>(std::sin(static_cast<double>(h * kRadiansPerDegree)));
}

void xyzToUV(float X, float Y, float Z, float& u, float& v)
{
    X = std::max(X, 0.0f);
    Y = std::max(Y, 0.0f);
    Z = std::max(Z, 0.0f);
    const float d = X + 15.0f * Y + 3.0f * Z;
    if (d == 0.0f) {
        u = v = 0.0f;
        return;
    }
    u = 4.0f * X / d;
    v = 9.0f * Y / d;
}

void xyzToxyY(float X, float Y, float Z, float& x, float& y, float& Yout)
{
    const float sum = X + Y + Z;
    if (sum == 0.0f || Y == 0.0f) {
        x = y = 0.0f;
    } else {
        y = Y / sum;
        x = y * X / Y;
    }
    Yout = Y;
}

void xyYToXYZ(float x, float y, float Y, float& X, float& Yout, float& Z)
{
    if (y == 0.0f) {
        X = Z = 0.0f;
    } else {
        X = x / y * Y;
        Z = Y / y - x / y * Y - Y;
    }
    Yout = Y;
}

void hsvToRGB(const float hsv[3], float rgb[3])
{
    const float H = hsv[0], S = hsv[1], V = hsv[2];
    if (S == 0.0f) {
        rgb[0] = rgb[1] = rgb[2] = V;
        return;
    }
    const float sector = std::floor(H / 60.0f);
    const float f = H / 60.0f - sector;
    const float p = V * (1.0f - S);
    const float q = V * (1.0f - S * f);
    const float t = V * (1.0f - S * (1.0f - f));
    float r, g, b;
    if (sector == 0.0f) {
        r = V, g = t, b = p;
    } else if (sector == 1.0f) {
        r = q, g = V, b = p;
    } else if (sector == 2.0f) {
        r = p, g = V, b = t;
    } else if (sector == 3.0f) {
        r = p, g = q, b = V;
    } else if (sector == 4.0f) {
        r = t, g = p, b = V;
    } else {
        r = V, g = p, b = q;
    }
    rgb[0] = r, rgb[1] = g, rgb[2] = b;
}

void rgbToHSV(const float rgb[3], float hsv[3])
{
    const float R = rgb[0], G = rgb[1], B = rgb[2];
    const float mx = std::max({R, G, B});
    const float mn = std::min({R, G, B});
    hsv[2] = mx;
    if (mx == 0.0f) {
        hsv[0] = -1.0f;
        hsv[1] = 0.0f;
        return;
    }
    const float d = mx - mn;
    hsv[1] = d / mx;
    if (d == 0.0f) { // a grey has no hue
        hsv[0] = 0.0f;
        return;
    }
    float h;
    if (R == mx)
        h = (G - B) / d;
    else if (G == mx)
        h = 2.0f + (B - R) / d;
    else
        h = 4.0f + (R - G) / d;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    hsv[0] = h;
}

void rgbToHSL(const float rgb[3], float& hue, float& lightness, float& saturation)
{
    const float R = rgb[0], G = rgb[1], B = rgb[2];
    const float mx = std::max({R, G, B});
    const float mn = std::min({R, G, B});
    lightness = (mx + mn) * 0.5f / 2.55f;
    if (mx == mn) {
        hue = saturation = 0.0f;
        return;
    }
    const float d = mx - mn;
    if (lightness < 50.0f)
        saturation = 100.0f * d / (mx + mn);
    else
        saturation = 100.0f * d / (510.0f - mx - mn);
    if (R == mx)
        hue = (120.0f * (G - B) + 1.0f) / (2.0f * d);
    else if (G == mx)
        hue = (120.0f * (B - R) + 1.0f) / (2.0f * d) + 120.0f;
    else
        hue = (120.0f * (R - G) + 1.0f) / (2.0f * d) + 240.0f;
    if (hue < 0.0f)
        hue += 360.0f;
}

void hsvToXYZ(const float hsv[3], float xyz[3], bool encoded)
{
    float in[3] = {hsv[0], hsv[1], hsv[2]};
    if (encoded)
        in[2] = srgbCompand(in[2]);
    float rgb[3];
    hsvToRGB(in, rgb);
    for (float& c : rgb)
        c = std::clamp(c, 0.0f, 1.0f);
    multiply(kWorkingToXYZ, rgb, xyz);
    for (int i = 0; i < 3; ++i)
        xyz[i] *= 100.0f;
}

void xyzToHSV(const float xyz[3], float hsv[3], bool encoded)
{
    const float scaled[3] = {xyz[0] / 100.0f, xyz[1] / 100.0f, xyz[2] / 100.0f};
    float rgb[3];
    multiply(kXYZToWorking, scaled, rgb);
    for (float& c : rgb)
        c = std::clamp(c, 0.0f, 1.0f);
    rgbToHSV(rgb, hsv);
    if (encoded)
        hsv[2] = srgbLinearise(hsv[2]);
}

void rgb16ToXYZ(float R, float G, float B, float& X, float& Y, float& Z, float gamma, bool normalise)
{
    const float rgb[3] = {signedPower(R / 65535.0f, gamma), signedPower(G / 65535.0f, gamma),
                          signedPower(B / 65535.0f, gamma)};
    float xyz[3];
    multiply(kCameraToXYZ, rgb, xyz);
    if (normalise) {
        xyz[0] = static_cast<float>(xyz[0] * 1.03713997605404);
        xyz[1] = static_cast<float>(xyz[1] * 1.0000000596046483);
        xyz[2] = static_cast<float>(xyz[2] * 1.2122681956208756);
    }
    X = std::clamp(xyz[0] * kD50WhiteX, 0.0f, 150.0f);
    Y = std::clamp(xyz[1] * kD50WhiteY, 0.0f, 150.0f);
    Z = std::clamp(xyz[2] * kD50WhiteZ, 0.0f, 150.0f);
}

void rgb16ToHSL16(uint16_t R, uint16_t G, uint16_t B, uint16_t& H, uint16_t& S, uint16_t& L)
{
    const int r = R / 257, g = G / 257, b = B / 257;
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    const int l = (mx + mn) / 2;
    int h = 0, s = 0;
    if (mx != mn) {
        const int d = mx - mn;
        s = l < 128 ? d * 255 / (mx + mn) : d * 255 / (510 - mx - mn);
        if (r == mx)
            h = ((g - b) * 85 + 1) / (2 * d);
        else if (g == mx)
            h = ((b - r) * 85 + 1) / (2 * d) + 85;
        else
            h = ((r - g) * 85 + 1) / (2 * d) + 170;
        if (h < 0)
            h += 255;
        h &= 0xFF;
    }
    H = static_cast<uint16_t>(h * 257);
    S = static_cast<uint16_t>(s * 257);
    L = static_cast<uint16_t>(l * 257);
}

float interpolateTable(float x, const PointTable& table)
{
    const int n = std::min<int>(table.count, kPointTablePairs);
    if (n <= 0)
        return 0.0f;
    for (int i = 0; i < n; ++i) {
        if (x <= table.pairs[i][0]) {
            if (i == 0)
                return table.pairs[0][1];
            const float x0 = table.pairs[i - 1][0], y0 = table.pairs[i - 1][1];
            const float x1 = table.pairs[i][0], y1 = table.pairs[i][1];
            if (x1 == x0)
                return y1;
            return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
        }
    }
    return table.pairs[n - 1][1];
}
