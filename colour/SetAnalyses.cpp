#include "colour/SetAnalyses.h"

#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "colour/PrivateWorkingFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kD50[3] = {kD50WhiteX, kD50WhiteY, kD50WhiteZ};
constexpr float kWhiteSpreadLimit = 2.5f;

bool controlStarts(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

bool holdsXYZ(const MeasurementSet& set)
{
    return set.deviceSpace == sigXYZ || set.measurementSpace == sigXYZ;
}

bool holdsLab(const MeasurementSet& set)
{
    return set.deviceSpace == sigLab || set.measurementSpace == sigLab;
}

void diagnostic(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
}

// Which device channels an output set carries, by the analysis.
enum class DeviceCopy { White, Gray, Primary };

// Copies the device values an output sample keeps; false for a device space
// the analysis does not support.
bool copyDevice(DeviceCopy mode, uint32_t space, const float* from, float* to)
{
    if (space == sigRGB || (space == sigCMY && mode != DeviceCopy::Gray)) {
        std::copy(from, from + 3, to);
        return true;
    }
    if (space == sigCMY) {
        // Gray steps of a CMY chart become RGB-like levels.
        for (int c = 0; c < 3; ++c)
            to[c] = 255.0f - 2.55f * from[c];
        return true;
    }
    if (space == sigCMYK) {
        std::copy(from, from + 4, to);
        return true;
    }
    if (mode == DeviceCopy::White && (space == sig4CLR || space == sig5CLR || space == sig6CLR)) {
        std::copy(from, from + 3, to);
        return true;
    }
    return false;
}

bool supports(DeviceCopy mode, uint32_t space)
{
    float from[kDeviceValueCount] = {};
    float to[kDeviceValueCount] = {};
    return copyDevice(mode, space, from, to);
}

void prepareOutput(MeasurementSet& out, const MeasurementSet& deviceSet)
{
    out.deviceSpace = deviceSet.deviceSpace;
    out.deviceChannels = deviceSet.deviceChannels;
    out.measurementSpace = sigLab;
    out.measurementChannels = 3;
}

// Appends one sample: device values, name and control of `source`, the Lab
// given (and its XYZ), and the spectrum of `spectrumFrom` when there is one.
ResultCode appendSample(MeasurementSet& out, DeviceCopy mode, const MeasurementSample& source, const float lab[3],
                        const MeasurementSample* spectrumFrom)
{
    const int n = out.sampleCount;
    const ResultCode rc = resizeSamples(&out, n + 1);
    if (rc != resultSuccess)
        return rc;
    MeasurementSample& s = out.samples[n];
    copyDevice(mode, out.deviceSpace, source.device, s.device);
    std::memcpy(s.name, source.name, sizeof s.name);
    std::memcpy(s.control, source.control, sizeof s.control);
    s.sampleId = n;
    if (spectrumFrom) {
        s.spectrum = spectrumFrom->spectrum;
        out.hasSpectra = true;
    }
    return setSampleLab(&out, n, lab);
}

// Gray points of a device set: (level on 0..100, stored L*) of the samples
// whose device values are neutral, a repeated level skipped.
std::vector<std::pair<float, float>> grayPoints(const MeasurementSet& set, bool fromEnd)
{
    std::vector<std::pair<float, float>> points;
    if (fromEnd)
        points.emplace_back(0.0f, 0.0f);
    for (int k = 0; k < set.sampleCount; ++k) {
        const MeasurementSample& s = set.samples[fromEnd ? set.sampleCount - 1 - k : k];
        const float* d = s.device;
        float level = 0;
        if (set.deviceSpace == sigCMY && d[0] == d[1] && d[1] == d[2])
            level = d[0];
        else if (set.deviceSpace == sigCMYK && d[0] == 0 && d[1] == 0 && d[2] == 0)
            level = d[3];
        else if (set.deviceSpace == sigRGB && ((d[0] == d[1] && d[1] == d[2]) || (d[1] < 0 && d[2] < 0)))
            level = d[0] / 2.55f;
        else
            continue;
        if (!points.empty() && points.back().first == level)
            continue;
        points.emplace_back(level, s.Lab[0]);
    }
    return points;
}

// Sets the control points, builds the curve and its inverse: the inverse has
// x and y exchanged and the curve's 16-bit table in reverse order. More points
// than a curve holds are thinned evenly, first and last kept.
ResultCode buildCurvePair(ToneCurve* curve, ToneCurve* inverted, const std::vector<std::pair<float, float>>& points)
{
    if (!curve || !inverted || !curve->table16 || !inverted->table16 || inverted->tableSize < curve->tableSize)
        return errCurveSize;
    const int m = static_cast<int>(points.size());
    const int n = std::min(m, kToneCurveMaxPoints);
    for (int l = 0; l < n; ++l) {
        const int from = n == m ? l : static_cast<int>(std::lround(double(l) * (m - 1) / (n - 1)));
        curve->pointX[l] = points[from].first;
        curve->pointY[l] = points[from].second;
    }
    curve->pointCount = static_cast<int16_t>(n);
    buildToneCurve(curve);
    copyToneCurve(curve, inverted);
    for (int l = 0; l < n; ++l)
        std::swap(inverted->pointX[l], inverted->pointY[l]);
    const int size = curve->tableSize;
    for (int j = 0; j < size; ++j)
        inverted->table16[size - 1 - j] = curve->table16[j];
    return resultSuccess;
}

// White, black and brightest sample of a measured set (samples marked "I"
// left out), chosen as the device space of the device set says.
struct Extremes {
    int white = -1;
    int black = -1;
    int brightest = -1;
    float whiteLab[3] = {0, 0, 0};
    float blackLab[3] = {0, 0, 0};
    float brightestLab[3] = {0, 0, 0};
};

ResultCode findExtremes(const MeasurementSet& deviceSet, const MeasurementSet& measuredSet, Extremes& e)
{
    const uint32_t space = deviceSet.deviceSpace;
    const bool bySum = space == sigCMYK || space == sigCMY;
    if (!bySum && space != sigRGB && deviceSet.deviceChannels < 4)
        return errWrongColorSpace;
    const int channels = space == sigCMYK ? 4 : 3;
    float maxL = 0, whiteL = 0, minL = 100;
    long maxSum = 0;
    for (int i = 0; i < measuredSet.sampleCount; ++i) {
        if (controlStarts(measuredSet.samples[i], "I"))
            continue;
        float lab[3];
        const ResultCode rc = getSampleLab(&measuredSet, i, lab);
        if (rc != resultSuccess)
            return rc;
        if (lab[0] > maxL) {
            maxL = lab[0];
            e.brightest = i;
        }
        if (bySum) {
            long sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += static_cast<long>(deviceSet.samples[i].device[c]);
            if (sum == 0)
                e.white = i;
            if (e.black < 0 || sum > maxSum) {
                maxSum = sum;
                e.black = i;
            }
        } else {
            if (e.white < 0 || lab[0] > whiteL) {
                whiteL = lab[0];
                e.white = i;
            }
            if (lab[0] < minL) {
                minL = lab[0];
                e.black = i;
            }
        }
    }
    // A chart without a patch of zero ink still has a paper white: its brightest patch.
    if (e.white < 0)
        e.white = e.brightest;
    if (e.white < 0)
        return errEmptySet;
    getSampleLab(&measuredSet, e.white, e.whiteLab);
    if (e.black >= 0)
        getSampleLab(&measuredSet, e.black, e.blackLab);
    if (e.brightest >= 0)
        getSampleLab(&measuredSet, e.brightest, e.brightestLab);
    return resultSuccess;
}

// The XYZ a mapping starts from: stored XYZ where the set keeps it, else from Lab.
void mappingXYZ(const MeasurementSet& set, int i, float xyz[3])
{
    const MeasurementSample& s = set.samples[i];
    if (set.hasSpectra || holdsXYZ(set))
        std::copy(s.XYZ, s.XYZ + 3, xyz);
    else
        labToXYZ(s.Lab, xyz);
}

void storeXYZ(MeasurementSample& s, const float xyz[3])
{
    std::copy(xyz, xyz + 3, s.XYZ);
    xyzToLab(s.XYZ, s.Lab);
}

// Device RGB of every sample times `factors`, given to both sets alike.
void scaleDeviceRGB(MeasurementSet& deviceSet, MeasurementSet& measuredSet, const float factors[3])
{
    for (int i = 0; i < deviceSet.sampleCount; ++i)
        for (int c = 0; c < 3; ++c) {
            deviceSet.samples[i].device[c] *= factors[c];
            measuredSet.samples[i].device[c] = deviceSet.samples[i].device[c];
        }
}

void printMapRGB(const float* white)
{
    // The line's "5.2" after each value is part of its established form.
    diagnostic("map RGB, whiteRGB = " + formatFixed(white[0], 6) + "5.2," + formatFixed(white[1], 6) + "5.2," +
               formatFixed(white[2], 6) + "5.2\n");
}

float smallest(const float f[3])
{
    return std::min(f[0], std::min(f[1], f[2]));
}

// Factors that take `white` (less the black offset g) to the lightness l.
bool whiteFactors(const float white[3], float g, float l, bool maintainHue, float f[3])
{
    for (int c = 0; c < 3; ++c) {
        const float span = white[c] - g;
        if (!(span > 0))
            return false;
        f[c] = kD50[c] * l / span;
    }
    if (maintainHue)
        f[0] = f[1] = f[2] = smallest(f);
    return std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]);
}

