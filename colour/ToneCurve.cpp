#include "colour/ToneCurve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kUnreached = -999999.0f;

float bezier(float p0, float p1, float p2, float p3, float t)
{
    const float s = 1.0f - t;
    return s * s * s * p0 + 3.0f * t * s * s * p1 + 3.0f * t * t * s * p2 + t * t * t * p3;
}

// Entries per Bezier step: fine enough that every entry receives samples,
// coarse enough that small tables stay cheap.
float samplingStep(int32_t tableSize)
{
    if (tableSize <= 256)
        return 0.001f;
    if (tableSize <= 4096)
        return 0.0001f;
    return 0.00001f;
}

void fillRamp(ToneCurve* c)
{
    const int32_t last = c->tableSize - 1;
    for (int32_t i = 0; i < c->tableSize; ++i)
        c->tableFloat[i] = last > 0 ? static_cast<float>(i) / static_cast<float>(last) * c->outMax : 0.0f;
}

// The control points in table units: position u on 0..N and value v on the
// output range, with the Bezier controls of the segment from point k to k + 1
// taken from the neighbouring points' slopes.
struct CurveGeometry {
    int n = 0;
    float N = 0.0f;
    float u[kToneCurveMaxPoints];
    float v[kToneCurveMaxPoints];
    float lead = 0.0f; // the table before the first point

    // False for a curve without points or with a range of no width: its table is the neutral ramp.
    bool build(const ToneCurve* c)
    {
        n = std::clamp<int>(c->pointCount, 0, kToneCurveMaxPoints);
        const float W = c->xMax - c->xMin;
        const float R = c->outMax - c->outMin;
        const float Y = c->yMax - c->yMin;
        if (n == 0 || W == 0.0f || Y == 0.0f)
            return false;
        N = static_cast<float>(c->tableSize - 1);
        float m0 = 0.0f;
        for (int k = 0; k < n; ++k) {
            const float m = static_cast<float>(static_cast<double>(c->yHigh - c->yLow) * c->pointY[k] / 100.0 + c->yLow);
            if (k == 0)
                m0 = m;
            u[k] = N * c->pointX[k] / W;
            v[k] = (c->yMin + m) * R / Y + c->outMin;
        }
        lead = std::trunc(c->yMin + m0) * R / Y + c->outMin;
        return true;
    }

    struct Segment {
        float x[4];
        float y[4];
    };

    Segment segment(int k) const
    {
        const int prev = k > 0 ? k - 1 : k;
        const int next2 = k + 2 < n ? k + 2 : k + 1;
        const float du = u[k + 1] - u[k];
        const float x1 = u[k] + 0.25f * du;
        const float x2 = u[k] + 0.75f * du;
        const float d1 = u[k + 1] - u[prev];
        const float y1 = d1 != 0.0f ? v[k] + (x1 - u[k]) * (v[k + 1] - v[prev]) / d1 : v[k];
        const float d2 = u[next2] - u[k];
        const float y2 = d2 != 0.0f ? v[k + 1] - (u[k + 1] - x2) * (v[next2] - v[k]) / d2 : v[k + 1];
        return {{u[k], x1, x2, u[k + 1]}, {v[k], y1, y2, v[k + 1]}};
    }
};

