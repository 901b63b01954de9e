#include "framework/tSRO_DngColourRules.h"

#include "colour/tSRO_ColorimetryIF.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using C = tSRO_ColorimetryIF;

tSRO_Matrix3 multiply(const tSRO_Matrix3& a, const tSRO_Matrix3& b)
{
    tSRO_Matrix3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[size_t(3 * r + c)] += a[size_t(3 * r + k)] * b[size_t(3 * k + c)];
    return m;
}

tSRO_Vector3 times(const tSRO_Matrix3& m, const tSRO_Vector3& v)
{
    tSRO_Vector3 out{};
    C::multiplyMatrixVector(m.data(), v.data(), out.data());
    return out;
}

bool invert(const tSRO_Matrix3& m, tSRO_Matrix3& out)
{
    return C::invertMatrix(m.data(), out.data()) && std::all_of(out.begin(), out.end(), [](double v) {
               return std::isfinite(v);
           });
}

bool isZero(const tSRO_Matrix3& m)
{
    return std::all_of(m.begin(), m.end(), [](double v) { return v == 0.0; });
}

tSRO_Matrix3 diagonal(const tSRO_Vector3& v)
{
    return {v[0], 0, 0, 0, v[1], 0, 0, 0, v[2]};
}

tSRO_Vector3 xyToXYZ(double x, double y)
{
    // Chromaticities outside the gamut of real colours are pulled in first.
    x = std::clamp(x, 0.000001, 0.999999);
    y = std::clamp(y, 0.000001, 0.999999);
    if (x + y > 0.999999) {
        const double scale = 0.999999 / (x + y);
        x *= scale;
        y *= scale;
    }
    return {x / y, 1.0, (1.0 - x - y) / y};
}

// Chromaticity of an XYZ; that of D50 when the sum is not positive.
void xyzToXY(const tSRO_Vector3& xyz, double& x, double& y)
{
    const double sum = xyz[0] + xyz[1] + xyz[2];
    if (sum > 0.0) {
        x = xyz[0] / sum;
        y = xyz[1] / sum;
    } else {
        x = 0.3457;
        y = 0.3585;
    }
}

double largest(const tSRO_Vector3& v)
{
    return std::max({v[0], v[1], v[2]});
}

// Scaled so that the D50 white gives a largest camera channel of 1, the
// form in which two colour matrices are interpolated.
tSRO_Matrix3 normalizedColorMatrix(const tSRO_Matrix3& m)
{
    const double scale = largest(times(m, kDngD50White));
    tSRO_Matrix3 out = m;
    if (scale > 0.0)
        for (double& v : out)
            v /= scale;
    return out;
}

// Each row scaled so that camera (1, 1, 1) gives the D50 white.
tSRO_Matrix3 normalizedForwardMatrix(const tSRO_Matrix3& m)
{
    tSRO_Matrix3 out = m;
    const tSRO_Vector3 xyz = times(m, {1.0, 1.0, 1.0});
    for (int r = 0; r < 3; ++r)
        if (xyz[size_t(r)] > 0.0)
            for (int c = 0; c < 3; ++c)
                out[size_t(3 * r + c)] *= kDngD50White[size_t(r)] / xyz[size_t(r)];
    return out;
}

struct Interpolated {
    tSRO_Matrix3 colorMatrix{};
    tSRO_Matrix3 forwardMatrix{};
    bool forward = false;
    double weight1 = 0;
};