ResultCode appendAnchor(MeasurementSet& deviceSet, MeasurementSet& measuredSet, const float rgb[3], const float lab[3])
{
    ResultCode rc = resizeSamples(&deviceSet, deviceSet.sampleCount + 1);
    if (rc != resultSuccess)
        return rc;
    rc = resizeSamples(&measuredSet, measuredSet.sampleCount + 1);
    if (rc != resultSuccess) {
        resizeSamples(&deviceSet, deviceSet.sampleCount - 1);
        return rc;
    }
    MeasurementSample& d = deviceSet.samples[deviceSet.sampleCount - 1];
    std::copy(rgb, rgb + 3, d.device);
    d.device[3] = -1.0f;
    d.sampleId = deviceSet.sampleCount - 1;
    measuredSet.samples[measuredSet.sampleCount - 1].sampleId = measuredSet.sampleCount - 1;
    return setSampleLab(&measuredSet, measuredSet.sampleCount - 1, lab);
}

ResultCode mapInXYZ(MeasurementSet& deviceSet, MeasurementSet& measuredSet, const ScanPrefs& prefs, const Extremes& e,
                    const float whiteXYZ0In[3], const float blackXYZ[3], float outWhite[3])
{
    const bool maintain = prefs.map_white_maintain_hue != 0;
    const float g = prefs.map_black_maintain_hue ? std::max(blackXYZ[0], std::max(blackXYZ[1], blackXYZ[2])) : 0.0f;
    float whiteXYZ0[3] = {whiteXYZ0In[0], whiteXYZ0In[1], whiteXYZ0In[2]};
    const float lab98[3] = {98.0f, 0.0f, 0.0f};
    // The anchors above the white set its lightness to 100; forcing the white
    // to L* 98 is the alternative to them, never applied on top of them.
    const bool force98 = prefs.forceWhite98 && !prefs.addWhiteAnchors;
    float h = prefs.whiteLightness / 100.0f;
    if (prefs.addWhiteAnchors) {
        h = 1.0f;
    } else if (force98) {
        labToXYZ(lab98, whiteXYZ0);
        h = 0.98f;
    }
    float X = 0, Y = 0, Z = 0;
    labValuesToXYZ(100.0f * h, 0.0f, 0.0f, X, Y, Z);
    const float l = Y / 100.0f;

    // Every division is checked before any sample changes.
    float f[3];
    if (!whiteFactors(whiteXYZ0, g, l, maintain, f))
        return errWrongColorSpace;
    for (int c = 0; c < 3; ++c)
        outWhite[c] = kD50[c] / f[c];
    if (e.brightest >= 0 && e.brightest != e.white) {
        float brightXYZ[3];
        labToXYZ(e.brightestLab, brightXYZ);
        const float u = brightXYZ[1] / outWhite[1];
        float scaled[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = u * outWhite[c];
        if (!whiteFactors(scaled, g, l, maintain, f))
            return errWrongColorSpace;
        for (int c = 0; c < 3; ++c)
            outWhite[c] = u * kD50[c] / f[c];
    }
    const bool xyzSet = holdsXYZ(measuredSet);
    if (!xyzSet && !holdsLab(measuredSet))
        return errNoColorimetry;

    // The white levels are device levels (255 in a run): the white's device
    // values are brought to them, as mapWhiteRGB does. Multiplying by a
    // further 255 would put every value some 270 times beyond the scale.
    float deviceFactors[3] = {1, 1, 1};
    float whiteRGB[3];
    std::copy(deviceSet.samples[e.white].device, deviceSet.samples[e.white].device + 3, whiteRGB);
    if (force98)
        whiteRGB[0] = whiteRGB[1] = whiteRGB[2] = 249.0f;
    if (prefs.levelsGiven) {
        if (force98) {
            for (int c = 0; c < 3; ++c)
                deviceFactors[c] = prefs.whiteLevels[c] / whiteRGB[c];
        } else {
            const float m = std::max(whiteRGB[0], std::max(whiteRGB[1], whiteRGB[2]));
            deviceFactors[0] = deviceFactors[1] = deviceFactors[2] = prefs.whiteLevels[1] / m;
        }
        for (float d : deviceFactors)
            if (!std::isfinite(d) || !(d > 0))
                return errWrongColorSpace;
    }

    if (force98) {
        // Lab and XYZ both, so that a set holding either keeps the forced white.
        std::copy(whiteRGB, whiteRGB + 3, deviceSet.samples[e.white].device);
        std::copy(lab98, lab98 + 3, measuredSet.samples[e.white].Lab);
        labToXYZ(lab98, measuredSet.samples[e.white].XYZ);
    }
    if (prefs.levelsGiven) {
        printMapRGB(whiteRGB);
        scaleDeviceRGB(deviceSet, measuredSet, deviceFactors);
    }
    if (prefs.addWhiteAnchors) {
        const MeasurementSample white = measuredSet.samples[e.white];
        const float* w = deviceSet.samples[e.white].device;
        const float halfRGB[3] = {(w[0] + 255.0f) / 2, (w[1] + 255.0f) / 2, (w[2] + 255.0f) / 2};
        const float halfLab[3] = {(white.Lab[0] + 100.0f) / 2, white.Lab[1] / 2, white.Lab[2] / 2};
        const float fullRGB[3] = {255, 255, 255};
        const float fullLab[3] = {100, 0, 0};
        ResultCode rc = appendAnchor(deviceSet, measuredSet, halfRGB, halfLab);
        if (rc == resultSuccess)
            rc = appendAnchor(deviceSet, measuredSet, fullRGB, fullLab);
        if (rc != resultSuccess)
            return rc;
    }
    for (int i = 0; i < measuredSet.sampleCount; ++i) {
        MeasurementSample& s = measuredSet.samples[i];
        float xyz[3];
        if (xyzSet) {
            for (int c = 0; c < 3; ++c)
                xyz[c] = std::max(0.0f, (s.XYZ[c] - g) * f[c]);
        } else {
            labToXYZ(s.Lab, xyz);
            for (int c = 0; c < 3; ++c)
                xyz[c] = (xyz[c] - g) * f[c];
        }
        storeXYZ(s, xyz);
        if (measuredSet.hasSpectra && s.spectrum.step > 0) {
            const int bands = std::min((s.spectrum.end - s.spectrum.start) / s.spectrum.step + 1, kSpectralValueCount);
            for (int k = 0; k < bands; ++k)
                s.spectrum.values[k] *= f[1];
        }
    }
    return resultSuccess;
}

} // namespace

