#include "jobs/SyntheticTargetTiff.h"

#include "colour/CNumbers.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SpectralWeighting.h"
#include "jobs/TiffFiles.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kTagUniqueCameraModel = 50708;
constexpr int kSpectralBands = 31; // 400..700 nm in steps of 10 nm
constexpr int kTextCapacity = 64;

enum class Kind { RGB, CMYK, Lab, Spectral };

struct SetOwner {
    MeasurementSet set;
    SetOwner() { initMeasurementSet(&set); }
    ~SetOwner() { freeMeasurementSet(&set); }
    SetOwner(const SetOwner&) = delete;
    SetOwner& operator=(const SetOwner&) = delete;
};

struct Layout {
    int columns = 0;
    int rows = 0;
    bool rebuilt288 = false;
};

// Columns from the integer square root upwards until one divides the count
// with no more rows than columns; a prime count gets sqrt columns and the
// rows to hold every patch.
Layout automaticLayout(int count)
{
    if (count <= 1)
        return {1, 1};
    const int root = int(std::sqrt(double(count)));
    for (int c = std::max(root, 1); c < count; ++c)
        if (count % c == 0 && count / c <= c)
            return {c, count / c};
    const int c = std::max(root, 1);
    return {c, count / c + (count % c != 0 ? 1 : 0)};
}

Layout chooseLayout(int count, int columns, int rows, const QByteArray& path)
{
    if (count == 864)
        return {36, 24};
    if (count == 288)
        return {24, 16, true};
    Layout l;
    if (columns < 1) {
        l = automaticLayout(count);
    } else {
        l.columns = columns;
        l.rows = rows;
        if (l.columns * (long long)l.rows != count)
            l.rows = count / l.columns;
    }
    char line[256];
    if (readCommentLine(path.constData(), line, sizeof line) == 0) {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        double n = 0;
        if (parseDoublePrefix(p, n) > 0 && n >= 1 && n == std::floor(n)) {
            // The file's own column count, never more columns than patches.
            l.columns = int(std::min<double>(n, count));
            l.rows = (count + l.columns - 1) / l.columns;
        }
    }
    l.rows = std::max(l.rows, 1);
    return l;
}

// Samples listed column by column, `rows` to a column, into row order.
std::vector<int> columnOrder(int count, int rows)
{
    std::vector<int> order(static_cast<size_t>(count));
    long long g = 0;
    for (int i = 0; i < count; ++i) {
        order[size_t(i)] = int(g % count);
        g = g + rows >= count ? g + rows + 1 - count : g + rows;
        if (g < 0 || g >= count)
            g %= count;
    }
    return order;
}

uint16_t scaledDevice(float value, double maximum)
{
    const double v = std::trunc(double(value) * 65535.0 / maximum);
    return uint16_t(std::clamp(v, 0.0, 65535.0));
}

// L* x 655.35 unsigned, a* and b* x 256 signed, as 16-bit CIELab stores them.
// A value that is no number (XYZ far beyond its white: infinity less
// infinity) is drawn as 0.
void encodeLab(const float lab[3], uint16_t* out)
{
    auto scaled = [&](int k, double factor) {
        const double v = std::trunc(double(lab[k]) * factor);
        return std::isnan(v) ? 0.0 : v;
    };
    out[0] = uint16_t(std::clamp(scaled(0, 655.35), 0.0, 65535.0));
    for (int k = 1; k < 3; ++k)
        out[k] = uint16_t(int16_t(std::clamp(scaled(k, 256.0), -32768.0, 32767.0)));
}

double readMaximum(const QByteArray& path)
{
    char value[64];
    double maximum = 255.0;
    double v = 0;
    if (readKeyValue(path.constData(), "DataRange=", value, sizeof value) == 0 && parseDoublePrefix(value, v) > 0)
        maximum = v;
    if (readKeyValue(path.constData(), "MaxValue=", value, sizeof value) == 0 && parseDoublePrefix(value, v) > 0)
        maximum = std::max(v, 255.0);
    // A maximum of zero (or less) would divide by zero.
    return maximum > 0.0 && std::isfinite(maximum) ? maximum : 255.0;
}

