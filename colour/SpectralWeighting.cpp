#include "colour/SpectralWeighting.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/ToneCurve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// One table of a weighting walk: its grid and a way to read entry i.
struct WalkTable {
    int32_t start;
    int32_t step;
    int32_t count;
};

// Calls term(i0, i1, ...) at each wavelength inside every table's range and on
// every table's grid, walking in steps of the coarsest step. False (and no
// call) when the steps are neither equal nor in the ratio 2:1.
template <size_t N, typename Term>
bool walkTables(const WalkTable (&tables)[N], Term term)
{
    int32_t walkStep = 0;
    int64_t first = INT32_MAX;
    int64_t last = INT32_MIN;
    for (const WalkTable& t : tables) {
        if (t.step <= 0 || t.count <= 0)
            return false;
        walkStep = std::max(walkStep, t.step);
        first = std::min<int64_t>(first, t.start);
        last = std::max<int64_t>(last, t.start + int64_t(t.count - 1) * t.step);
    }
    for (const WalkTable& t : tables) {
        if (t.step != walkStep && 2 * t.step != walkStep)
            return false;
    }
    int32_t index[N];
    for (int64_t lambda = first; lambda <= last; lambda += walkStep) {
        bool inside = true;
        for (size_t j = 0; j < N && inside; ++j) {
            const int64_t offset = lambda - tables[j].start;
            inside = offset >= 0 && offset % tables[j].step == 0 && offset / tables[j].step < tables[j].count;
            if (inside)
                index[j] = static_cast<int32_t>(offset / tables[j].step);
        }
        if (inside)
            term(index);
    }
    return true;
}

WalkTable tableOf(const SpectralData& s)
{
    return {s.start, s.step, spectralBandCount(s)};
}

WalkTable tableOf(const MeasurementIlluminant& e)
{
    return {e.start, e.step, tableValueCount(e.start, e.end, e.step)};
}

WalkTable tableOf(const MeasurementObserver& e)
{
    return {e.start, e.step, tableValueCount(e.start, e.end, e.step)};
}

// The grid rule, applied to a copy: 20 nm to 10 nm smoothly, 10 nm to 5 nm linearly.
void bringTo5nm(SpectralData& s)
{
    if (s.step == 20)
        smoothSpectrum20To10(s);
    if (s.step == 10)
        refineSpectrum10To5(s);
}

bool refineByHalf(SpectralData& s, int32_t fromStep)
{
    const int32_t n = spectralBandCount(s);
    if (s.step != fromStep || n == 0 || 2 * n - 1 > kSpectralValueCount)
        return false;
    for (int32_t i = n - 1; i >= 0; --i) {
        const double v = s.values[i];
        if (i + 1 < n)
            s.values[2 * i + 1] = (v + s.values[2 * i + 2]) / 2.0;
        s.values[2 * i] = v;
    }
    s.step = fromStep / 2;
    return true;
}

struct Sums {
    double x = 0, y = 0, z = 0;
    double xBar = 0, yBar = 0, zBar = 0;

    // One wavelength: the colour-matching functions times `weight`, and the
    // functions themselves into the observer sums.
    void add(const float cmf[3], double weight)
    {
        x += cmf[0] * weight;
        y += cmf[1] * weight;
        z += cmf[2] * weight;
        xBar += cmf[0];
        yBar += cmf[1];
        zBar += cmf[2];
    }

    void result(float out[3]) const
    {
        // A walk that met no common wavelength leaves nothing to divide by.
        out[0] = xBar != 0 ? static_cast<float>(x / xBar) : 0.0f;
        out[1] = yBar != 0 ? static_cast<float>(y / yBar) : 0.0f;
        out[2] = zBar != 0 ? static_cast<float>(z / zBar) : 0.0f;
    }
};

bool validObserver(MeasurementObservers observers, int32_t index)
{
    return observers.entries && index >= 0 && index < observers.count &&
           tableValueCount(observers.entries[index].start, observers.entries[index].end,
                           observers.entries[index].step) > 0;
}

} // namespace

int32_t spectralBandCount(const SpectralData& s)
{
    if (s.step <= 0 || s.start < 0 || s.end < s.start)
        return 0;
    const int64_t n = (int64_t(s.end) - s.start) / s.step + 1;
    return n <= kSpectralValueCount ? static_cast<int32_t>(n) : 0;
}

bool refineSpectrum10To5(SpectralData& spectrum)
{
    return refineByHalf(spectrum, 10);
}

bool refineSpectrum20To10(SpectralData& spectrum)
{
    return refineByHalf(spectrum, 20);
}