ResultCode alignSamplesByLocation(MeasurementSet* a, const MeasurementSet* b)
{
    const auto location = [](const MeasurementSample& s, char& letter, int& number) {
        letter = s.name[0];
        number = -1;
        if (letter)
            std::sscanf(s.name + 1, "%d", &number);
    };
    const auto same = [&location](const MeasurementSample& x, const MeasurementSample& y) {
        char lx, ly;
        int nx, ny;
        location(x, lx, nx);
        location(y, ly, ny);
        return lx == ly && nx == ny;
    };
    int n = a->sampleCount;
    bool failed = false;
    for (int i = 0; i < b->sampleCount && i < n && !failed; ++i) {
        while (!same(a->samples[i], b->samples[i])) {
            removeSampleAt(a, i, n);
            --n;
            if (i >= n) {
                failed = true;
                break;
            }
        }
    }
    // The count follows the samples kept in every outcome.
    if (failed || b->sampleCount > n) {
        a->sampleCount = n;
        return errCountMismatch;
    }
    a->sampleCount = b->sampleCount;
    return resultSuccess;
}

ResultCode copyDeviceValues(const MeasurementSet* source, MeasurementSet* destination)
{
    if (source->sampleCount != destination->sampleCount)
        return errCountMismatch;
    for (int i = 0; i < source->sampleCount; ++i) {
        std::copy(source->samples[i].device, source->samples[i].device + kDeviceValueCount,
                  destination->samples[i].device);
        std::memcpy(destination->samples[i].control, source->samples[i].control, kSampleControlSize);
    }
    if (destination->measurementSpace == sigNone)
        destination->measurementSpace = destination->deviceSpace;
    destination->deviceSpace = source->deviceSpace;
    destination->deviceChannels = source->deviceChannels;
    return resultSuccess;
}

