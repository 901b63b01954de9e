#include "jobs/Image.h"

#include "jobs/ChannelPreview.h"
#include "jobs/DamagedShot.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// The 8-bit display value of any sample: the high byte of 16-bit data, float
// data clamped to 0..1.
uint8_t displayValue(const RawImage& raw, uint32_t x, uint32_t y, uint16_t c)
{
    switch (raw.type()) {
    case RawImageIF::kUInt8:
        return raw.value8(x, y, c);
    case RawImageIF::kUInt16:
        return raw.highByte16(x, y, c);
    case RawImageIF::kFloat32: {
        const float v = raw.valueFloat(x, y, c);
        return v >= 1.0f ? 255 : v > 0.0f ? uint8_t(v * 255.0f + 0.5f) : 0;
    }
    default:
        return 0;
    }
}

// A sample as a fraction of full scale.
double fractionValue(const RawImage& raw, uint32_t x, uint32_t y, uint16_t c)
{
    switch (raw.type()) {
    case RawImageIF::kUInt8:
        return raw.value8(x, y, c) / 255.0;
    case RawImageIF::kUInt16:
        return raw.value16(x, y, c) / 65535.0;
    case RawImageIF::kFloat32:
        return std::clamp(double(raw.valueFloat(x, y, c)), 0.0, 1.0);
    default:
        return 0.0;
    }
}

// ((v - black) x gain)^power on 0..1; never NaN.
double stretched(double v, int black, double gain, double power)
{
    const double base = (v - black) * gain;
    return base > 0.0 ? std::pow(base, power) : 0.0;
}

} // namespace

Image::Image(const Image& other)
    : _pixmap(other._pixmap),
      _normalizedPixmap(other._normalizedPixmap),
      _stretch(other._stretch),
      _rawImage(other._rawImage),
      _make(other._make),
      _model(other._model),
      _isRaw(other._isRaw),
      _iccData(other._iccData.constData(), other._iccData.size()),
      _isCaptureOne(other._isCaptureOne),
      _transferFunction(other._transferFunction),
      _exifInfo(other._exifInfo),
      _progressStart(other._progressStart),
      _progressEnd(other._progressEnd),
      _rawImageType(other._rawImageType)
{
}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        Image copy(other);
        swap(copy);
    }
    return *this;
}

void Image::swap(Image& other) noexcept
{
    using std::swap;
    _pixmap.swap(other._pixmap);
    _normalizedPixmap.swap(other._normalizedPixmap);
    swap(_stretch, other._stretch);
    _rawImage.swap(other._rawImage);
    _make.swap(other._make);
    _model.swap(other._model);
    swap(_isRaw, other._isRaw);
    _iccData.swap(other._iccData);
    swap(_isCaptureOne, other._isCaptureOne);
    swap(_transferFunction, other._transferFunction);
    swap(_exifInfo, other._exifInfo);
    swap(_progressStart, other._progressStart);
    swap(_progressEnd, other._progressEnd);
    swap(_rawImageType, other._rawImageType);
}

void Image::setIccProfile(const void* bytes, int length)
{
    if (!bytes || length <= 0)
        _iccData.clear();
    else
        _iccData = QByteArray(static_cast<const char*>(bytes), length);
}

void Image::reset()
{
    _pixmap = QPixmap();
    _normalizedPixmap = QPixmap();
    _stretch = ImageStretch();
    _rawImage.release();
    _make.clear();
    _model.clear();
    _isRaw = false;
    _iccData.clear();
    _isCaptureOne = false;
    _transferFunction.clear();
    _exifInfo.clear();
    _rawImageType = kTypeNone;
    _loadProblem.clear();
}

