// Sampling of the patch quads: per-channel means and the mean deviation of
// every third pixel of each row inside the mapped quad, on the 16-bit scale
// whatever the image's sample type.
#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/TargetIF.h"
#include "jobs/RawImageIF.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxChannels = PatchGrid::kMaxSampledChannels;
// How many rows ahead of the one summed its span is asked into the cache.
constexpr int64_t kPrefetchRows = 8;

struct QuadStatistics {
    int channels = 0;
    double means[kMaxChannels] = {};
    double spread = 0.0;
};

// Sums the pixels x = first, first + step, ... last (all inside the image) of
// one row, channel by channel, on 0..65535. Integer samples (8-bit ones times
// 257) are summed exactly in 64 bits within the row; the row's sums are exact
// in double too, so the result equals summing pixel by pixel.
template <class Sample>
void sumRow(const Sample* row, int64_t first, int64_t last, int step, uint16_t rowChannels, int channels,
            uint64_t scale, double* sum, double* sumSquares, int64_t& count)
{
    if (!row)
        return;
    uint64_t s[kMaxChannels] = {}, q[kMaxChannels] = {};
    for (int64_t x = first; x <= last; x += step) {
        const Sample* pixel = row + uint64_t(x) * rowChannels;
        for (int c = 0; c < channels; ++c) {
            const uint64_t v = uint64_t(pixel[c]) * scale;
            s[c] += v;
            q[c] += v * v;
        }
        ++count;
    }
    for (int c = 0; c < channels; ++c) {
        sum[c] += double(s[c]);
        sumSquares[c] += double(q[c]);
    }
}

// The same sums for three interleaved channels (RGB shots, nearly every
// chart): the channel loop unrolled into scalar sums with the scale known at
// compile time, less work per sample than the general loop. Integer sums,
// so the result is the same to the bit.
template <class Sample, uint64_t Scale>
void sumRgbRow(const Sample* row, int64_t first, int64_t last, int step, double* sum, double* sumSquares,
               int64_t& count)
{
    if (!row)
        return;
    uint64_t s0 = 0, s1 = 0, s2 = 0, q0 = 0, q1 = 0, q2 = 0;
    const Sample* pixel = row + uint64_t(first) * 3;
    const uint64_t stride = uint64_t(step) * 3;
    const int64_t samples = (last - first) / step + 1;
    for (int64_t i = 0; i < samples; ++i, pixel += stride) {
        const uint64_t v0 = uint64_t(pixel[0]) * Scale;
        const uint64_t v1 = uint64_t(pixel[1]) * Scale;
        const uint64_t v2 = uint64_t(pixel[2]) * Scale;
        s0 += v0;
        s1 += v1;
        s2 += v2;
        q0 += v0 * v0;
        q1 += v1 * v1;
        q2 += v2 * v2;
    }
    count += samples;
    sum[0] += double(s0);
    sum[1] += double(s1);
    sum[2] += double(s2);
    sumSquares[0] += double(q0);
    sumSquares[1] += double(q1);
    sumSquares[2] += double(q2);
}

// Float samples: full scale 1.0 times 65535, kept on 0..65535 (NaN counts as 0).
void sumFloatRow(const float* row, int64_t first, int64_t last, int step, uint16_t rowChannels, int channels,
                 double* sum, double* sumSquares, int64_t& count)
{
    if (!row)
        return;
    for (int64_t x = first; x <= last; x += step) {
        const float* pixel = row + uint64_t(x) * rowChannels;
        for (int c = 0; c < channels; ++c) {
            const double scaled = double(pixel[c]) * 65535.0;
            const double v = scaled > 0.0 ? (scaled < 65535.0 ? scaled : 65535.0) : 0.0;
            sum[c] += v;
            sumSquares[c] += v * v;
        }
        ++count;
    }
}

// A row of the image as bytes; null for an unknown sample type.
const uint8_t* rowBytes(const RawImageIF& image, int type, uint32_t row)
{
    switch (type) {
    case RawImageIF::kUInt8: return image.row8Ptr(row);
    case RawImageIF::kUInt16: return reinterpret_cast<const uint8_t*>(image.row16Ptr(row));
    case RawImageIF::kFloat32: return reinterpret_cast<const uint8_t*>(image.rowFloatPtr(row));
    default: return nullptr;
    }
}

// Asks the cache for the bytes first..last of a row. A quad's rows lie a
// whole image row apart, so the processor's own prefetcher only starts on
// each row after a few misses; asking a few rows ahead overlaps them.
void prefetchBytes(const uint8_t* row, size_t first, size_t last)
{
    if (!row)
        return;
    for (size_t b = first & ~size_t(63); b <= last; b += 64)
        __builtin_prefetch(row + b);
}

// The span of the quad on row y: the leftmost and rightmost crossing of its
// edges, horizontal edges on the row counting with both ends. False when the
// row misses the quad.
bool rowSpan(const QPoint quad[4], int64_t y, int64_t& left, int64_t& right)
{
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = quad[i];
        const QPoint& q = quad[(i + 1) % 4];
        if (p.y() != q.y()) {
            const double t = double(y - p.y()) / (double(q.y()) - p.y());
            if (t >= 0.0 && t <= 1.0) {
                const double x = p.x() + std::floor((double(q.x()) - p.x()) * t + 0.5);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        } else if (p.y() == y) {
            lo = std::min({lo, double(p.x()), double(q.x())});
            hi = std::max({hi, double(p.x()), double(q.x())});
        }
    }
    if (!(lo <= hi))
        return false;
    left = int64_t(lo);
    right = int64_t(hi);
    return true;
}