bool isNeutralRGBSet(const MeasurementSet* set)
{
    if (set->deviceSpace != sigRGB)
        return false;
    for (int i = 0; i < set->sampleCount; ++i) {
        const float* d = set->samples[i].device;
        if (d[0] != d[1] || d[1] != d[2])
            return false;
    }
    return true;
}

int countWhitePatches(const MeasurementSet* set)
{
    int n = 0;
    for (int i = 0; i < set->sampleCount; ++i)
        n += controlStarts(set->samples[i], "LC") ? 1 : 0;
    return n;
}

ResultCode extractWhitePatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                               MeasurementSet* whiteSet)
{
    if (!supports(DeviceCopy::White, deviceSet->deviceSpace))
        return errUnsupported;
    prepareOutput(*whiteSet, *deviceSet);
    float lowest = 0, highest = 0;
    for (int i = 0; i < deviceSet->sampleCount; ++i) {
        if (!controlStarts(deviceSet->samples[i], "LC"))
            continue;
        float lab[3];
        ResultCode rc = getSampleLab(measuredSet, i, lab);
        if (rc == resultSuccess)
            rc = appendSample(*whiteSet, DeviceCopy::White, deviceSet->samples[i], lab, nullptr);
        if (rc != resultSuccess)
            return rc;
        lowest = whiteSet->sampleCount == 1 ? lab[0] : std::min(lowest, lab[0]);
        highest = whiteSet->sampleCount == 1 ? lab[0] : std::max(highest, lab[0]);
    }
    return highest - lowest > kWhiteSpreadLimit ? warnWhiteSpread : resultSuccess;
}

