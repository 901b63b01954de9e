#include "engine/ColourCorrections.h"

#include "colour/CNumbers.h"
#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "engine/GridFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr size_t kMaxGrayRecords = kPointTablePairs - 2; // room for the (0, 0) and (100, 100) ends
constexpr int kSectorCount = 6;
constexpr float kCorrectionPower = 2.0f;
// Map nodes close to this dark cyan are reported, to follow what the map
// does there.
const float kWatchedMapColour[3] = {18.0f, -25.0f, -8.0f};
constexpr float kWatchedMapDistance = 2.5f;

void diagnostic(const std::string& line)
{
    std::fputs(line.c_str(), stderr);
}

std::string triple(const float v[3])
{
    return formatFixed(v[0], 1, 4) + ", " + formatFixed(v[1], 1, 4) + ", " + formatFixed(v[2], 1, 4);
}

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// A ratio of chromas; 1 (no change) when the divisor is achromatic.
float chromaRatio(double numerator, double denominator)
{
    return denominator != 0.0 ? float(numerator / denominator) : 1.0f;
}

// X, Y and Z before -> after the gray corrections, each ordered by the value
// before, since the lookup reads its pairs in ascending order.
struct GrayAxis {
    PointTable component[3];
    size_t used = 0;

    explicit GrayAxis(const std::vector<CorrectionRecord>& records)
    {
        used = std::min(records.size(), kMaxGrayRecords);
        std::vector<std::pair<float, float>> pairs[3];
        for (auto& p : pairs)
            p.emplace_back(0.0f, 0.0f);
        for (size_t i = 0; i < used; ++i) {
            const CorrectionRecord& r = records[i];
            const float before[3] = {float(r.L), float(r.a), float(r.b)};
            float after[3] = {float(r.L + r.dL), 0.0f, 0.0f};
            lchToLab(float(r.C + r.dC), float(r.h + r.dh), after[1], after[2]);
            float xyzBefore[3], xyzAfter[3];
            labToXYZ(before, xyzBefore);
            labToXYZ(after, xyzAfter);
            for (int c = 0; c < 3; ++c)
                pairs[c].emplace_back(xyzBefore[c], xyzAfter[c]);
        }
        for (int c = 0; c < 3; ++c) {
            pairs[c].emplace_back(100.0f, 100.0f);
            std::stable_sort(pairs[c].begin(), pairs[c].end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            // A gray corrected past a lighter one would turn the lighter gray
            // darker than it: the values after keep the order of the values
            // before.
            for (size_t i = 1; i < pairs[c].size(); ++i)
                pairs[c][i].second = std::max(pairs[c][i].second, pairs[c][i - 1].second);
            component[c].count = int16_t(pairs[c].size());
            for (size_t i = 0; i < pairs[c].size(); ++i) {
                component[c].pairs[i][0] = pairs[c][i].first;
                component[c].pairs[i][1] = pairs[c][i].second;
            }
        }
    }

    // Moves xyz toward its gray-corrected value by w, clipped to 0..100.
    void blend(float xyz[3], float w) const
    {
        for (int c = 0; c < 3; ++c) {
            const float corrected = interpolateTable(xyz[c], component[c]);
            xyz[c] = clampf(xyz[c] + (corrected - xyz[c]) * w, 0.0f, 100.0f);
        }
    }
};

// Share of the gray corrections a colour takes: 1 when neutral, falling to 0
// at `range` of the chroma measure. No range means no gray corrections.
float grayWeight(double range, double chromaMeasure)
{
    if (!(range > 0.0))
        return 0.0f;
    return std::max(float((range - chromaMeasure) / range), 0.0f);
}

void writeRecord(float* r, float sourceHue, float lightnessDiff, float ratio, float targetHue, float targetChroma)
{
    std::memset(r, 0, sizeof(float) * kLChRecordFloats);
    r[0] = r[1] = -1.0f;
    r[kPrimarySourceHue] = sourceHue;
    r[kPrimaryLightnessDiff] = lightnessDiff;
    r[kPrimaryChromaRatio] = ratio;
    r[kPrimaryTargetHue] = targetHue;
    r[kPrimaryPower] = kCorrectionPower;
    r[kPrimaryTargetChroma] = targetChroma;
}

void writePrimary(float* r, const CorrectionRecord& p)
{
    writeRecord(r, float(p.h), float(p.dL), chromaRatio(p.C + p.dC, p.C), float(p.h + p.dh), float(p.C + p.dC));
}

struct PatchLCh {
    float L, C, h;
};

PatchLCh referenceLCh(const PatchRecord& p)
{
    PatchLCh out{float(p.referenceL), 0.0f, 0.0f};
    labToLCh(float(p.referenceA), float(p.referenceB), out.C, out.h);
    return out;
}

// The patch of sector k (between primaries k and j = k + 1 in hue order)
// whose profile colour is furthest from its reference, or -1.
int findAnchor(int k, const CorrectionRecord& pk, const CorrectionRecord& pj,
               const std::vector<PatchRecord>& patches, bool skipIgnored)
{
    const double lowHue = pk.h + pk.dh + 10.0;
    const double highHue = pj.h + pj.dh - 10.0;
    const double midL = (pk.L + pj.L) / 2.0;
    const double minL = std::max(25.0, midL - 30.0);
    const double maxL = std::min(100.0, midL + 30.0);
    const double minC = (pk.C + pj.C) / 2.0 - 15.0;

    int best = -1;
    double bestDifference = 0.0;
    for (size_t i = 0; i < patches.size(); ++i) {
        const PatchRecord& p = patches[i];
        if (skipIgnored && p.control[0] == 'I')
            continue;
        const PatchLCh lch = referenceLCh(p);
        double low = lowHue, high = highHue;
        if (k == kSectorCount - 1) { // the sector across the 0/360 seam
            if (lch.h < 180.0f)
                low -= 360.0;
            else
                high += 360.0;
        }
        if (!(low < lch.h && lch.h <= high) || lch.L < minL || lch.L > maxL || lch.C < minC)
            continue;
        if (p.difference > bestDifference) {
            best = int(i);
            bestDifference = p.difference;
        }
    }
    return best;
}

// Writes the anchor's record, keeping the table ordered by source hue at its
// start: an anchor below the first record goes in front of it.
void addAnchor(LChCorrectionTable& table, int& count, const PatchRecord& p)
{
    const PatchLCh reference = referenceLCh(p);
    float profileC = 0.0f, profileHue = 0.0f;
    labToLCh(float(p.profileA), float(p.profileB), profileC, profileHue);
    // The anchor's hue shift is the short way round, never a near-full turn
    // across the seam.
    float targetHue = reference.h;
    while (targetHue - profileHue > 180.0f)
        targetHue -= 360.0f;
    while (targetHue - profileHue < -180.0f)
        targetHue += 360.0f;

    float record[kLChRecordFloats];
    writeRecord(record, profileHue, float(p.referenceL - p.profileL), chromaRatio(reference.C, profileC), targetHue,
                reference.C);
    int at = count;
    if (profileHue < table.records[0][kPrimarySourceHue]) {
        std::memmove(table.records[1], table.records[0], sizeof(table.records[0]) * size_t(count));
        at = 0;
    }
    std::memcpy(table.records[at], record, sizeof record);
    ++count;
}

// The work both routines share: the gray axis and the correction table, with
// the anchors when exactly six primaries are given.
struct Corrections {
    explicit Corrections(const std::vector<CorrectionRecord>& gray) : grayAxis(gray)
    {
        std::memset(&table, 0, sizeof table);
    }
    GrayAxis grayAxis;
    LChCorrectionTable table;