// Statistics of the quad in the image. Row 0 and column 0 are never sampled,
// nor the quad's bottom row; rows and spans are cut to the image first, so a
// quad far outside it costs nothing.
QuadStatistics sampleQuad(const QPoint quad[4], const RawImageIF& image, int step)
{
    QuadStatistics s;
    s.channels = std::min<int>(image.channels(), kMaxChannels);
    double sum[kMaxChannels] = {};
    double sumSquares[kMaxChannels] = {};
    int64_t count = 0;

    int64_t minY = quad[0].y(), maxY = quad[0].y();
    for (int i = 1; i < 4; ++i) {
        minY = std::min<int64_t>(minY, quad[i].y());
        maxY = std::max<int64_t>(maxY, quad[i].y());
    }
    const int64_t width = image.width();
    const int64_t height = image.height();
    const int64_t firstRow = std::max<int64_t>(minY, 1);
    const int64_t lastRow = std::min<int64_t>(maxY - 1, height - 1);
    const uint16_t rowChannels = image.channels();
    const int type = image.type();
    const bool rgb = rowChannels == 3 && s.channels == 3;
    const size_t pixelBytes = size_t(rowChannels)
        * (type == RawImageIF::kUInt8 ? 1 : type == RawImageIF::kUInt16 ? 2 : 4);

    for (int64_t y = firstRow; s.channels > 0 && y <= lastRow; ++y) {
        int64_t left = 0, right = 0;
        if (!rowSpan(quad, y, left, right))
            continue;
        // Keep the step's phase from the span's left end when cutting it.
        int64_t first = left;
        if (first < 1)
            first += (1 - first + step - 1) / step * step;
        const int64_t last = std::min<int64_t>(right, width - 1);
        if (first > last)
            continue;
        const uint32_t row = uint32_t(y);
        // The rows below have about the same span.
        if (y + kPrefetchRows <= lastRow)
            prefetchBytes(rowBytes(image, type, uint32_t(y + kPrefetchRows)), size_t(first) * pixelBytes,
                          size_t(last + 1) * pixelBytes - 1);
        if (rgb && type == RawImageIF::kUInt16) {
            sumRgbRow<uint16_t, 1>(image.row16Ptr(row), first, last, step, sum, sumSquares, count);
            continue;
        }
        if (rgb && type == RawImageIF::kUInt8) {
            sumRgbRow<uint8_t, 257>(image.row8Ptr(row), first, last, step, sum, sumSquares, count);
            continue;
        }
        switch (type) {
        case RawImageIF::kUInt8:
            sumRow(image.row8Ptr(row), first, last, step, rowChannels, s.channels, 257, sum, sumSquares, count);
            break;
        case RawImageIF::kUInt16:
            sumRow(image.row16Ptr(row), first, last, step, rowChannels, s.channels, 1, sum, sumSquares, count);
            break;
        case RawImageIF::kFloat32:
            sumFloatRow(image.rowFloatPtr(row), first, last, step, rowChannels, s.channels, sum, sumSquares, count);
            break;
        default:
            break;
        }
    }

    // No pixel: means and spread stay 0, never 0 / 0.
    if (count == 0)
        return s;
    double deviations = 0.0;
    for (int c = 0; c < s.channels; ++c) {
        const double mean = sum[c] / double(count);
        // Rounding can leave the variance of an even area a hair below 0.
        const double variance = std::max(0.0, sumSquares[c] / double(count) - mean * mean);
        s.means[c] = mean;
        deviations += std::sqrt(variance);
    }
    s.spread = deviations / s.channels;
    return s;
}

bool hasPixels(const RawImageIF* image)
{
    return image && image->type() != RawImageIF::kNone && image->width() > 0 && image->height() > 0;
}

Patch* patchAtCell(TargetIF* target, unsigned column, unsigned row)
{
    if (!target || column > unsigned(INT32_MAX) || row > unsigned(INT32_MAX))
        return nullptr;
    return target->patchAt(int32_t(column), int32_t(row));
}

} // namespace

void PatchGrid::samplePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* image, bool second)
{
    Patch* patch = patchAtCell(target, column, row);
    if (!patch || !hasPixels(image))
        return;
    const QuadStatistics s = sampleQuad(mappedQuad_, *image, samplingStep_);
    patch->setChannelCount(uint32_t(s.channels));
    for (int c = 0; c < s.channels; ++c) {
        if (second)
            patch->setSecondValue(uint32_t(c), s.means[c]);
        else
            patch->setChartValue(uint32_t(c), s.means[c]);
    }
    if (second)
        patch->setSecondSpread(s.spread);
    else
        patch->setChartSpread(s.spread);
}

void PatchGrid::sampleWhitePatch(unsigned column, unsigned row, TargetIF* target, const RawImageIF* whiteImage)
{
    Patch* patch = patchAtCell(target, column, row);
    if (!patch)
        return;
    const uint32_t patchChannels = patch->channelCount();
    if (!hasPixels(whiteImage)) {
        for (uint32_t c = 0; c < patchChannels; ++c)
            patch->setWhiteValue(c, 0.0);
        patch->setWhiteSpread(0.0);
        return;
    }
    const QuadStatistics s = sampleQuad(mappedQuad_, *whiteImage, samplingStep_);
    for (uint32_t c = 0; c < std::min(uint32_t(s.channels), patchChannels); ++c)
        patch->setWhiteValue(c, s.means[c]);
    patch->setWhiteSpread(s.spread);
}