ResultCode extractGrayAxis(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, MeasurementSet* graySet,
                           bool includeWhiteAndBlack)
{
    if (!supports(DeviceCopy::Gray, deviceSet->deviceSpace))
        return errUnsupported;
    prepareOutput(*graySet, *deviceSet);

    // Means of the device RGB and the stored Lab of the white and black patches.
    MeasurementSample means[2] = {};
    int counts[2] = {0, 0};
    if (includeWhiteAndBlack) {
        const char* roles[2] = {"LC", "BK"};
        for (int i = 0; i < deviceSet->sampleCount; ++i) {
            for (int r = 0; r < 2; ++r) {
                if (!controlStarts(deviceSet->samples[i], roles[r]))
                    continue;
                if (i >= measuredSet->sampleCount)
                    return errIndexRange;
                for (int c = 0; c < 3; ++c) {
                    means[r].device[c] += deviceSet->samples[i].device[c];
                    means[r].Lab[c] += measuredSet->samples[i].Lab[c];
                }
                ++counts[r];
            }
        }
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 3 && counts[r] > 0; ++c) {
                means[r].device[c] /= float(counts[r]);
                means[r].Lab[c] /= float(counts[r]);
            }
            std::strcpy(means[r].control, roles[r]);
        }
    }

    for (int i = 0; i < deviceSet->sampleCount; ++i) {
        if (!controlStarts(deviceSet->samples[i], "GB"))
            continue;
        float lab[3];
        ResultCode rc = getSampleLab(measuredSet, i, lab);
        if (rc == resultSuccess)
            rc = appendSample(*graySet, DeviceCopy::Gray, deviceSet->samples[i], lab,
                              measuredSet->hasSpectra ? &measuredSet->samples[i] : nullptr);
        if (rc != resultSuccess)
            return rc;
    }

    if (counts[0] > 0) {
        for (int r = 0; r < 2; ++r) {
            const int n = graySet->sampleCount;
            const ResultCode rc = resizeSamples(graySet, n + 1);
            if (rc != resultSuccess)
                return rc;
            MeasurementSample& s = graySet->samples[n];
            // The means join the gray steps on the same device scale.
            copyDevice(DeviceCopy::Gray, graySet->deviceSpace, means[r].device, s.device);
            if (graySet->deviceSpace == sigCMYK)
                s.device[3] = 0.0f;
            std::copy(means[r].Lab, means[r].Lab + 3, s.Lab);
            std::strcpy(s.control, means[r].control);
            s.sampleId = n;
        }
    }

    // By L* descending: each position takes the first of the largest L* (above 0) left.
    for (int p = 0; p < graySet->sampleCount; ++p) {
        int best = -1;
        float bestL = 0;
        for (int q = p; q < graySet->sampleCount; ++q)
            if (graySet->samples[q].Lab[0] > bestL) {
                bestL = graySet->samples[q].Lab[0];
                best = q;
            }
        if (best > p)
            std::swap(graySet->samples[p], graySet->samples[best]);
    }
    return resultSuccess;
}