    bool hasGray() const { return grayAxis.used > 0; }
    bool hasPrimaries() const { return table.primaryCount > 0; }
};

void decodeXyzNode(const uint16_t* node, float xyz[3])
{
    for (int c = 0; c < 3; ++c)
        xyz[c] = float(decodeXyz16(node[c]) * 100.0);
}

void encodeXyzNode(const float xyz[3], uint16_t* node)
{
    for (int c = 0; c < 3; ++c)
        node[c] = encodeXyz16(double(xyz[c]) / 100.0);
}

// One XYZ node; true when a correction changed it.
bool correctXyzNode(float xyz[3], const Corrections& corr, double chromaRange, bool report)
{
    float lab[3];
    xyzToLabUnclamped(xyz, lab);
    if (report)
        diagnostic("red, xyz = " + triple(xyz) + ", lab = " + triple(lab) + "\n");
    bool changed = false;
    if (corr.hasGray()) {
        const float w = grayWeight(chromaRange, std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]) / 128.0);
        if (w > 0.0f) {
            corr.grayAxis.blend(xyz, w);
            xyzToLabUnclamped(xyz, lab);
            labToXYZ(lab, xyz);
            changed = true;
        }
    }
    // Colours beyond the white are left to the gray corrections.
    if (corr.hasPrimaries() && xyz[0] <= 100.0f && xyz[1] <= 100.0f && xyz[2] <= 100.0f
        && InterpolateHueCorrection(lab, corr.table)) {
        // More chroma than a light can have is given up at the colour's hue,
        // not by clamping X or Z, which turns it.
        keepLabRealColour(lab);
        labToXYZ(lab, xyz);
        changed = true;
    }
    if (report)
        diagnostic("red corr, xyz = " + triple(xyz) + ", lab = " + triple(lab) + "\n");
    return changed;
}