// The matrices at a white of `kelvin`; false when there is no colour matrix.
bool interpolate(const tSRO_DngCalibrations& c, double kelvin, Interpolated& out)
{
    const bool has1 = !isZero(c.colorMatrix1), has2 = !isZero(c.colorMatrix2);
    if (!has1 && !has2)
        return false;
    double w = has1 ? 1.0 : 0.0;
    if (has1 && has2)
        w = tSRO_calibrationWeight(kelvin, c.temperature1, c.temperature2);
    out.weight1 = w;
    const tSRO_Matrix3 cm1 = has1 ? normalizedColorMatrix(c.colorMatrix1) : tSRO_Matrix3{};
    const tSRO_Matrix3 cm2 = has2 ? normalizedColorMatrix(c.colorMatrix2) : tSRO_Matrix3{};
    for (size_t k = 0; k < 9; ++k)
        out.colorMatrix[k] = w * cm1[k] + (1.0 - w) * cm2[k];
    const bool fm1 = !isZero(c.forwardMatrix1), fm2 = !isZero(c.forwardMatrix2);
    out.forward = fm1 || fm2;
    if (fm1 && fm2) {
        const tSRO_Matrix3 a = normalizedForwardMatrix(c.forwardMatrix1), b = normalizedForwardMatrix(c.forwardMatrix2);
        for (size_t k = 0; k < 9; ++k)
            out.forwardMatrix[k] = w * a[k] + (1.0 - w) * b[k];
    } else if (out.forward) {
        out.forwardMatrix = normalizedForwardMatrix(fm1 ? c.forwardMatrix1 : c.forwardMatrix2);
    }
    return true;
}

// Robertson's isotemperature lines: inverse temperature (mired), the
// Planckian locus in CIE 1960 (u, v) there, and the slope of the line.
struct IsoTemperature {
    double mired, u, v, slope;
};
constexpr IsoTemperature kIsoTemperatures[] = {
    {0, 0.18006, 0.26352, -0.24341},   {10, 0.18066, 0.26589, -0.25479},  {20, 0.18133, 0.26846, -0.26876},
    {30, 0.18208, 0.27119, -0.28539},  {40, 0.18293, 0.27407, -0.30470},  {50, 0.18388, 0.27709, -0.32675},
    {60, 0.18494, 0.28021, -0.35156},  {70, 0.18611, 0.28342, -0.37915},  {80, 0.18740, 0.28668, -0.40955},
    {90, 0.18880, 0.28997, -0.44278},  {100, 0.19032, 0.29326, -0.47888}, {125, 0.19462, 0.30141, -0.58204},
    {150, 0.19962, 0.30921, -0.70471}, {175, 0.20525, 0.31647, -0.84901}, {200, 0.21142, 0.32312, -1.0182},
    {225, 0.21807, 0.32909, -1.2168},  {250, 0.22511, 0.33439, -1.4512},  {275, 0.23247, 0.33904, -1.7298},
    {300, 0.24010, 0.34308, -2.0637},  {325, 0.24792, 0.34655, -2.4681},  {350, 0.25591, 0.34951, -2.9641},
    {375, 0.26400, 0.35200, -3.5814},  {400, 0.27218, 0.35407, -4.3633},  {425, 0.28039, 0.35577, -5.3762},
    {450, 0.28863, 0.35714, -6.7262},  {475, 0.29685, 0.35823, -8.5955},  {500, 0.30505, 0.35907, -11.324},
    {525, 0.31320, 0.35968, -15.628},  {550, 0.32129, 0.36011, -23.325},  {575, 0.32931, 0.36038, -40.770},
    {600, 0.33724, 0.36051, -116.45},
};

constexpr int kWhitePasses = 30;

} // namespace

double tSRO_dngLightSourceTemperature(uint32_t code)
{
    // EXIF LightSource codes; fluorescent classes take the middle of their range.
    static const std::map<uint32_t, double> temperatures = {
        {1, 5500.0},                 // daylight
        {2, (3800.0 + 4500.0) / 2},  // fluorescent
        {3, 2850.0},                 // tungsten
        {4, 5500.0},                 // flash
        {9, 5500.0},                 // fine weather
        {10, 6500.0},                // cloudy
        {11, 7500.0},                // shade
        {12, (5700.0 + 7100.0) / 2}, // daylight fluorescent
        {13, (4600.0 + 5500.0) / 2}, // day white fluorescent
        {14, (3800.0 + 4500.0) / 2}, // cool white fluorescent
        {15, (3250.0 + 3800.0) / 2}, // white fluorescent
        {16, (2600.0 + 3250.0) / 2}, // warm white fluorescent
        {17, 2850.0},                // standard light A
        {18, 4874.0},                // standard light B
        {19, 6774.0},                // standard light C
        {20, 5500.0},                // D55
        {21, 6500.0},                // D65
        {22, 7500.0},                // D75
        {23, 5000.0},                // D50
        {24, 3200.0},                // ISO studio tungsten
    };
    const auto it = temperatures.find(code);
    return it == temperatures.end() ? 0.0 : it->second;
}