ResultCode extractNeutralPatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 MeasurementSet* neutralSet, float limit)
{
    if (!supports(DeviceCopy::Gray, deviceSet->deviceSpace))
        return errUnsupported;
    prepareOutput(*neutralSet, *deviceSet);
    for (int i = 0; i < deviceSet->sampleCount; ++i) {
        if (i >= measuredSet->sampleCount)
            return errIndexRange;
        const float* stored = measuredSet->samples[i].Lab;
        if (std::fabs(stored[1]) > limit || std::fabs(stored[2]) > limit)
            continue;
        float lab[3];
        ResultCode rc = getSampleLab(measuredSet, i, lab);
        if (rc == resultSuccess)
            rc = appendSample(*neutralSet, DeviceCopy::Gray, deviceSet->samples[i], lab,
                              measuredSet->hasSpectra ? &measuredSet->samples[i] : nullptr);
        if (rc != resultSuccess)
            return rc;
    }
    return resultSuccess;
}

ResultCode extractPrimaryPatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 MeasurementSet* primarySet)
{
    if (!supports(DeviceCopy::Primary, deviceSet->deviceSpace))
        return errUnsupported;
    prepareOutput(*primarySet, *deviceSet);
    int k = 0;
    for (int i = 0; i < deviceSet->sampleCount; ++i)
        k += controlStarts(deviceSet->samples[i], "P") ? 1 : 0;
    // Every letter of the order is looked for, whatever the count of primaries.
    const char* order = k == 7 ? "ROYGCBM" : "RYGCBM";
    for (const char* letter = order; *letter; ++letter) {
        const char control[3] = {'P', *letter, '\0'};
        for (int i = 0; i < deviceSet->sampleCount; ++i) {
            if (std::strcmp(deviceSet->samples[i].control, control) != 0)
                continue;
            float lab[3];
            ResultCode rc = getSampleLab(measuredSet, i, lab);
            if (rc == resultSuccess)
                rc = appendSample(*primarySet, DeviceCopy::Primary, deviceSet->samples[i], lab, nullptr);
            if (rc != resultSuccess)
                return rc;
        }
    }
    return resultSuccess;
}

