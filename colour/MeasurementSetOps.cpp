#include "colour/MeasurementSetOps.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

MeasurementSample* newSamples(int n)
{
    return static_cast<MeasurementSample*>(std::calloc(static_cast<size_t>(n), sizeof(MeasurementSample)));
}

bool indexInRange(const MeasurementSet* set, int i)
{
    return i >= 0 && i < set->sampleCount;
}

// A device value within [low, high]; a value that is no number counts as
// unset, which lies below the range.
double clampedDevice(float value, double low, double high)
{
    const double v = static_cast<double>(value);
    return !(v >= low) ? low : std::min(v, high);
}

// 16-bit value of a device channel: CMY(K) percentages and 8-bit RGB values
// outside their range are clamped first, so that an unset -1 cannot wrap.
uint16_t cmykChannel16(float colourant, float black)
{
    const double c = clampedDevice(colourant, 0.0, 100.0);
    const double k = clampedDevice(black, 0.0, 100.0);
    return static_cast<uint16_t>((100.0 - c) * (100.0 - k) / 100.0 * 65535.0 / 100.0);
}

uint16_t rgbChannel16(float value)
{
    return static_cast<uint16_t>(clampedDevice(value, 0.0, 255.0) * 257.0);
}

void fillRowHoles(float* row)
{
    int k = 0;
    while (k < kGamutTableColumns && row[k] < 0.0f)
        ++k;
    while (k < kGamutTableColumns) {
        int l = k + 1;
        while (l < kGamutTableColumns && row[l] < 0.0f)
            ++l;
        if (l == kGamutTableColumns)
            return;
        const float vk = row[k], vl = row[l];
        for (int m = k; m < l; ++m)
            row[m] = vk + static_cast<float>(m - k) * (vl - vk) / static_cast<float>(l - k);
        k = l;
    }
}

} // namespace

MeasurementSet* initMeasurementSet(MeasurementSet* set)
{
    set->sampleCount = 0;
    set->deviceSpace = sigNone;
    set->deviceChannels = 0;
    set->measurementSpace = sigNone;
    set->measurementChannels = 0;
    set->hasSpectra = false;
    set->samples = nullptr;
    set->gamutTable = nullptr;
    set->extraKeywordCount = 0;
    std::memset(set->channelNames, 0, sizeof set->channelNames);
    return set;
}

void freeMeasurementSet(MeasurementSet* set)
{
    std::free(set->samples);
    std::free(set->gamutTable);
    set->samples = nullptr;
    set->gamutTable = nullptr;
}

ResultCode allocSamples(MeasurementSet* set, int n)
{
    std::free(set->samples);
    set->samples = nullptr;
    set->sampleCount = 0;
    if (n < 0)
        return errOutOfMemory;
    if (n == 0)
        return resultSuccess;
    set->samples = newSamples(n);
    if (!set->samples)
        return errOutOfMemory;
    set->sampleCount = n;
    return resultSuccess;
}

ResultCode resizeSamples(MeasurementSet* set, int n)
{
    if (n < 0)
        return errOutOfMemory;
    MeasurementSample* grown = n > 0 ? newSamples(n) : nullptr;
    if (n > 0 && !grown)
        return errOutOfMemory;
    const int old = std::max(set->sampleCount, 0);
    const int kept = std::min(old, n);
    if (kept > 0)
        std::memcpy(grown, set->samples, static_cast<size_t>(kept) * sizeof(MeasurementSample));
    if (set->hasSpectra && old > 0) {
        for (int i = kept; i < n; ++i) {
            grown[i].spectrum.start = set->samples[0].spectrum.start;
            grown[i].spectrum.end = set->samples[0].spectrum.end;
            grown[i].spectrum.step = set->samples[0].spectrum.step;
        }
    }
    std::free(set->samples);
    set->samples = grown;
    set->sampleCount = n;
    return resultSuccess;
}

ResultCode copyMeasurementSet(const MeasurementSet* source, MeasurementSet* destination)
{
    if (source == destination)
        return resultSuccess;
    destination->sampleCount = source->sampleCount;
    destination->deviceSpace = source->deviceSpace;
    destination->deviceChannels = source->deviceChannels;
    destination->measurementSpace = source->measurementSpace;
    destination->measurementChannels = source->measurementChannels;
    destination->hasSpectra = source->hasSpectra;
    freeMeasurementSet(destination);
    const ResultCode rc = allocSamples(destination, source->sampleCount);
    if (rc != resultSuccess)
        return rc;
    if (destination->sampleCount > 0)
        std::memcpy(destination->samples, source->samples,
                    static_cast<size_t>(destination->sampleCount) * sizeof(MeasurementSample));
    if (source->gamutTable)
        return buildGamutTable(destination);
    return resultSuccess;
}

void deleteSample(MeasurementSet* set, int i)
{
    if (!indexInRange(set, i))
        return;
    removeSampleAt(set, i, set->sampleCount);
    --set->sampleCount;
}

void removeSampleAt(MeasurementSet* set, int i, int count)
{
    count = std::min(count, set->sampleCount);
    if (i < 0 || i >= count - 1)
        return;
    std::memmove(&set->samples[i], &set->samples[i + 1],
                 static_cast<size_t>(count - 1 - i) * sizeof(MeasurementSample));
}