bool Image::buildPixmaps()
{
    const RawImage& raw = _rawImage;
    const uint32_t width = raw.width(), height = raw.height();
    const uint16_t channels = raw.channels();
    QImage display(int(width), int(height), QImage::Format_RGB32);
    display.fill(0xff000000u); // types without a preview stay black
    QImage normalized;

    ImageStretch stretch = _stretch;
    const int stretchChannels = std::min<int>(channels, 3);
    // Per channel, the stretched 8-bit value of every 16-bit sample.
    std::vector<std::array<uint8_t, 65536>> lut;
    if (_isRaw && raw.type() == RawImageIF::kUInt16 && stretchChannels > 0) {
        int minima[3] = {0, 0, 0}, maxima[3] = {0, 0, 0};
        raw.channelMinMax(minima, maxima, stretchChannels);
        for (int c = 0; c < stretchChannels; ++c) {
            stretch.black[c] = minima[c];
            stretch.white[c] = maxima[c];
            // A flat channel keeps the full-scale gain instead of dividing by zero.
            stretch.gain[c] = maxima[c] > minima[c] ? 1.0 / (maxima[c] - minima[c]) : 1.0 / 65535.0;
        }
        stretch.power = 1.0 / 2.2;
        stretch.valid = true;
        normalized = QImage(int(width), int(height), QImage::Format_RGB32);
        normalized.fill(0xff000000u);
        lut.resize(size_t(stretchChannels));
        for (int c = 0; c < stretchChannels; ++c)
            for (int v = 0; v < 65536; ++v)
                lut[size_t(c)][size_t(v)] = uint8_t(std::min(
                    255.0, std::floor(stretched(v, stretch.black[c], stretch.gain[c], stretch.power) * 255.0 + 0.5)));
    }
    const bool withNormalized = !normalized.isNull();

    ChannelPreview cmyk(4);
    cmyk.setColor(0, 0, 255, 255);
    cmyk.setColor(1, 255, 0, 255);
    cmyk.setColor(2, 255, 255, 0);
    cmyk.setColor(3, 40, 40, 40);

    const bool hasPreview = _rawImageType == kTypeRGB || _rawImageType == kTypeGray || _rawImageType == kTypeCMYK;
    if (!hasPreview && width > 0 && height > 0 && channels > 0)
        qDebug() << "wrong _rawImageType!";
    const auto channel = [channels](int c) { return uint16_t(std::min(c, channels - 1)); };

    for (uint32_t y = 0; y < height; ++y) {
        if (hasPreview && channels > 0) {
            auto* out = reinterpret_cast<QRgb*>(display.scanLine(int(y)));
            auto* outN = withNormalized ? reinterpret_cast<QRgb*>(normalized.scanLine(int(y))) : nullptr;
            for (uint32_t x = 0; x < width; ++x) {
                if (_rawImageType == kTypeCMYK) {
                    double v[4];
                    for (int c = 0; c < 4; ++c)
                        v[c] = c < channels ? fractionValue(raw, x, y, uint16_t(c)) : 0.0;
                    uint8_t r, g, b;
                    cmyk.mix(v, r, g, b);
                    out[x] = qRgb(r, g, b);
                    continue;
                }
                // RGB, or gray with channel 0 in all three colours.
                const bool gray = _rawImageType == kTypeGray;
                const uint16_t c0 = 0, c1 = gray ? 0 : channel(1), c2 = gray ? 0 : channel(2);
                out[x] = qRgb(displayValue(raw, x, y, c0), displayValue(raw, x, y, c1), displayValue(raw, x, y, c2));
                if (outN) {
                    const auto n = [&](uint16_t c) {
                        return lut[std::min<size_t>(c, lut.size() - 1)][raw.value16(x, y, c)];
                    };
                    outN[x] = qRgb(n(c0), n(c1), n(c2));
                }
            }
        }
        if (_progressCallback)
            reportProgress(_progressStart + (_progressEnd - _progressStart) * (double(y + 1) / height));
        if (cancelRequested())
            return false;
    }
    _stretch = stretch;
    _pixmap = QPixmap::fromImage(display);
    _normalizedPixmap = withNormalized ? QPixmap::fromImage(normalized) : QPixmap();
    return true;
}