double tSRO_xyToTemperature(double x, double y)
{
    const double d = 1.5 - x + 6.0 * y;
    const double u = 2.0 * x / d, v = 3.0 * y / d;
    constexpr int last = int(sizeof kIsoTemperatures / sizeof kIsoTemperatures[0]) - 1;
    double lastDistance = 0.0;
    for (int i = 1; i <= last; ++i) {
        const IsoTemperature& line = kIsoTemperatures[i];
        // The signed distance of (u, v) from the line, positive on the side of
        // higher temperatures.
        const double length = std::sqrt(1.0 + line.slope * line.slope);
        const double du = 1.0 / length, dv = line.slope / length;
        double distance = -(u - line.u) * dv + (v - line.v) * du;
        if (distance <= 0.0 || i == last) {
            distance = std::max(0.0, -distance);
            const double f = i == 1 ? 0.0 : distance / (lastDistance + distance);
            const double mired = kIsoTemperatures[i - 1].mired * f + line.mired * (1.0 - f);
            return mired > 0.0 ? 1.0e6 / mired : 1.0e9;
        }
        lastDistance = distance;
    }
    return 1.0e9;
}

double tSRO_calibrationWeight(double kelvin, double temperature1, double temperature2)
{
    // Without two distinct temperatures the first calibration serves alone.
    if (!(temperature1 > 0.0) || !(temperature2 > 0.0) || temperature1 == temperature2)
        return 1.0;
    const bool firstLower = temperature1 < temperature2;
    const double low = firstLower ? temperature1 : temperature2, high = firstLower ? temperature2 : temperature1;
    double lowWeight;
    if (!(kelvin > low))
        lowWeight = 1.0;
    else if (kelvin >= high)
        lowWeight = 0.0;
    else
        lowWeight = (1.0 / kelvin - 1.0 / high) / (1.0 / low - 1.0 / high);
    return firstLower ? lowWeight : 1.0 - lowWeight;
}

tSRO_Matrix3 tSRO_bradfordAdaptation(const tSRO_Vector3& fromWhite, const tSRO_Vector3& toWhite)
{
    static const tSRO_Matrix3 bradford = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
    tSRO_Matrix3 inverse{};
    invert(bradford, inverse);
    // Whites of equal luminance; cone responses kept positive and the gain of
    // each between 0.1 and 10, so a wild white cannot blow a channel up.
    const tSRO_Vector3 from = times(bradford, {fromWhite[0] / fromWhite[1], 1.0, fromWhite[2] / fromWhite[1]});
    const tSRO_Vector3 to = times(bradford, {toWhite[0] / toWhite[1], 1.0, toWhite[2] / toWhite[1]});
    tSRO_Vector3 gain{};
    for (size_t k = 0; k < 3; ++k)
        gain[k] = from[k] > 0.0 ? std::clamp(std::max(to[k], 0.0) / from[k], 0.1, 10.0) : 10.0;
    return multiply(inverse, multiply(diagonal(gain), bradford));
}