ResultCode grayToneCurve(const MeasurementSet* deviceSet, ToneCurve* curve, ToneCurve* invertedCurve, bool fromEnd)
{
    try {
        const std::vector<std::pair<float, float>> points = grayPoints(*deviceSet, fromEnd);
        if (points.size() < 2)
            return errFile;
        return buildCurvePair(curve, invertedCurve, points);
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

ResultCode linReg(const MeasurementSet* deviceSet, ToneCurve* curve, ToneCurve* invertedCurve)
{
    try {
        const std::vector<std::pair<float, float>> points = grayPoints(*deviceSet, false);

        std::string log;
        for (size_t i = 0; i < points.size(); ++i)
            log += formatInteger(static_cast<long long>(i)) + "\t" + formatFixed(points[i].first, 3, 7) + "\t" +
                   formatFixed(points[i].second, 3, 7) + "\n";
        const std::string logPath = workingFilePath("logGray.txt");
        if (!logPath.empty())
            writeFileAtomically(logPath, log);

        double W = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const auto& p : points) {
            if (!(p.first > 0 && p.second > 0))
                continue;
            const double w = double(p.first) * p.first;
            const double lx = std::log(double(p.first));
            const double ly = std::log(double(p.second));
            W += w;
            sx += w * lx;
            sy += w * ly;
            sxx += w * lx * lx;
            sxy += w * lx * ly;
        }
        if (W <= 0)
            return errFile;
        const double mx = sx / W;
        const double my = sy / W;
        const double vxx = sxx / W - mx * mx;
        const double vxy = sxy / W - my * mx;
        if (std::fabs(vxx) <= 1e-6)
            return warnWhiteSpread;
        const double p = vxy / vxx;
        const double a = std::exp(my - p * mx);
        diagnostic("linReg: y = " + formatFixed(a, 3, 7) + " * x ^ " + formatFixed(p, 3, 7) + "\n");

        const int n = std::min<int>(static_cast<int>(points.size()), kToneCurveMaxPoints);
        if (n < 2)
            return warnWhiteSpread;
        std::vector<std::pair<float, float>> fitted;
        for (int l = 0; l < n; ++l) {
            const float x = l * curve->xMax / (n - 1);
            fitted.emplace_back(x, x > 0 ? static_cast<float>(a * std::pow(double(x), p)) : 0.0f);
        }
        return buildCurvePair(curve, invertedCurve, fitted);
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
}

ResultCode mapWhiteAndBlack(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs)
{
    if (deviceSet->sampleCount != measuredSet->sampleCount)
        return errCountMismatch;
    Extremes e;
    ResultCode rc = findExtremes(*deviceSet, *measuredSet, e);
    if (rc != resultSuccess)
        return rc;
    float whiteXYZ0[3], blackXYZ[3];
    labToXYZ(e.whiteLab, whiteXYZ0);
    labToXYZ(e.blackLab, blackXYZ);
    const float* w = deviceSet->samples[e.white].device;
    diagnostic("white RGB = " + formatFixed(w[0], 2, 5) + ", " + formatFixed(w[1], 2, 5) + ", " +
               formatFixed(w[2], 2, 5) +
               ", Lab = " + formatFixed(e.whiteLab[0], 2, 5) + ", " + formatFixed(e.whiteLab[1], 2, 5) + ", " +
               formatFixed(e.whiteLab[2], 2, 5) + "\n");

    const ScanPrefs& prefs = *scanPrefs;
    float outWhite[3] = {kD50[0], kD50[1], kD50[2]};
    MeasurementSet& m = *measuredSet;
    try {
        if (prefs.mapChromaticity) {
            const float white[3] = {m.samples[e.white].XYZ[0], m.samples[e.white].XYZ[1], m.samples[e.white].XYZ[2]};
            float xw = 0, yw = 0, Yw = 0;
            xyzToxyY(white[0], white[1], white[2], xw, yw, Yw);
            if (!(xw > 0 && yw > 0))
                return errWrongColorSpace;
            for (int i = 0; i < m.sampleCount; ++i) {
                float xyz[3], x = 0, y = 0, Y = 0;
                mappingXYZ(m, i, xyz);
                xyzToxyY(xyz[0], xyz[1], xyz[2], x, y, Y);
                xyYToXYZ(0.3457f / xw * x, 0.3585f / yw * y, Y, xyz[0], xyz[1], xyz[2]);
                storeXYZ(m.samples[i], xyz);
            }
            std::copy(white, white + 3, outWhite);
        } else if (prefs.map_relative) {
            float wn[3];
            for (int c = 0; c < 3; ++c) {
                wn[c] = m.samples[e.white].XYZ[c] / kD50[c];
                if (!(wn[c] > 0))
                    return errWrongColorSpace;
            }
            for (int i = 0; i < m.sampleCount; ++i) {
                float xyz[3];
                rc = getSampleXYZ(&m, i, xyz);
                if (rc != resultSuccess)
                    return rc;
                for (int c = 0; c < 3; ++c)
                    xyz[c] /= wn[c];
                storeXYZ(m.samples[i], xyz);
            }
            std::copy(wn, wn + 3, outWhite);
        } else if (prefs.map_in_XYZ) {
            rc = mapInXYZ(*deviceSet, m, prefs, e, whiteXYZ0, blackXYZ, outWhite);
            if (rc != resultSuccess)
                return rc;
        } else if (prefs.map_in_LAB) {
            if (!(e.whiteLab[0] > 0))
                return errWrongColorSpace;
            const float k = 100.0f / e.whiteLab[0];
            const bool xyzSet = holdsXYZ(m);
            if (!xyzSet && !holdsLab(m))
                return errNoColorimetry;
            for (int i = 0; i < m.sampleCount; ++i) {
                if (xyzSet) {
                    float lab[3];
                    rc = getSampleLab(&m, i, lab);
                    if (rc == resultSuccess) {
                        lab[0] *= k;
                        rc = setSampleLab(&m, i, lab);
                    }
                    if (rc != resultSuccess)
                        return rc;
                } else {
                    m.samples[i].Lab[0] *= k;
                }
            }
            const float kLab[3] = {k, 0.0f, 0.0f};
            float xyz[3];
            labToXYZ(kLab, xyz);
            outWhite[0] = kD50[0] / (xyz[0] + 1);
            outWhite[1] = kD50[1] / (xyz[1] + 1);
            outWhite[2] = kD50[2] / (xyz[2] + 1);
        }
    } catch (const std::bad_alloc&) {
        return errOutOfMemory;
    }
    std::copy(outWhite, outWhite + 3, scanPrefs->whiteXYZ);
    std::copy(blackXYZ, blackXYZ + 3, scanPrefs->blackXYZ);
    return resultSuccess;
}

ResultCode mapWhiteRGB(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs)
{
    if (deviceSet->sampleCount != measuredSet->sampleCount)
        return errCountMismatch;
    Extremes e;
    const ResultCode rc = findExtremes(*deviceSet, *measuredSet, e);
    if (rc != resultSuccess)
        return rc;
    MeasurementSet& m = *measuredSet;
    if (!m.hasSpectra && !holdsXYZ(m) && !holdsLab(m))
        return errNoColorimetry;
    float wn[3], factors[3];
    const float* levels = scanPrefs->whiteLevels;
    const float whiteRGB[3] = {deviceSet->samples[e.white].device[0], deviceSet->samples[e.white].device[1],
                               deviceSet->samples[e.white].device[2]};
    for (int c = 0; c < 3; ++c) {
        wn[c] = m.samples[e.white].XYZ[c] / kD50[c];
        factors[c] = levels[c] / whiteRGB[c];
        // A white without colour or device level cannot be divided by.
        if (!(wn[c] > 0) || !(factors[c] > 0) || !std::isfinite(factors[c]))
            return errWrongColorSpace;
    }
    for (int i = 0; i < m.sampleCount; ++i) {
        float xyz[3];
        mappingXYZ(m, i, xyz);
        for (int c = 0; c < 3; ++c)
            xyz[c] /= wn[c];
        storeXYZ(m.samples[i], xyz);
    }
    printMapRGB(whiteRGB);
    scaleDeviceRGB(*deviceSet, m, factors);
    for (int c = 0; c < 3; ++c)
        scanPrefs->whiteXYZ[c] = 100.0f * wn[c] / factors[c];
    labToXYZ(e.blackLab, scanPrefs->blackXYZ);
    return resultSuccess;
}

float gamutExcess(const MeasurementSet* set, const float rgb[3])
{
    if (!set->gamutTable)
        return -1.0f;
    uint16_t v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = static_cast<uint16_t>(std::clamp(rgb[c] * 257.0f, 0.0f, 65535.0f));
    uint16_t H = 0, S = 0, L = 0;
    rgb16ToHSL16(v[0], v[1], v[2], H, S, L);
    const float hue = H * 100.0f / 65535.0f;
    const float saturation = S * 100.0f / 65535.0f;
    const float lightness = L * 100.0f / 65535.0f;
    const long cell = std::lround(lightness * 0.2f) * kGamutTableColumns + std::lround(hue * 0.5f);
    if (cell >= 0 && cell < kGamutTableSize && saturation > set->gamutTable[cell])
        return (saturation - set->gamutTable[cell]) / 100.0f;
    return 0.0f;
}