ResultCode smoothSpectrum20To10(SpectralData& spectrum)
{
    const int32_t n = spectralBandCount(spectrum);
    if (spectrum.step != 20 || n == 0)
        return resultSuccess;
    if (2 * n - 1 > kSpectralValueCount)
        return errUnsupported;
    if (n == 1) {
        spectrum.step = 10;
        return resultSuccess;
    }

    // The midpoints are n - 1 values of the curve's 65536-entry 16-bit
    // table: each is computed on the curve itself, with the table's rounding,
    // instead of tabulating the whole curve for every spectrum.
    constexpr int32_t kTableSize = 65536;
    ToneCurve curve = defaultToneCurveWithoutTables(kTableSize);
    // The points lie on the curve's 0..100 square: the bands spread evenly
    // across it, their values halved so reflectances up to 200 percent fit.
    // The 16-bit table holds 0..100 as 0..65535.
    for (int32_t i = 0; i < n; ++i) {
        curve.pointX[i] = static_cast<float>(i * 100.0 / (n - 1));
        // Kept within float range: a value beyond it has no float.
        const double half = spectrum.values[i] * 0.5;
        curve.pointY[i] = static_cast<float>(std::isnan(half) ? half : std::clamp<double>(half, -FLT_MAX, FLT_MAX));
    }
    curve.pointCount = static_cast<int16_t>(n);

    double refined[kSpectralValueCount];
    for (int32_t i = 0; i < n; ++i) {
        refined[2 * i] = spectrum.values[i];
        if (i + 1 < n) {
            const int64_t a = static_cast<int64_t>(i * 65535.0 / (n - 1));
            const int64_t b = static_cast<int64_t>((i + 1) * 65535.0 / (n - 1));
            const double entry = std::round(toneCurveValueAt(&curve, double((a + b) / 2)));
            refined[2 * i + 1] = entry / 655.35 * 2.0;
        }
    }
    std::copy(refined, refined + 2 * n - 1, spectrum.values);
    spectrum.step = 10;
    return resultSuccess;
}

void regridSpectralData(SpectralData& spectrum, int16_t newStart, int16_t newEnd, int16_t newStep)
{
    const int32_t n = spectralBandCount(spectrum);
    if (n == 0 || newStep / spectrum.step <= 0)
        return;
    SpectralData target{};
    target.start = newStart;
    target.end = newEnd;
    target.step = newStep;
    const int32_t newCount = spectralBandCount(target);
    if (newCount == 0)
        return;
    for (int32_t i = 0; i < newCount; ++i) {
        const int32_t lambda = newStart + i * newStep;
        const int32_t k = (lambda - spectrum.start) / spectrum.step;
        target.values[i] = (lambda >= spectrum.start && k < n) ? spectrum.values[k] : 0.0;
    }
    spectrum = target;
}

void extendSpectralRange(SpectralData& spectrum, int32_t newStart, int32_t newEnd)
{
    const int32_t n = spectralBandCount(spectrum);
    if (n == 0)
        return;
    const int32_t step = spectrum.step;
    const int32_t oldEnd = spectrum.start + (n - 1) * step;
    // Whole steps to add at either end, so the grid keeps its wavelengths.
    const int64_t before = newStart < spectrum.start ? (int64_t(spectrum.start) - newStart + step - 1) / step : 0;
    const int64_t after = newEnd > oldEnd ? (int64_t(newEnd) - oldEnd + step - 1) / step : 0;
    if (n + before + after > kSpectralValueCount)
        return;
    SpectralData out{};
    out.step = step;
    out.start = spectrum.start - static_cast<int32_t>(before) * step;
    out.end = oldEnd + static_cast<int32_t>(after) * step;
    const int32_t count = n + static_cast<int32_t>(before + after);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t k = std::clamp<int64_t>(i - before, 0, n - 1);
        out.values[i] = spectrum.values[k];
    }
    spectrum = out;
}

bool copySpectralData(const MeasurementIlluminant& source, SpectralData& destination)
{
    const int32_t n = tableValueCount(source.start, source.end, source.step);
    if (n == 0 || n > kSpectralValueCount || !source.values)
        return false;
    destination.start = source.start;
    destination.end = source.start + (n - 1) * source.step;
    destination.step = source.step;
    for (int32_t i = 0; i < n; ++i)
        destination.values[i] = source.values[i];
    return true;
}

bool spectrumToXYZ(const SpectralData& spectrum, float XYZ[3], MeasurementIlluminants illuminants,
                   int32_t illuminantIndex, MeasurementObservers observers, int32_t observerIndex)
{
    if (!illuminants.entries || illuminantIndex < 0 || illuminantIndex >= illuminants.count ||
        !validObserver(observers, observerIndex))
        return false;
    const MeasurementIlluminant& illum = illuminants.entries[illuminantIndex];
    const MeasurementObserver& obs = observers.entries[observerIndex];
    SpectralData s = spectrum;
    bringTo5nm(s);

    Sums sums;
    const WalkTable tables[] = {tableOf(s), tableOf(illum), tableOf(obs)};
    const bool walked = walkTables(tables, [&](const int32_t* i) {
        sums.add(obs.values[i[2]], s.values[i[0]] * (illum.values[i[1]] / 100.0));
    });
    if (!walked) {
        XYZ[0] = XYZ[1] = XYZ[2] = 0.0f;
        return false;
    }
    sums.result(XYZ);
    return true;
}