QByteArray readText(const QByteArray& path, const char* key)
{
    char value[kTextCapacity];
    if (readKeyValue(path.constData(), key, value, sizeof value) != 0)
        return QByteArray();
    return QByteArray(value);
}

} // namespace

bool writeSyntheticTargetTiff(const QString& dataPath, const QString& tiffPath, int columns, int rows,
                              int patchSize, int onePatchSize, int border, int borderValue)
{
    const QByteArray data = shortPathName(dataPath);
    SetOwner owner;
    MeasurementSet& set = owner.set;
    if (readMeasurementFile(data.constData(), &set) != 0 || set.sampleCount < 1 || !set.samples)
        return false;
    const int count = set.sampleCount;
    const int patch = count == 1 && onePatchSize >= 1 ? onePatchSize : patchSize;
    if (patch < 1 || border < 0)
        return false;

    const double maximum = readMaximum(data);
    const QByteArray make = readText(data, "CameraMake=");
    const QByteArray model = readText(data, "CameraModel=");
    const QByteArray unique = readText(data, "UniqueCameraModel=");

    // Kind of data.
    uint32_t space = set.hasSpectra ? sigLab : set.measurementSpace;
    if (space == sigNone && (set.deviceSpace == sigXYZ || set.deviceSpace == sigLab))
        space = set.deviceSpace;
    Kind kind = Kind::RGB;
    if (space == sigNone)
        kind = set.deviceSpace == sigCMYK ? Kind::CMYK : Kind::RGB;
    else if (space == sigXYZ)
        kind = Kind::Lab;
    else if (space == sigLab)
        kind = set.hasSpectra ? Kind::Spectral : Kind::Lab;

    const Layout layout = chooseLayout(count, columns, rows, data);
    if (layout.rebuilt288)
        kind = Kind::Lab;
    // XYZ is drawn relative to the first sample, which needs a brightness
    // in every component to be a white.
    const bool relativeToFirst = kind == Kind::Lab && space == sigXYZ && !layout.rebuilt288;
    const float* first = set.samples[0].XYZ;
    if (relativeToFirst && !(first[0] > 0.0f && first[1] > 0.0f && first[2] > 0.0f)) {
        std::fprintf(stderr, "Error, the first XYZ sample (%g %g %g) cannot be the white\n", first[0], first[1], first[2]);
        return false;
    }
    const long long width = 2LL * border + (long long)patch * layout.columns;
    const long long height = 2LL * border + (long long)patch * layout.rows;
    if (width > kMaxSyntheticSide || height > kMaxSyntheticSide || width * height > kMaxSyntheticPixels) {
        std::fprintf(stderr, "Error, synthetic chart of %lld x %lld pixels refused\n", width, height);
        return false;
    }

    // The samples in row order.
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    if (!layout.rebuilt288 && layout.rows >= 1 && fileContains(data.constData(), "TOP_LEFT")
        && fileContains(data.constData(), "BY_COLUMNS"))
        order = columnOrder(count, layout.rows);

    const int samples = kind == Kind::Spectral ? kSpectralBands : kind == Kind::CMYK ? 4 : 3;
    // The sample values of each source patch.
    std::vector<uint16_t> values(size_t(count) * samples);
    float white[3] = {set.samples[0].XYZ[0], set.samples[0].XYZ[1], set.samples[0].XYZ[2]};
    for (int i = 0; i < count; ++i) {
        const MeasurementSample& s = set.samples[i];
        uint16_t* out = values.data() + size_t(i) * samples;
        switch (kind) {
        case Kind::RGB:
        case Kind::CMYK:
            for (int k = 0; k < samples; ++k)
                out[k] = scaledDevice(s.device[k], maximum);
            break;
        case Kind::Lab:
            if (relativeToFirst) {
                // Relative to the first sample's XYZ as white.
                float lab[3];
                xyzToLabWithWhite(s.XYZ, lab, white);
                encodeLab(lab, out);
            } else {
                encodeLab(s.Lab, out);
            }
            break;
        case Kind::Spectral: {
            SpectralData spectrum = s.spectrum;
            regridSpectralData(spectrum, 400, 700, 10);
            for (int k = 0; k < samples; ++k)
                out[k] = uint16_t(std::clamp(double(spectrum.values[k]) * 655.35, 0.0, 65535.0));
            break;
        }
        }
    }

    // Which source patch each cell shows (-1: neutral L* 50).
    const int cells = layout.columns * layout.rows;
    std::vector<int> cellSample(static_cast<size_t>(cells));
    for (int c = 0; c < cells; ++c) {
        if (layout.rebuilt288) {
            const int r = c / 24, col = c % 24;
            if (r >= 1 && r <= 12 && col >= 1 && col <= 22)
                cellSample[size_t(c)] = (r - 1) * 22 + (col - 1);
            else if (r >= 14)
                cellSample[size_t(c)] = 264 + col;
            else
                cellSample[size_t(c)] = -1;
        } else {
            // Cells past the last patch repeat it.
            cellSample[size_t(c)] = order[size_t(std::min(c, count - 1))];
        }
    }
    uint16_t neutral[3];
    const float neutralLab[3] = {50.0f, 0.0f, 0.0f};
    encodeLab(neutralLab, neutral);
    std::vector<uint16_t> borderPixel(size_t(samples), uint16_t(std::clamp(borderValue, 0, 255) * 257));
    if (kind == Kind::Lab) {
        const float borderLab[3] = {float(std::clamp(borderValue, 0, 100)), 0.0f, 0.0f};
        encodeLab(borderLab, borderPixel.data());
    }

    const QByteArray target = shortPathName(tiffPath);
    TiffHandle tif(openTiffForWriting(tiffPath));
    if (!tif) {
        std::fprintf(stderr, "Error, cannot create %s\n", target.constData());
        return false;
    }
    const uint16_t photometric = kind == Kind::CMYK ? PHOTOMETRIC_SEPARATED
                                 : kind == Kind::Lab ? PHOTOMETRIC_CIELAB
                                                     : PHOTOMETRIC_RGB;
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, 1);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, photometric);
    if (!unique.isEmpty())
        TIFFSetField(tif.get(), kTagUniqueCameraModel, unique.constData());
    TIFFSetField(tif.get(), TIFFTAG_MAKE, make.constData());
    TIFFSetField(tif.get(), TIFFTAG_MODEL, model.constData());

    std::vector<uint16_t> line(size_t(width) * samples);
    bool ok = true;
    uint32_t y = 0;
    const auto writeLine = [&]() {
        ok = ok && TIFFWriteScanline(tif.get(), line.data(), y++, 0) == 1;
    };
    const auto fillBorder = [&](size_t from, size_t to) {
        for (size_t x = from; x < to; ++x)
            std::copy(borderPixel.begin(), borderPixel.end(), line.begin() + long(x * samples));
    };
    fillBorder(0, size_t(width));
    for (int i = 0; i < border && ok; ++i)
        writeLine();
    for (int r = 0; r < layout.rows && ok; ++r) {
        fillBorder(0, size_t(border));
        fillBorder(size_t(width - border), size_t(width));
        for (int c = 0; c < layout.columns; ++c) {
            const int sample = cellSample[size_t(r * layout.columns + c)];
            const uint16_t* pixel = sample < 0 ? neutral : values.data() + size_t(sample) * samples;
            for (int p = 0; p < patch; ++p)
                std::copy(pixel, pixel + samples, line.begin() + long((size_t(border) + size_t(c) * patch + p) * samples));
        }
        for (int i = 0; i < patch && ok; ++i)
            writeLine();
    }
    fillBorder(0, size_t(width));
    for (int i = 0; i < border && ok; ++i)
        writeLine();
    ok = ok && TIFFFlush(tif.get()) == 1;
    tif.reset();
    if (!ok) {
        std::fprintf(stderr, "Error, cannot write %s\n", target.constData());
        QFile::remove(tiffPath);
    }
    return ok;
}