bool Image::normalizeValues(double* values, int count) const
{
    if (!_stretch.valid || !values || count < 0 || count > 3 || count > _rawImage.channels())
        return false;
    for (int c = 0; c < count; ++c)
        values[c] = stretched(values[c] * 65535.0, _stretch.black[c], _stretch.gain[c], _stretch.power);
    return true;
}

bool Image::loadImage(const QString& path)
{
    if (declaresTooManyPixels(path))
        return false;
    if (pictureDataCutShort(path)) {
        _loadProblem = damagedShotProblem();
        return false;
    }
    QImageReader reader(path);
    const QByteArray format = reader.format(); // from the file's first bytes; forgotten when the read fails
    QImage picture = reader.read();
    if (picture.isNull()) {
        qDebug() << "Image::loadImage(): image not loaded!" << reader.errorString();
        // libpng refuses a PNG whose chunks fail their checks or end early.
        if (format == "png" && reader.error() == QImageReader::InvalidDataError)
            _loadProblem = damagedShotProblem();
        return false;
    }
    // A palette picture shows its colours, not its palette indices.
    if (picture.format() == QImage::Format_Indexed8)
        picture = picture.convertToFormat(picture.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    // 16 bits a sample stay 16 bits, as in a TIFF: Qt reads a 16-bit PNG as
    // 16-bit gray, or as 16-bit red, green, blue and alpha (gray with alpha too).
    const bool wide = picture.format() == QImage::Format_Grayscale16 || picture.depth() == 64;
    if (picture.depth() == 64 && picture.format() != QImage::Format_RGBX64
        && picture.format() != QImage::Format_RGBA64)
        picture = picture.convertToFormat(QImage::Format_RGBA64); // colours as they are, not premultiplied
    const int depth = picture.depth();
    const bool gray = depth == 8 || picture.format() == QImage::Format_Grayscale16;
    if (depth != 8 && depth != 32 && !wide) {
        qDebug() << "Image::loadImage(): wrong image depth!";
        return false;
    }
    const uint32_t width = uint32_t(picture.width()), height = uint32_t(picture.height());
    try {
        _rawImage.allocate(width, height, gray ? 1 : 3, wide ? 16 : 8);
    } catch (const std::exception&) {
        qDebug() << "Image::loadImage(): image not loaded!";
        return false;
    }
    _rawImageType = gray ? kTypeGray : kTypeRGB;
    for (uint32_t y = 0; y < height; ++y) {
        const uchar* in = picture.constScanLine(int(y));
        if (wide && gray) {
            const auto* samples = reinterpret_cast<const quint16*>(in);
            std::copy(samples, samples + width, _rawImage.row16Ptr(y));
        } else if (wide) {
            const auto* pixels = reinterpret_cast<const QRgba64*>(in);
            uint16_t* out = _rawImage.row16Ptr(y);
            for (uint32_t x = 0; x < width; ++x) {
                out[3 * x] = pixels[x].red();
                out[3 * x + 1] = pixels[x].green();
                out[3 * x + 2] = pixels[x].blue();
            }
        } else if (gray) {
            std::copy(in, in + width, _rawImage.row8Ptr(y));
        } else {
            uint8_t* out = _rawImage.row8Ptr(y);
            for (uint32_t x = 0; x < width; ++x) {
                const QRgb p = reinterpret_cast<const QRgb*>(in)[x];
                out[3 * x] = uint8_t(qRed(p));
                out[3 * x + 1] = uint8_t(qGreen(p));
                out[3 * x + 2] = uint8_t(qBlue(p));
            }
        }
        if (_progressCallback)
            reportProgress(double(y + 1) * _progressStart / height);
        if (cancelRequested())
            return false;
    }
    return true;
}

bool Image::declaresTooManyPixels(const QString& path)
{
    const QSize declared = QImageReader(path).size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > kMaxPicturePixels) {
        qDebug() << "Image::loadImage(): image too large:" << declared;
        return true;
    }
    return false;
}