ResultCode removeIgnoredSamples(MeasurementSet* set)
{
    if (set->sampleCount <= 0 || !set->samples)
        return errEmptySet;
    int kept = 0;
    for (int i = 0; i < set->sampleCount; ++i) {
        if (set->samples[i].control[0] == 'I')
            continue;
        if (kept != i)
            set->samples[kept] = set->samples[i];
        ++kept;
    }
    set->sampleCount = kept;
    return resultSuccess;
}

ResultCode transposeSamples(MeasurementSet* set, int a, int b)
{
    if (a <= 0 || b <= 0 || static_cast<long long>(a) * b != set->sampleCount)
        return errCountMismatch;
    const int n = set->sampleCount;
    MeasurementSample* reordered = newSamples(n);
    if (!reordered)
        return errOutOfMemory;
    for (int i = 0; i < n; ++i)
        reordered[i / b + a * (i % b)] = set->samples[i];
    std::free(set->samples);
    set->samples = reordered;
    return resultSuccess;
}

ResultCode recomputeLabFromXYZ(MeasurementSet* set)
{
    if (set->sampleCount <= 0 || !set->samples || set->samples[0].XYZ[0] == kUnsetValue)
        return errEmptySet;
    for (int i = 0; i < set->sampleCount; ++i)
        xyzToLab(set->samples[i].XYZ, set->samples[i].Lab);
    return resultSuccess;
}

ResultCode buildGamutTable(MeasurementSet* set)
{
    if (set->sampleCount <= 0 || !set->samples)
        return errEmptySet;
    const bool cmyk = set->deviceSpace == sigCMYK;
    if (!cmyk && set->deviceSpace != sigRGB)
        return errWrongColorSpace;
    std::free(set->gamutTable);
    set->gamutTable = static_cast<float*>(std::malloc(kGamutTableSize * sizeof(float)));
    if (!set->gamutTable)
        return errOutOfMemory;
    float* table = set->gamutTable;
    std::fill(table, table + kGamutTableSize, -1.0f);

    for (int i = 0; i < set->sampleCount; ++i) {
        const float* d = set->samples[i].device;
        uint16_t rgb[3];
        if (cmyk) {
            for (int c = 0; c < 3; ++c)
                rgb[c] = cmykChannel16(d[c], d[3]);
        } else {
            for (int c = 0; c < 3; ++c)
                rgb[c] = rgbChannel16(d[c]);
        }
        uint16_t h16, s16, l16;
        rgb16ToHSL16(rgb[0], rgb[1], rgb[2], h16, s16, l16);
        const float hue = h16 * 100.0f / 65535.0f;
        const float saturation = s16 * 100.0f / 65535.0f;
        const float lightness = l16 * 100.0f / 65535.0f;
        const int row = static_cast<int>(std::round(lightness * 0.2f));
        const int column = static_cast<int>(std::round(hue * 0.5f));
        table[row * kGamutTableColumns + column] = std::round(saturation);
    }
    for (int row = 0; row < kGamutTableRows; ++row)
        fillRowHoles(table + row * kGamutTableColumns);
    return resultSuccess;
}

ResultCode getSampleLab(const MeasurementSet* set, int i, float lab[3])
{
    if (!indexInRange(set, i))
        return errIndexRange;
    const MeasurementSample& s = set->samples[i];
    if (set->hasSpectra || set->deviceSpace == sigLab)
        std::copy(s.Lab, s.Lab + 3, lab);
    else if (set->deviceSpace == sigXYZ || set->measurementSpace == sigXYZ)
        xyzToLab(s.XYZ, lab);
    else if (set->measurementSpace == sigLab)
        std::copy(s.Lab, s.Lab + 3, lab);
    else
        return errNoColorimetry;
    return resultSuccess;
}

ResultCode getSampleXYZ(const MeasurementSet* set, int i, float xyz[3])
{
    if (!indexInRange(set, i))
        return errIndexRange;
    const MeasurementSample& s = set->samples[i];
    if (set->hasSpectra)
        std::copy(s.XYZ, s.XYZ + 3, xyz);
    else if (set->deviceSpace == sigLab)
        labToXYZ(s.Lab, xyz);
    else if (set->deviceSpace == sigXYZ || set->measurementSpace == sigXYZ)
        std::copy(s.XYZ, s.XYZ + 3, xyz);
    else if (set->measurementSpace == sigLab)
        labToXYZ(s.Lab, xyz);
    else
        return errNoColorimetry;
    return resultSuccess;
}

ResultCode setSampleLab(MeasurementSet* set, int i, const float lab[3])
{
    if (!indexInRange(set, i))
        return errIndexRange;
    const auto colorimetric = [](uint32_t sig) { return sig == sigLab || sig == sigXYZ; };
    if (!set->hasSpectra && !colorimetric(set->deviceSpace) && !colorimetric(set->measurementSpace))
        return errNoColorimetry;
    MeasurementSample& s = set->samples[i];
    std::copy(lab, lab + 3, s.Lab);
    labToXYZ(s.Lab, s.XYZ);
    return resultSuccess;
}