// One Lab node; true when a correction went through it.
bool correctLabNode(float lab[3], const Corrections& corr, double chromaRange)
{
    bool changed = false;
    if (corr.hasGray()) {
        const float w = grayWeight(chromaRange, std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]) / 128.0);
        if (w > 0.0f) {
            float xyz[3];
            labToXYZ(lab, xyz);
            corr.grayAxis.blend(xyz, w);
            xyzToLabUnclamped(xyz, lab);
            changed = true;
        }
    }
    if (corr.hasPrimaries()) {
        InterpolateHueCorrection(lab, corr.table);
        changed = true;
    }
    return changed;
}

// Y (XYZ grid) or L* (Lab grid) of a node: both rise and fall with the
// lightness.
float lightnessValue(const uint16_t* node, bool xyzGrid, LabEncoding labEncoding)
{
    if (xyzGrid)
        return float(decodeXyz16(node[1]) * 100.0);
    double lab[3];
    decodeLab16(labEncoding, node, lab);
    return float(lab[0]);
}

// L* of such a value.
double lightnessOf(double value, bool xyzGrid)
{
    if (!xyzGrid)
        return value;
    const float xyz[3] = {0.0f, float(value), 0.0f};
    float lab[3];
    xyzToLabUnclamped(xyz, lab);
    return lab[0];
}

// A node's L*.
float nodeLightness(const uint16_t* node, bool xyzGrid, LabEncoding labEncoding)
{
    return float(lightnessOf(lightnessValue(node, xyzGrid, labEncoding), xyzGrid));
}

// The corrections are measured on the chart: they hold in full from its
// darkest to its lightest patch (as the profile shows them) and fade out
// towards the device's own black and white, which stay as the profile has
// them, so that no correction meant for the chart's grays lifts or tints the
// shadows and highlights beyond them.
class LightnessBand {
public:
    LightnessBand(const std::vector<uint16_t>& grid, size_t points, bool xyzGrid, LabEncoding labEncoding,
                  const std::vector<PatchRecord>& patches)
    {
        for (const PatchRecord& p : patches) {
            if (p.control[0] == 'I')
                continue;
            darkest_ = std::min(darkest_, float(p.profileL));
            lightest_ = std::max(lightest_, float(p.profileL));
        }
        const size_t last = (points * points * points - 1) * 3;
        deviceBlack_ = nodeLightness(grid.data(), xyzGrid, labEncoding);
        deviceWhite_ = nodeLightness(grid.data() + last, xyzGrid, labEncoding);
    }

