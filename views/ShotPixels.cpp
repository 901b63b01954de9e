#include "views/ShotPixels.h"

#include "framework/tSRO_ColorImage.h"
#include "jobs/RawImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// Half up, then into 0..last.
int64_t nearestIndex(double v, int64_t last)
{
    const double r = std::floor(v + 0.5);
    if (!(r > 0))
        return 0;
    return r >= double(last) ? last : int64_t(r);
}

double clampedUnit(float v)
{
    return v > 0.0f ? (v < 1.0f ? double(v) : 1.0) : 0.0;
}

} // namespace

std::unique_ptr<RawImage> resampleForDisplay(const RawImage& source, const QTransform& transform, double scale,
                                             const QSize& size)
{
    if (size.isEmpty() || !source.isAllocated() || source.width() == 0 || source.height() == 0 || !(scale > 0))
        return nullptr;
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    if (!invertible)
        return nullptr;

    std::unique_ptr<RawImage> out;
    try {
        out.reset(RawImage::create(uint32_t(size.width()), uint32_t(size.height()), source.channels(),
                                   source.bitsPerSample()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::invalid_argument&) {
        return nullptr;
    }

    const int width = size.width();
    const int height = size.height();
    const int64_t lastX = int64_t(source.width()) - 1;
    const int64_t lastY = int64_t(source.height()) - 1;
    const size_t pixelBytes = size_t(source.channels()) * size_t(source.bytesPerSample());
    // Pixel centres are mapped, so that a turned shot keeps every row and
    // column of the source and lies over the turned pixmap it is shown as.
    const double m11 = inverse.m11(), m12 = inverse.m12(), m21 = inverse.m21(), m22 = inverse.m22();
    const double dx = inverse.dx() - 0.5, dy = inverse.dy() - 0.5;

    std::vector<double> u(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        u[size_t(i)] = (i + 0.5) / scale;

    // Turns by whole quarters map each destination axis onto one source
    // axis, so the source column and row come from two small tables; the sum
    // is the same as the full mapping, since the other term is exactly 0.
    const bool upright = m12 == 0 && m21 == 0;
    const bool quarter = m11 == 0 && m22 == 0;
    std::vector<int64_t> byColumn(static_cast<size_t>(width));
    if (upright || quarter) {
        for (int i = 0; i < width; ++i)
            byColumn[size_t(i)] = upright ? nearestIndex(m11 * u[size_t(i)] + dx, lastX)
                                          : nearestIndex(m12 * u[size_t(i)] + dy, lastY);
    }

    for (int n = 0; n < height; ++n) {
        const double v = (n + 0.5) / scale;
        uint8_t* to = out->rowData(uint32_t(n));
        const int64_t byRow = upright ? nearestIndex(m22 * v + dy, lastY)
                                      : quarter ? nearestIndex(m21 * v + dx, lastX) : 0;
        for (int i = 0; i < width; ++i, to += pixelBytes) {
            int64_t sx, sy;
            if (upright) {
                sx = byColumn[size_t(i)];
                sy = byRow;
            } else if (quarter) {
                sx = byRow;
                sy = byColumn[size_t(i)];
            } else {
                sx = nearestIndex(m11 * u[size_t(i)] + m21 * v + dx, lastX);
                sy = nearestIndex(m12 * u[size_t(i)] + m22 * v + dy, lastY);
            }
            std::memcpy(to, source.rowData(uint32_t(sy)) + size_t(sx) * pixelBytes, pixelBytes);
        }
    }
    return out;
}

std::unique_ptr<tSRO_ColorImageIF> wrapShotPixels(RawImage& image, tSRO_Signature colorSpace, int channels)
{
    if (!image.isAllocated() || channels <= 0 || channels > image.channels() || image.width() == 0 ||
        image.height() == 0 || image.width() > uint32_t(INT32_MAX) || image.height() > uint32_t(INT32_MAX))
        return nullptr;
    const int width = int(image.width());
    const int height = int(image.height());
    std::unique_ptr<tSRO_ColorImage> wrapped;
    if (image.type() == RawImageIF::kFloat32) {
        wrapped.reset(tSRO_createImage(width, height, colorSpace, 16, channels, 0, false));
        if (!wrapped || !wrapped->isSound())
            return nullptr;
        const uint16_t rowChannels = image.channels();
        for (int y = 0; y < height; ++y) {
            const float* from = image.rowFloatPtr(uint32_t(y));
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    const uint16_t v =
                        uint16_t(std::floor(clampedUnit(from[size_t(x) * rowChannels + size_t(c)]) * 65535.0 + 0.5));
                    std::memcpy(wrapped->samplePtr(y, x, c), &v, sizeof v);
                }
            }
        }
    } else {
        const int64_t sampleBytes = image.bytesPerSample();
        const int64_t pixelStep = sampleBytes * image.channels();
        wrapped.reset(tSRO_createImageWithSteps(image.rowData(0), width, height, colorSpace, image.bitsPerSample(),
                                                channels, int64_t(image.rowBytes()), pixelStep, sampleBytes));
        if (!wrapped || !wrapped->isSound())
            return nullptr;
    }
    return wrapped;
}

QVector<double> averageShotPixels(const RawImage& image, int x, int y, int radius)
{
    QVector<double> values;
    const int type = image.type();
    if (type != RawImageIF::kUInt8 && type != RawImageIF::kUInt16 && type != RawImageIF::kFloat32)
        return values;
    if (image.width() == 0 || image.height() == 0)
        return values;
    radius = std::max(radius, 0);
    const int64_t lastX = int64_t(image.width()) - 1;
    const int64_t lastY = int64_t(image.height()) - 1;
    const int channels = image.channels();
    values.fill(0.0, channels);
    for (int64_t j = int64_t(y) - radius; j <= int64_t(y) + radius; ++j) {
        const uint32_t row = uint32_t(std::clamp<int64_t>(j, 0, lastY));
        for (int64_t i = int64_t(x) - radius; i <= int64_t(x) + radius; ++i) {
            const uint32_t column = uint32_t(std::clamp<int64_t>(i, 0, lastX));
            for (int c = 0; c < channels; ++c) {
                if (type == RawImageIF::kUInt8)
                    values[c] += image.value8(column, row, uint16_t(c)) / 255.0;
                else if (type == RawImageIF::kUInt16)
                    values[c] += image.value16(column, row, uint16_t(c)) / 65535.0;
                else
                    values[c] += clampedUnit(image.valueFloat(column, row, uint16_t(c)));
            }
        }
    }
    const double count = double(2 * int64_t(radius) + 1) * double(2 * int64_t(radius) + 1);
    for (double& v : values)
        v /= count;
    return values;
}
