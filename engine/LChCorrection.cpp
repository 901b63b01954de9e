#include "engine/LChCorrection.h"

#include <algorithm>
#include <cmath>

#include "colour/ColourConversions.h"

namespace {

constexpr float kMaxChroma = 181.0f;

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// Weight of a local correction along one axis: 1 at the centre, falling
// linearly to 0 at the box's edge on either side.
float boxWeight(float v, float minimum, float centre, float maximum)
{
    const float span = v < centre ? centre - minimum : maximum - centre;
    if (span == 0.0f) // v sits on the centre of a box without extent on that side
        return 1.0f;
    return v < centre ? (v - minimum) / span : (maximum - v) / span;
}

// The primaries as a closed hue circle: positions 1..n hold records 0..n-1,
// position 0 repeats position n one turn lower and position n + 1 repeats
// position 1 one turn higher.
struct PrimaryCircle {
    float sourceHue[kLChRecordCount + 2];
    float targetHue[kLChRecordCount + 2];
    float chromaRatio[kLChRecordCount + 2];
    float lightnessDiff[kLChRecordCount + 2];
    float targetChroma[kLChRecordCount + 2];

    PrimaryCircle(const LChCorrectionTable& table, int n)
    {
        for (int p = 1; p <= n; ++p) {
            const float* r = table.records[p - 1];
            sourceHue[p] = r[kPrimarySourceHue];
            targetHue[p] = r[kPrimaryTargetHue];
            chromaRatio[p] = r[kPrimaryChromaRatio];
            lightnessDiff[p] = r[kPrimaryLightnessDiff];
            targetChroma[p] = r[kPrimaryTargetChroma];
        }
        copyPosition(0, n, -360.0f);
        copyPosition(n + 1, 1, 360.0f);
    }

    void copyPosition(int to, int from, float hueShift)
    {
        sourceHue[to] = sourceHue[from] + hueShift;
        targetHue[to] = targetHue[from] + hueShift;
        chromaRatio[to] = chromaRatio[from];
        lightnessDiff[to] = lightnessDiff[from];
        targetChroma[to] = targetChroma[from];
    }
};

// True when two primaries bracket the hue (the colour was corrected).
bool applyPrimaryCorrection(const LChCorrectionTable& table, int n, float& L, float& C, float& h)
{
    const PrimaryCircle c(table, n);
    int i = 0;
    while (i <= n && !(c.sourceHue[i] <= h && h < c.sourceHue[i + 1]))
        ++i;
    if (i > n)
        return false;

    // The hue moves by the shift of the primary below, weighted by nearness,
    // then by the shift of the primary above, weighted by the moved hue.
    const float D = c.sourceHue[i + 1] - c.sourceHue[i]; // > 0 by the search
    const float h1 = (D - (h - c.sourceHue[i])) / D * (c.targetHue[i] - c.sourceHue[i]) + h;
    const float h2 = (D - (c.sourceHue[i + 1] - h1)) / D * (c.targetHue[i + 1] - c.sourceHue[i + 1]) + h1;
    h = h2;

    const float E = c.targetHue[i + 1] - c.targetHue[i];
    const float t = h2 - c.targetHue[i];
    if (E == 0.0f) // two primaries with one target hue: nothing to interpolate between
        return true;
    const float ratio = c.chromaRatio[i] + (c.chromaRatio[i + 1] - c.chromaRatio[i]) / E * t;
    const float targetC = c.targetChroma[i] + (c.targetChroma[i + 1] - c.targetChroma[i]) * t / E;
    const float dL = c.lightnessDiff[i] + (c.lightnessDiff[i + 1] - c.lightnessDiff[i]) / E * t;
    if (targetC == 0.0f) // an achromatic target gives no scale for the change
        return true;

    const float power = table.records[i == n ? 0 : i][kPrimaryPower];
    if (power == 1.0f) {
        L = C * dL / targetC + L;
        C = C * ratio;
    } else {
        // A correction with a power grows with a colour's chroma only up to
        // the chroma it was measured at, its lightness change as its chroma
        // change: a colour far more saturated than the chart's primaries
        // (device blue in a phone's profile) would otherwise take a multiple
        // of the change, to black or to white.
        L = std::min(C, targetC) * dL / targetC + L;
        C = C + std::pow(std::min(C / targetC, 1.0f), power) * (C * ratio - C);
    }
    return true;
}

// True when the colour lies inside the correction's box.
bool applyLocalCorrection(const float* r, float& L, float& C, float& h)
{
    const float start = r[kLocalStartHue];
    float end = r[kLocalEndHue];
    if (end < start)
        end += 360.0f;
    const bool inHue = (h >= start && h <= end) || (h >= start - 360.0f && h <= end - 360.0f)
        || (h >= start + 360.0f && h <= end + 360.0f);
    if (!inHue || C < r[kLocalMinC] || C > r[kLocalMaxC] || L < r[kLocalMinL] || L > r[kLocalMaxL])
        return false;
    h += r[kLocalTargetHue] - r[kLocalCentreHue];
    const float t = boxWeight(C, r[kLocalMinC], r[kLocalCentreC], r[kLocalMaxC]);
    const float u = boxWeight(L, r[kLocalMinL], r[kLocalCentreL], r[kLocalMaxL]);
    C += (r[kLocalTargetC] - r[kLocalCentreC]) * t;
    L += (r[kLocalTargetL] - r[kLocalCentreL]) * u;
    return true;
}

// True when a primary pair or a local correction reached the colour.
bool applyCorrections(float lab[3], const LChCorrectionTable& table, bool clipAb)
{
    float L = clampf(lab[0], 0.0f, 100.0f);
    float C = 0.0f, h = 0.0f;
    labToLCh(lab[1], lab[2], C, h);

    bool corrected = false;
    const int n = std::min<int>(table.primaryCount, kLChRecordCount);
    if (n > 0)
        corrected = applyPrimaryCorrection(table, n, L, C, h);

    const int locals = std::min<int>(table.localCount, kLChRecordCount - kLChFirstLocalRecord);
    for (int k = 0; k < locals; ++k)
        corrected = applyLocalCorrection(table.records[kLChFirstLocalRecord + k], L, C, h) || corrected;

    C = clampf(C, 0.0f, kMaxChroma);
    float outA = 0.0f, outB = 0.0f;
    lchToLab(C, h, outA, outB);
    if (clipAb) {
        outA = clampf(outA, -128.0f, 128.0f);
        outB = clampf(outB, -128.0f, 128.0f);
    }
    lab[0] = clampf(L, 0.0f, 100.0f);
    lab[1] = outA;
    lab[2] = outB;
    return corrected;
}

} // namespace

void ApplyLChCorrections(float lab[3], const LChCorrectionTable& table)
{
    applyCorrections(lab, table, true);
}

void ApplyDcpLChCorrections(float lab[3], const LChCorrectionTable& table)
{
    applyCorrections(lab, table, false);
}

bool InterpolateHueCorrection(float lab[3], const LChCorrectionTable& table)
{
    return applyCorrections(lab, table, false);
}