// The curve through the control points: Bezier segments between the points,
// averaged over every table entry they cross.
void fillThroughPoints(ToneCurve* c)
{
    CurveGeometry g;
    if (!g.build(c)) {
        fillRamp(c);
        return;
    }
    const int32_t size = c->tableSize;
    float* table = c->tableFloat;
    std::fill(table, table + size, kUnreached);

    // Before the first point the table holds the first point's value cut to a whole number.
    const float first = std::trunc(g.u[0]);
    if (first >= 0.0f) {
        const int32_t upto = static_cast<int32_t>(std::min(first, g.N));
        for (int32_t i = 0; i <= upto; ++i)
            table[i] = g.lead;
    }

    const float eps = samplingStep(size);
    // The running entry (held within reach of an int; past the end it no longer matters).
    int64_t i = static_cast<int64_t>(std::clamp(first, -1e9f, static_cast<float>(size)));
    for (int k = 0; k + 1 < g.n; ++k) {
        const CurveGeometry::Segment s = g.segment(k);
        float sum = 0.0f;
        int count = 0;
        for (float t = 0.0f; t <= 1.01f; t += eps) {
            const float X = bezier(s.x[0], s.x[1], s.x[2], s.x[3], t);
            const float V = bezier(s.y[0], s.y[1], s.y[2], s.y[3], t);
            if (X > static_cast<float>(i) + 0.5f) {
                const float value = count > 0 ? sum / static_cast<float>(count) : V;
                if (i > 0 && i < size)
                    table[i] = value; // entry 0 keeps the leading value
                ++i;
                sum = value;
                count = 1;
            } else {
                sum += V;
                ++count;
            }
        }
    }

    // From the last point on, its value.
    const float tail = std::trunc(g.u[g.n - 1]);
    for (int32_t e = static_cast<int32_t>(std::clamp(tail, 0.0f, static_cast<float>(size))); e < size; ++e)
        table[e] = g.v[g.n - 1];
}

// A table value as buildToneCurve stores it: within the output range, not-a-number as its low end.
float clampedEntry(const ToneCurve* c, float e)
{
    return std::isnan(e) ? c->outMin : std::clamp(e, c->outMin, c->outMax);
}

// Five identity points, ranges 0..100, no tables.
void setIdentityPoints(ToneCurve* curve)
{
    curve->xMin = 0.0f;
    curve->xMax = 100.0f;
    curve->yMin = 0.0f;
    curve->yMax = 100.0f;
    curve->yLow = 0.0f;
    curve->yHigh = 100.0f;
    curve->outMin = 0.0f;
    curve->table16 = nullptr;
    curve->tableFloat = nullptr;
    curve->pointCount = 5;
    for (int k = 0; k < 5; ++k)
        curve->pointX[k] = curve->pointY[k] = 25.0f * static_cast<float>(k);
}

} // namespace

ToneCurve* initToneCurve(ToneCurve* curve, int16_t mode, float gamma, int32_t tableSize, int32_t outMax,
                         ResultCode* result)
{
    curve->gamma = gamma;
    curve->mode = mode;
    curve->tableSize = tableSize;
    curve->outMax = static_cast<float>(outMax);
    const ResultCode rc = tableSize > 0 ? resetToneCurve(curve) : errCurveSize;
    if (result)
        *result = rc;
    return curve;
}

ToneCurve* initDefaultToneCurve(ToneCurve* curve, int32_t tableSize, ResultCode* result)
{
    return initToneCurve(curve, 0, -1.0f, tableSize, tableSize - 1, result);
}

ToneCurve defaultToneCurveWithoutTables(int32_t tableSize)
{
    ToneCurve curve{};
    curve.gamma = -1.0f;
    curve.mode = 0;
    curve.tableSize = tableSize;
    curve.outMax = static_cast<float>(tableSize - 1);
    setIdentityPoints(&curve);
    return curve;
}

ResultCode resetToneCurve(ToneCurve* curve)
{
    setIdentityPoints(curve);
    if (curve->tableSize <= 0)
        return errCurveSize;
    const size_t size = static_cast<size_t>(curve->tableSize);
    curve->tableFloat = static_cast<float*>(std::malloc(size * sizeof(float)));
    if (!curve->tableFloat)
        return errOutOfMemory;
    curve->table16 = static_cast<uint16_t*>(std::malloc(size * sizeof(uint16_t)));
    if (!curve->table16)
        return errOutOfMemory;
    buildToneCurve(curve);
    return resultSuccess;
}