    // The share of its correction a node of this lightness takes.
    float weight(float L) const
    {
        if (darkest_ > lightest_) // no patches: nothing to measure the band by
            return 1.0f;
        if (L < darkest_ && deviceBlack_ < darkest_)
            return clampf((L - deviceBlack_) / (darkest_ - deviceBlack_), 0.0f, 1.0f);
        if (L > lightest_ && deviceWhite_ > lightest_)
            return clampf((deviceWhite_ - L) / (deviceWhite_ - lightest_), 0.0f, 1.0f);
        return 1.0f;
    }

private:
    float darkest_ = HUGE_VALF;
    float lightest_ = -HUGE_VALF;
    float deviceBlack_ = 0.0f;
    float deviceWhite_ = 100.0f;
};

// One channel of such a grid read at t, as colour management modules read it.
double interpolateChannel(const std::vector<float>& channel, size_t points, const std::array<double, 3>& t)
{
    const GridPointReading at = GridReadingAt(points, t);
    double value = 0.0;
    for (int m = 0; m < 4; ++m)
        value += at.weight[m] * double(channel[at.node[m]]);
    return value;
}

std::vector<float> lightnessChannel(const std::vector<uint16_t>& grid, size_t nodes, bool xyzGrid,
                                    LabEncoding labEncoding)
{
    std::vector<float> channel(nodes);
    for (size_t i = 0; i < nodes; ++i)
        channel[i] = lightnessValue(&grid[3 * i], xyzGrid, labEncoding);
    return channel;
}

// L* along the ramp.
std::vector<double> rampLightness(const std::vector<float>& channel, size_t points, bool xyzGrid,
                                  const std::vector<std::array<double, 3>>& ramp)
{
    std::vector<double> L(ramp.size());
    for (size_t k = 0; k < ramp.size(); ++k)
        L[k] = lightnessOf(interpolateChannel(channel, points, ramp[k]), xyzGrid);
    return L;
}

// How far each step of the ramp lies below the lightest step before it.
std::vector<double> falls(const std::vector<double>& L, std::vector<size_t>* peakAt = nullptr)
{
    std::vector<double> fall(L.size(), 0.0);
    if (peakAt)
        peakAt->assign(L.size(), 0);
    size_t peak = 0;
    for (size_t k = 0; k < L.size(); ++k) {
        if (L[k] > L[peak])
            peak = k;
        fall[k] = L[peak] - L[k];
        if (peakAt)
            (*peakAt)[k] = peak;
    }
    return fall;
}

EngineCode buildPrimaryTable(const std::vector<CorrectionRecord>& primaries, const std::vector<PatchRecord>& patches,
                             std::vector<PatchPair>& pairs, bool skipIgnored, LChCorrectionTable& table)
{
    std::memset(&table, 0, sizeof table);
    const size_t given = std::min<size_t>(primaries.size(), kLChRecordCount);
    for (size_t i = 0; i < given; ++i)
        writePrimary(table.records[i], primaries[i]);
    table.primaryCount = int16_t(given);
    table.localCount = 0;
    if (primaries.size() != size_t(kSectorCount))
        return kEngineOk;

    const std::vector<PatchPair> given6 = std::move(pairs);
    pairs.clear();
    if (given6.size() != size_t(kSectorCount))
        return kEngineFailed;

    int order[kSectorCount];
    for (int i = 0; i < kSectorCount; ++i)
        order[i] = i;
    std::stable_sort(order, order + kSectorCount,
                     [&](int x, int y) { return primaries[size_t(x)].h < primaries[size_t(y)].h; });

    std::memset(&table, 0, sizeof table);
    int count = 0;
    for (int k = 0; k < kSectorCount; ++k) {
        const CorrectionRecord& pk = primaries[size_t(order[k])];
        const CorrectionRecord& pj = primaries[size_t(order[(k + 1) % kSectorCount])];
        pairs.push_back(given6[size_t(order[k])]);
        writePrimary(table.records[count++], pk);

        const int anchor = findAnchor(k, pk, pj, patches, skipIgnored);
        if (anchor < 0) {
            diagnostic("no color found\n");
            continue;
        }
        const PatchRecord& p = patches[size_t(anchor)];
        const PatchLCh lch = referenceLCh(p);
        const float reference[3] = {lch.L, lch.C, lch.h};
        diagnostic("Color " + formatInteger(k) + ", " + std::string(1, char('A' + p.row)) + formatInteger(p.column + 1)
                   + ": LCH = " + triple(reference) + "\n");
        pairs.push_back({p.row, p.column});
        addAnchor(table, count, p);
    }
    table.primaryCount = int16_t(count);
    table.localCount = 0;
    return kEngineOk;
}

} // namespace