bool tSRO_dngRendering(const tSRO_DngCalibrations& calibrations, const tSRO_Vector3& cameraNeutral,
                       tSRO_DngRendering& rendering)
{
    if (!std::all_of(cameraNeutral.begin(), cameraNeutral.end(), [](double v) { return v > 0.0; }))
        return false;
    const double neutralScale = largest(cameraNeutral);
    const tSRO_Vector3 neutral = {cameraNeutral[0] / neutralScale, cameraNeutral[1] / neutralScale,
                                  cameraNeutral[2] / neutralScale};

    // The white whose interpolated colour matrix sees it as the neutral,
    // starting from D50; two estimates that take turns are averaged.
    double x = 0.3457, y = 0.3585;
    Interpolated at;
    for (int pass = 0; pass < kWhitePasses; ++pass) {
        tSRO_Matrix3 cameraToXYZ{};
        if (!interpolate(calibrations, tSRO_xyToTemperature(x, y), at) || !invert(at.colorMatrix, cameraToXYZ))
            return false;
        double nextX, nextY;
        xyzToXY(times(cameraToXYZ, neutral), nextX, nextY);
        const bool settled = std::abs(nextX - x) + std::abs(nextY - y) < 1e-7;
        if (pass == kWhitePasses - 1 && !settled) {
            nextX = (x + nextX) / 2.0;
            nextY = (y + nextY) / 2.0;
        }
        x = nextX;
        y = nextY;
        if (settled)
            break;
    }
    rendering.whiteX = x;
    rendering.whiteY = y;
    rendering.temperature = tSRO_xyToTemperature(x, y);
    if (!interpolate(calibrations, rendering.temperature, at))
        return false;
    rendering.weight1 = at.weight1;
    rendering.forward = at.forward;

    const tSRO_Vector3 white = xyToXYZ(x, y);
    tSRO_Vector3 cameraWhite = times(at.colorMatrix, white);
    const double whiteScale = largest(cameraWhite);
    if (!(whiteScale > 0.0))
        return false;
    for (double& v : cameraWhite)
        v = std::clamp(v / whiteScale, 0.001, 1.0);

    if (at.forward) {
        const tSRO_Vector3 inverseWhite = {1.0 / cameraWhite[0], 1.0 / cameraWhite[1], 1.0 / cameraWhite[2]};
        rendering.cameraToD50 = multiply(at.forwardMatrix, diagonal(inverseWhite));
        return true;
    }
    // The colour matrix seen from D50: the D50 white just reaches a largest
    // camera channel of 1.
    tSRO_Matrix3 d50ToCamera = multiply(at.colorMatrix, tSRO_bradfordAdaptation(kDngD50White, white));
    const double scale = largest(times(d50ToCamera, kDngD50White));
    if (!(scale > 0.0))
        return false;
    for (double& v : d50ToCamera)
        v /= scale;
    return invert(d50ToCamera, rendering.cameraToD50);
}

bool tSRO_dngShotNeutral(const tSRO_DngCalibrations& calibrations, const std::vector<tSRO_DngNeutralPatch>& patches,
                         const tSRO_Vector3& lightWhite, tSRO_Vector3& neutral)
{
    double x, y;
    xyzToXY(lightWhite, x, y);
    Interpolated at;
    if (!(lightWhite[1] > 0.0) || !interpolate(calibrations, tSRO_xyToTemperature(x, y), at))
        return false;
    const tSRO_Vector3 white = times(at.colorMatrix, {lightWhite[0] / lightWhite[1], 1.0, lightWhite[2] / lightWhite[1]});
    tSRO_Vector3 sum{0, 0, 0};
    for (const tSRO_DngNeutralPatch& p : patches) {
        const double luminance = p.reference[1] / lightWhite[1];
        const tSRO_Vector3 seen = times(at.colorMatrix, {p.reference[0] / lightWhite[1], luminance,
                                                          p.reference[2] / lightWhite[1]});
        if (!(luminance > 0.0) || !(seen[0] > 0.0 && seen[1] > 0.0 && seen[2] > 0.0))
            continue;
        for (size_t k = 0; k < 3; ++k)
            sum[k] += p.camera[k] * white[k] / seen[k] * luminance;
    }
    if (!(sum[0] > 0.0 && sum[1] > 0.0 && sum[2] > 0.0))
        return false;
    neutral = sum;
    return true;
}