bool illuminantWhitePoint(const SpectralData& illuminant, float XYZ[3], MeasurementObservers observers,
                          int32_t observerIndex)
{
    if (!validObserver(observers, observerIndex) || spectralBandCount(illuminant) == 0)
        return false;
    const MeasurementObserver& obs = observers.entries[observerIndex];
    Sums sums;
    const WalkTable tables[] = {tableOf(illuminant), tableOf(obs)};
    const bool walked =
        walkTables(tables, [&](const int32_t* i) { sums.add(obs.values[i[1]], illuminant.values[i[0]]); });
    if (!walked)
        return false;
    sums.result(XYZ);
    return true;
}

bool spectrumToXYZLab(const SpectralData& spectrum, float XYZ[3], float Lab[3], const SpectralData& illuminant,
                      MeasurementObservers observers, int32_t observerIndex)
{
    if (!validObserver(observers, observerIndex) || spectralBandCount(spectrum) == 0)
        return false;
    const MeasurementObserver& obs = observers.entries[observerIndex];
    SpectralData light = illuminant;
    SpectralData s = spectrum;
    if (obs.start < s.start)
        extendSpectralRange(s, obs.start, obs.end);
    bringTo5nm(s);
    if (light.step == 10)
        refineSpectrum10To5(light);

    float white[3];
    if (!illuminantWhitePoint(light, white, observers, observerIndex) || white[1] <= 0.0f)
        return false;
    const int32_t lightCount = spectralBandCount(light);
    for (int32_t i = 0; i < lightCount; ++i)
        light.values[i] /= white[1];

    Sums sums;
    const WalkTable tables[] = {tableOf(s), tableOf(light), tableOf(obs)};
    const bool walked = walkTables(
        tables, [&](const int32_t* i) { sums.add(obs.values[i[2]], s.values[i[0]] * light.values[i[1]]); });
    if (!walked)
        return false;
    sums.result(XYZ);
    const float scaledWhite[3] = {white[0] * 100.0f / white[1], 100.0f, white[2] * 100.0f / white[1]};
    xyzToLabWhite(XYZ, Lab, scaledWhite);
    return true;
}

bool spectrumToXYZLabDefault(const SpectralData& spectrum, float XYZ[3], float Lab[3])
{
    SpectralData d50;
    copySpectralData(kMeasurementIlluminants[illumD50], d50);
    return spectrumToXYZLab(spectrum, XYZ, Lab, d50, builtInObservers(), observer2Degree);
}

namespace {

void markXYZMeasured(MeasurementSet& set)
{
    if (set.measurementSpace != sigNone)
        set.measurementSpace = sigXYZ;
    else
        set.deviceSpace = sigXYZ;
}

} // namespace

ResultCode spectraToXYZWithIlluminant(MeasurementSet& set, const SpectralData& illuminant, int32_t observerIndex,
                                      float white[3])
{
    if (set.sampleCount <= 0 || !set.samples || !set.hasSpectra)
        return errEmptySet;
    float w[3];
    if (!illuminantWhitePoint(illuminant, w, builtInObservers(), observerIndex) || w[1] <= 0.0f)
        return errWrongColorSpace;
    white[0] = w[0] * 100.0f / w[1];
    white[1] = 100.0f;
    white[2] = w[2] * 100.0f / w[1];
    for (int32_t i = 0; i < set.sampleCount; ++i) {
        MeasurementSample& sample = set.samples[i];
        if (!spectrumToXYZLab(sample.spectrum, sample.XYZ, sample.Lab, illuminant, builtInObservers(),
                              observerIndex))
            return errWrongColorSpace;
    }
    markXYZMeasured(set);
    return resultSuccess;
}

ResultCode spectraToXYZ(MeasurementSet& set)
{
    if (set.sampleCount <= 0 || !set.samples || !set.hasSpectra)
        return errEmptySet;
    for (int32_t i = 0; i < set.sampleCount; ++i) {
        MeasurementSample& sample = set.samples[i];
        if ((sample.spectrum.step != 10 && sample.spectrum.step != 5) ||
            !spectrumToXYZLabDefault(sample.spectrum, sample.XYZ, sample.Lab))
            return errWrongColorSpace;
    }
    markXYZMeasured(set);
    return resultSuccess;
}