EngineCode BuildPrimaryCorrectionTable(const std::vector<CorrectionRecord>& primaryRecords,
                                       const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs,
                                       bool skipIgnoredPatches, LChCorrectionTable& table)
{
    try {
        return buildPrimaryTable(primaryRecords, patchRecords, pairs, skipIgnoredPatches, table);
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
}

EngineCode ApplyCorrectionsToClut(std::vector<uint16_t>& grid, uint8_t gridPoints, double chromaRange,
                                  const std::vector<CorrectionRecord>& grayRecords,
                                  const std::vector<CorrectionRecord>& primaryRecords,
                                  const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs,
                                  bool xyzGrid, LabEncoding labEncoding)
{
    const size_t points = gridPoints;
    if (points == 0 || grid.size() < points * points * points * 3)
        return kEngineFailed;
    try {
        Corrections corr(grayRecords);
        const EngineCode rc = BuildPrimaryCorrectionTable(primaryRecords, patchRecords, pairs, true, corr.table);
        if (rc != kEngineOk)
            return rc;

        const LightnessBand band(grid, points, xyzGrid, labEncoding, patchRecords);
        uint16_t* const first = grid.data();
        uint16_t* const last = grid.data() + (points * points * points - 1) * 3;
        // Walked by node index, so the walk and the buffer always agree.
        uint16_t* node = grid.data();
        for (size_t i0 = 0; i0 < points; ++i0)
            for (size_t i1 = 0; i1 < points; ++i1)
                for (size_t i2 = 0; i2 < points; ++i2, node += 3) {
                    // The device's black and white stay as the profile has them.
                    if (node == first || node == last)
                        continue;
                    const float w = band.weight(nodeLightness(node, xyzGrid, labEncoding));
                    if (w <= 0.0f)
                        continue;
                    if (xyzGrid) {
                        float xyz[3];
                        decodeXyzNode(node, xyz);
                        const float before[3] = {xyz[0], xyz[1], xyz[2]};
                        if (correctXyzNode(xyz, corr, chromaRange, i1 == 0 && i2 == 0)) {
                            for (int c = 0; c < 3; ++c)
                                xyz[c] = before[c] + (xyz[c] - before[c]) * w;
                            encodeXyzNode(xyz, node);
                        }
                    } else {
                        double decoded[3];
                        decodeLab16(labEncoding, node, decoded);
                        float lab[3] = {float(decoded[0]), float(decoded[1]), float(decoded[2])};
                        if (correctLabNode(lab, corr, chromaRange)) {
                            double corrected[3];
                            for (int c = 0; c < 3; ++c)
                                corrected[c] = decoded[c] + (double(lab[c]) - decoded[c]) * w;
                            encodeLab16(labEncoding, corrected, node);
                        }
                    }
                }
        return kEngineOk;
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
}

EngineCode BuildCorrectedHueSatMap(std::vector<float>& map, uint8_t hueDivisions, uint8_t satDivisions,
                                   uint8_t valDivisions, double chromaRange, double chromaReduction,
                                   const std::vector<CorrectionRecord>& grayRecords,
                                   const std::vector<CorrectionRecord>& primaryRecords,
                                   const std::vector<PatchRecord>& patchRecords, std::vector<PatchPair>& pairs)
{
    if (hueDivisions == 0 || satDivisions < 2 || valDivisions == 0)
        return kEngineFailed;
    try {
        Corrections corr(grayRecords);
        const EngineCode rc = BuildPrimaryCorrectionTable(primaryRecords, patchRecords, pairs, false, corr.table);
        if (rc != kEngineOk)
            return rc;

        const bool singleValue = valDivisions == 1;
        std::vector<float> out(size_t(hueDivisions) * satDivisions * valDivisions * 3);
        float* entry = out.data();
        for (int v = 0; v < valDivisions; ++v)
            for (int u = 0; u < hueDivisions; ++u)
                for (int s = 0; s < satDivisions; ++s, entry += 3) {
                    const float H = float(u * 360.0 / hueDivisions);
                    const float S = float(double(s) / (satDivisions - 1));
                    const float V = singleValue ? 0.5f : float(double(v) / (valDivisions - 1));
                    const float hsv[3] = {H, S, V};
                    float xyz[3], lab[3];
                    hsvToXYZ(hsv, xyz, false);
                    xyzToLabUnclamped(xyz, lab);

                    const float watched = deltaE2000(lab, kWatchedMapColour);
                    if (watched <= kWatchedMapDistance)
                        diagnostic("dE = " + formatFixed(watched, 1, 3) + "\n");

                    if (corr.hasGray()) {
                        const float w = grayWeight(chromaRange, S);
                        if (w > 0.0f) {
                            float grayXyz[3], grayLab[3];
                            labToXYZ(lab, grayXyz);
                            corr.grayAxis.blend(grayXyz, w);
                            xyzToLabUnclamped(grayXyz, grayLab);
                            lab[0] = grayLab[0];
                            // A chroma reduction works on the node's own chroma instead.
                            if (chromaReduction == 0.0) {
                                lab[1] = grayLab[1];
                                lab[2] = grayLab[2];
                            }
                        }
                    }
                    if (corr.hasPrimaries())
                        InterpolateHueCorrection(lab, corr.table);

                    float corrected[3];
                    labToXYZ(lab, xyz);
                    xyzToHSV(xyz, corrected, false);
                    if (chromaReduction > 0.0 && corrected[1] <= chromaRange)
                        corrected[1] = float((1.0 - chromaReduction) * corrected[1]);
                    if (singleValue)
                        corrected[2] = 0.5f;

                    if (S > 0.0f && V > 0.0f) {
                        // Into (-180, 180]: the shorter way round.
                        float shift = std::remainder(corrected[0] - H, 360.0f);
                        if (shift <= -180.0f)
                            shift += 360.0f;
                        entry[0] = shift;
                        entry[1] = corrected[1] / S;
                    } else {
                        entry[0] = 0.0f;
                        entry[1] = 1.0f;
                    }
                    entry[2] = V > 0.0f ? corrected[2] / V : 1.0f;
                }
        map = std::move(out);
        return kEngineOk;
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
}

EngineCode KeepRampLightnessOrder(std::vector<uint16_t>& grid, const std::vector<uint16_t>& pristine,
                                  uint8_t gridPoints, const std::vector<GridRamp>& ramps, bool xyzGrid,
                                  LabEncoding labEncoding)
{
    const size_t points = gridPoints;
    const size_t nodes = points * points * points;
    if (points < 2 || grid.size() < nodes * 3 || pristine.size() < nodes * 3)
        return kEngineFailed;
    // What a ramp may fall by: no more than the profile's own ramp falls
    // there, and a little for the rounding of the grid.
    constexpr double kTolerance = 0.05;
    // Rounds that take back only the corrections behind a fall, then rounds
    // that take back every correction around it.
    constexpr int kTargetedRounds = 200;
    constexpr int kMaxRounds = kTargetedRounds + 64;
    try {
        const std::vector<float> pristineChannel = lightnessChannel(pristine, nodes, xyzGrid, labEncoding);
        std::vector<double> pristineL(nodes);
        for (size_t i = 0; i < nodes; ++i)
            pristineL[i] = lightnessOf(pristineChannel[i], xyzGrid);
        std::vector<std::vector<double>> runL, allowed;
        for (const GridRamp& ramp : ramps) {
            runL.push_back(rampLightness(pristineChannel, points, xyzGrid, ramp));
            allowed.push_back(falls(runL.back()));
        }
        std::vector<float> channel = lightnessChannel(grid, nodes, xyzGrid, labEncoding);

        // The eight nodes around a step of a ramp.
        auto cellOf = [&](const std::array<double, 3>& t) {
            const size_t first = GridCellAt(points, t).first;
            std::array<size_t, 8> cell{};
            for (size_t n = 0; n < 8; ++n)
                cell[n] = first + (n >> 2) * points * points + ((n >> 1) & 1) * points + (n & 1);
            return cell;
        };
        // Halves the node's correction of lightness (or takes it whole); true
        // when it had one. In a Lab grid a* and b* keep theirs: the order of
        // lightness is all a ramp asks, and a gray's or a primary's hue and
        // chroma corrections on the way stay (an XYZ grid carries lightness in
        // every value).
        auto halve = [&](size_t node, bool whole) {
            bool changed = false;
            for (size_t v = node * 3; v < node * 3 + (xyzGrid ? 3 : 1); ++v) {
                const int change = int(grid[v]) - int(pristine[v]);
                if (change != 0)
                    changed = true;
                grid[v] = uint16_t(int(pristine[v]) + (whole ? 0 : change / 2));
            }
            channel[node] = lightnessValue(&grid[node * 3], xyzGrid, labEncoding);
            return changed;
        };

        for (int round = 0; round < kMaxRounds; ++round) {
            // The worst fall beyond what is allowed, over every ramp.
            size_t which = 0, worst = 0, peak = 0;
            double excess = 0.0;
            std::vector<double> rampL;
            for (size_t r = 0; r < ramps.size(); ++r) {
                std::vector<size_t> peakAt;
                std::vector<double> L = rampLightness(channel, points, xyzGrid, ramps[r]);
                const std::vector<double> fall = falls(L, &peakAt);
                for (size_t k = 0; k < L.size(); ++k)
                    if (fall[k] - allowed[r][k] - kTolerance > excess) {
                        excess = fall[k] - allowed[r][k] - kTolerance;
                        which = r;
                        worst = k;
                        peak = peakAt[k];
                        rampL = L;
                    }
            }
            if (excess <= 0.0)
                return kEngineOk;
            const GridRamp& ramp = ramps[which];

            // First only what makes the fall: around the lighter step, the
            // nodes lifted more than the falling step is; around the falling
            // step, the nodes lowered more than the lighter step is. Else
            // every node the ramp passes from the one step to the other. Each
            // chosen node once, by the state the round began with.
            std::vector<size_t> chosen;
            if (round < kTargetedRounds) {
                const double peakChange = rampL[peak] - runL[which][peak];
                const double fallChange = rampL[worst] - runL[which][worst];
                auto change = [&](size_t node) { return lightnessOf(channel[node], xyzGrid) - pristineL[node]; };
                for (size_t node : cellOf(ramp[peak]))
                    if (change(node) > fallChange)
                        chosen.push_back(node);
                for (size_t node : cellOf(ramp[worst]))
                    if (change(node) < peakChange)
                        chosen.push_back(node);
            }
            std::sort(chosen.begin(), chosen.end());
            chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
            bool changed = false;
            for (size_t node : chosen)
                changed = halve(node, false) || changed;
            if (changed)
                continue;
            chosen.clear();
            for (size_t k = peak; k <= worst; ++k)
                for (size_t node : cellOf(ramp[k]))
                    chosen.push_back(node);
            std::sort(chosen.begin(), chosen.end());
            chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
            for (size_t node : chosen)
                halve(node, round == kMaxRounds - 1);
        }
        return kEngineOk;
    } catch (const std::bad_alloc&) {
        return kEngineOutOfMemory;
    }
}