void buildToneCurve(ToneCurve* curve)
{
    if (curve->tableSize <= 0 || !curve->tableFloat || !curve->table16)
        return;
    if (curve->mode == 1) {
        fillRamp(curve);
    } else {
        if (curve->mode == 0)
            curve->gamma = -1.0f;
        fillThroughPoints(curve);
    }
    const bool powerStep = curve->mode != 0 && curve->outMax > 0.0f;
    for (int32_t i = 0; i < curve->tableSize; ++i) {
        float e = clampedEntry(curve, curve->tableFloat[i]);
        if (powerStep)
            e = static_cast<float>(curve->outMax * std::pow(static_cast<double>(e) / curve->outMax, curve->gamma));
        curve->tableFloat[i] = e;
        // Points that are no numbers leave no number to round.
        curve->table16[i] = std::isnan(e) ? 0 : static_cast<uint16_t>(std::clamp(std::round(e), 0.0f, 65535.0f));
    }
}

void copyToneCurve(const ToneCurve* source, ToneCurve* destination)
{
    destination->gamma = source->gamma;
    destination->mode = source->mode;
    destination->tableSize = source->tableSize;
    destination->pointCount = source->pointCount;
    destination->xMin = source->xMin;
    destination->xMax = source->xMax;
    destination->yMin = source->yMin;
    destination->yMax = source->yMax;
    destination->yLow = source->yLow;
    destination->yHigh = source->yHigh;
    destination->outMin = source->outMin;
    const int points = std::clamp<int>(source->pointCount, 0, kToneCurveMaxPoints);
    std::copy(source->pointX, source->pointX + points, destination->pointX);
    std::copy(source->pointY, source->pointY + points, destination->pointY);
    if (source->tableSize > 0 && source->tableFloat && destination->tableFloat)
        std::copy(source->tableFloat, source->tableFloat + source->tableSize, destination->tableFloat);
    if (source->tableSize > 0 && source->table16 && destination->table16)
        std::copy(source->table16, source->table16 + source->tableSize, destination->table16);
}

void freeToneCurve(ToneCurve* curve)
{
    std::free(curve->table16);
    std::free(curve->tableFloat);
    curve->table16 = nullptr;
    curve->tableFloat = nullptr;
}

float lookupToneCurve(const ToneCurve* curve, float x)
{
    if (curve->tableSize <= 0 || !curve->tableFloat)
        return 0.0f;
    const double whole = std::trunc(static_cast<double>(x));
    const float f = static_cast<float>(x - whole);
    const double last = curve->tableSize - 1;
    const int32_t i0 = static_cast<int32_t>(std::clamp(whole, 0.0, last));
    const int32_t i1 = static_cast<int32_t>(std::clamp(whole + 1.0, 0.0, last));
    return f * curve->tableFloat[i1] + (1.0f - f) * curve->tableFloat[i0];
}

float toneCurveValueAt(const ToneCurve* curve, double entry)
{
    CurveGeometry g;
    if (curve->tableSize <= 0 || curve->mode == 1 || !g.build(curve)) {
        const double last = curve->tableSize - 1;
        return last > 0 ? clampedEntry(curve, static_cast<float>(entry / last * curve->outMax)) : 0.0f;
    }
    if (!(entry >= std::trunc(g.u[0])))
        return clampedEntry(curve, g.lead);
    for (int k = 0; k + 1 < g.n; ++k) {
        if (!(entry <= g.u[k + 1]) || !(entry >= g.u[k]))
            continue;
        // The segment's position grows with t: find the t at the entry by halving.
        const CurveGeometry::Segment s = g.segment(k);
        float lo = 0.0f, hi = 1.0f;
        for (int step = 0; step < 32; ++step) {
            const float mid = 0.5f * (lo + hi);
            if (bezier(s.x[0], s.x[1], s.x[2], s.x[3], mid) < static_cast<float>(entry))
                lo = mid;
            else
                hi = mid;
        }
        return clampedEntry(curve, bezier(s.y[0], s.y[1], s.y[2], s.y[3], 0.5f * (lo + hi)));
    }
    return clampedEntry(curve, g.v[g.n - 1]);
}
