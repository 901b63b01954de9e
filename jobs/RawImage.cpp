#include "jobs/RawImage.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

void copyText(char (&field)[RawImage::kTextSize], const char* text)
{
    field[0] = '\0';
    if (text)
        std::snprintf(field, sizeof field, "%s", text);
}

int sampleTypeForBits(int bits)
{
    switch (bits) {
    case 8:
        return RawImageIF::kUInt8;
    case 16:
        return RawImageIF::kUInt16;
    case 32:
        return RawImageIF::kFloat32;
    default:
        return RawImageIF::kNone;
    }
}

// Integer results of a gain: rounded half up and kept inside the sample's range.
template <typename T>
T scaledSample(T value, double gain)
{
    const double v = double(value) * gain + 0.5;
    if (!(v >= 0.0))
        return 0;
    const double top = double(std::numeric_limits<T>::max());
    return v >= top ? T(top) : T(v);
}

} // namespace

RawImage::RawImage(const RawImage& other)
{
    if (other.isAllocated()) {
        allocate(other.width_, other.height_, other.channels_, other.bitsPerSample(), other.text1_, other.text2_,
                 other.text3_, other.fullWidth_, other.fullHeight_);
        copyPixelsFrom(other.bytes());
    }
}

RawImage::RawImage(RawImage&& other) noexcept
{
    swap(other);
}

RawImage& RawImage::operator=(RawImage other) noexcept
{
    swap(other);
    return *this;
}

void RawImage::swap(RawImage& other) noexcept
{
    using std::swap;
    swap(pixels_, other.pixels_);
    swap(type_, other.type_);
    swap(fullWidth_, other.fullWidth_);
    swap(fullHeight_, other.fullHeight_);
    swap(width_, other.width_);
    swap(height_, other.height_);
    swap(channels_, other.channels_);
    swap(text1_, other.text1_);
    swap(text2_, other.text2_);
    swap(text3_, other.text3_);
}

RawImage* RawImage::create(uint32_t width, uint32_t height, uint16_t channels, int bits, const char* text1,
                           const char* text2, const char* text3, uint32_t fullWidth, uint32_t fullHeight)
{
    auto image = std::make_unique<RawImage>();
    image->allocate(width, height, channels, bits, text1, text2, text3, fullWidth, fullHeight);
    return image.release();
}

RawImage* RawImage::clone(const RawImageIF* image)
{
    const auto* raw = dynamic_cast<const RawImage*>(image);
    return raw ? new RawImage(*raw) : nullptr;
}

void RawImage::allocate(uint32_t width, uint32_t height, uint16_t channels, int bits, const char* text1,
                        const char* text2, const char* text3, uint32_t fullWidth, uint32_t fullHeight)
{
    release();
    const int type = sampleTypeForBits(bits);
    if (type == kNone)
        throw std::invalid_argument("RawImage::allocate: bits per sample must be 8, 16 or 32");
    // width x height x channels x bytes, refused before it can wrap around.
    const uint64_t bytesPerSample = uint64_t(bits / 8);
    const uint64_t samplesPerRow = uint64_t(width) * channels;
    const uint64_t limit = uint64_t(std::numeric_limits<std::ptrdiff_t>::max());
    if (height != 0 && samplesPerRow * bytesPerSample > limit / height)
        throw std::bad_alloc();
    const uint64_t size = samplesPerRow * bytesPerSample * height;
    pixels_.reset(new uint8_t[size_t(size)]()); // throws std::bad_alloc, nothing held then
    type_ = type;
    width_ = width;
    height_ = height;
    channels_ = channels;
    fullWidth_ = fullWidth ? fullWidth : width;
    fullHeight_ = fullHeight ? fullHeight : height;
    copyText(text1_, text1);
    copyText(text2_, text2);
    copyText(text3_, text3);
}

bool RawImage::release()
{
    const bool hadBuffer = pixels_ != nullptr;
    pixels_.reset();
    type_ = kNone;
    fullWidth_ = fullHeight_ = width_ = height_ = 0;
    channels_ = 0;
    return hadBuffer;
}

void RawImage::copyPixelsFrom(const void* source)
{
    if (pixels_ && source && byteCount() > 0)
        std::memcpy(pixels_.get(), source, size_t(byteCount()));
}

void RawImage::setPixels(const uint8_t* pixels) { copyPixelsFrom(pixels); }
void RawImage::setPixels(const uint16_t* pixels) { copyPixelsFrom(pixels); }
void RawImage::setPixels(const float* pixels) { copyPixelsFrom(pixels); }

uint8_t* RawImage::pixel8Ptr(uint32_t x, uint32_t y)
{
    Q_ASSERT(type_ == kUInt8 && x < width_ && y < height_);
    return bytes() + sampleIndex(x, y, 0);
}
const uint8_t* RawImage::pixel8Ptr(uint32_t x, uint32_t y) const
{
    Q_ASSERT(type_ == kUInt8 && x < width_ && y < height_);
    return bytes() + sampleIndex(x, y, 0);
}
uint8_t RawImage::value8(uint32_t x, uint32_t y, uint16_t channel) const
{
    Q_ASSERT(type_ == kUInt8 && x < width_ && y < height_ && channel < channels_);
    return bytes()[sampleIndex(x, y, channel)];
}
uint8_t RawImage::value8At(uint64_t sampleIndex) const
{
    Q_ASSERT(type_ == kUInt8 && sampleIndex < byteCount());
    return bytes()[sampleIndex];
}

uint16_t* RawImage::pixel16Ptr(uint32_t x, uint32_t y)
{
    Q_ASSERT(type_ == kUInt16 && x < width_ && y < height_);
    return words() + sampleIndex(x, y, 0);
}
const uint16_t* RawImage::pixel16Ptr(uint32_t x, uint32_t y) const
{
    Q_ASSERT(type_ == kUInt16 && x < width_ && y < height_);
    return words() + sampleIndex(x, y, 0);
}
uint16_t RawImage::value16(uint32_t x, uint32_t y, uint16_t channel) const
{
    Q_ASSERT(type_ == kUInt16 && x < width_ && y < height_ && channel < channels_);
    return words()[sampleIndex(x, y, channel)];
}
uint16_t RawImage::value16At(uint64_t sampleIndex) const
{
    Q_ASSERT(type_ == kUInt16 && sampleIndex * 2 < byteCount());
    return words()[sampleIndex];
}

float* RawImage::pixelFloatPtr(uint32_t x, uint32_t y)
{
    Q_ASSERT(type_ == kFloat32 && x < width_ && y < height_);
    return floats() + sampleIndex(x, y, 0);
}
const float* RawImage::pixelFloatPtr(uint32_t x, uint32_t y) const
{
    Q_ASSERT(type_ == kFloat32 && x < width_ && y < height_);
    return floats() + sampleIndex(x, y, 0);
}
float RawImage::valueFloat(uint32_t x, uint32_t y, uint16_t channel) const
{
    Q_ASSERT(type_ == kFloat32 && x < width_ && y < height_ && channel < channels_);
    return floats()[sampleIndex(x, y, channel)];
}
float RawImage::valueFloatAt(uint64_t sampleIndex) const
{
    Q_ASSERT(type_ == kFloat32 && sampleIndex * 4 < byteCount());
    return floats()[sampleIndex];
}

uint8_t* RawImage::row8Ptr(uint32_t y) { return pixel8Ptr(0, y); }
const uint8_t* RawImage::row8Ptr(uint32_t y) const { return pixel8Ptr(0, y); }
uint16_t* RawImage::row16Ptr(uint32_t y) { return pixel16Ptr(0, y); }
const uint16_t* RawImage::row16Ptr(uint32_t y) const { return pixel16Ptr(0, y); }
float* RawImage::rowFloatPtr(uint32_t y) { return pixelFloatPtr(0, y); }
const float* RawImage::rowFloatPtr(uint32_t y) const { return pixelFloatPtr(0, y); }

uint8_t RawImage::highByte16(uint32_t x, uint32_t y, uint16_t channel) const
{
    return uint8_t(value16(x, y, channel) >> 8);
}

void RawImage::setFloat(uint32_t x, uint32_t y, uint16_t channel, float value)
{
    Q_ASSERT(type_ == kFloat32 && x < width_ && y < height_ && channel < channels_);
    floats()[sampleIndex(x, y, channel)] = value;
}
void RawImage::set16(uint32_t x, uint32_t y, uint16_t channel, uint16_t value)
{
    Q_ASSERT(type_ == kUInt16 && x < width_ && y < height_ && channel < channels_);
    words()[sampleIndex(x, y, channel)] = value;
}
void RawImage::set8(uint32_t x, uint32_t y, uint16_t channel, uint8_t value)
{
    Q_ASSERT(type_ == kUInt8 && x < width_ && y < height_ && channel < channels_);
    bytes()[sampleIndex(x, y, channel)] = value;
}

void RawImage::infoText(char* buffer, int size) const
{
    if (buffer && size > 0)
        std::snprintf(buffer, size_t(size), "image width=%d, height=%d, channels=%d, bits=%d\n", int(width_),
                      int(height_), int(channels_), bitsPerSample());
}

int RawImage::bitsPerSample() const
{
    return type_ == kUInt16 ? 16 : type_ == kFloat32 ? 32 : 8;
}

int RawImage::bytesPerSample() const
{
    return bitsPerSample() / 8;
}

uint64_t RawImage::rowBytes() const
{
    return uint64_t(channels_) * width_ * uint64_t(bytesPerSample());
}

bool RawImage::channelMinMax(int* minima, int* maxima, int n) const
{
    if (n < 0 || n > channels_)
        return false;
    std::vector<int> lo(channels_, 65535), hi(channels_, 0);
    const uint64_t pixels = uint64_t(width_) * height_;
    if (type_ == kUInt8 || type_ == kUInt16) {
        for (uint64_t p = 0; p < pixels; ++p) {
            for (uint16_t c = 0; c < channels_; ++c) {
                const uint64_t i = p * channels_ + c;
                const int v = type_ == kUInt8 ? bytes()[i] : words()[i];
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        }
    }
    for (int c = 0; c < n; ++c) {
        if (minima)
            minima[c] = lo[size_t(c)];
        if (maxima)
            maxima[c] = hi[size_t(c)];
    }
    return true;
}

bool RawImage::applyGains(const double* gains, int n)
{
    if (!isAllocated() || !gains || n < 0 || n > channels_)
        return false;
    const uint64_t pixels = uint64_t(width_) * height_;
    for (uint64_t p = 0; p < pixels; ++p) {
        for (int c = 0; c < n; ++c) {
            const uint64_t i = p * channels_ + uint64_t(c);
            if (type_ == kUInt8)
                bytes()[i] = scaledSample(bytes()[i], gains[c]);
            else if (type_ == kUInt16)
                words()[i] = scaledSample(words()[i], gains[c]);
            else
                floats()[i] = float(double(floats()[i]) * gains[c]);
        }
    }
    return true;
}

bool RawImage::autoGain(bool perChannel)
{
    if (!isAllocated() || channels_ == 0)
        return false;
    std::vector<int> maxima(channels_);
    channelMinMax(nullptr, maxima.data(), channels_);
    const double fullScale = type_ == kUInt8 ? 255.0 : type_ == kUInt16 ? 65535.0 : 1.0;
    const int smallest = *std::min_element(maxima.begin(), maxima.end());
    std::vector<double> gains(channels_);
    for (uint16_t c = 0; c < channels_; ++c) {
        const int m = perChannel ? maxima[c] : smallest;
        // A channel that is black throughout (or a float buffer, never
        // measured) keeps its values.
        gains[c] = m > 0 ? fullScale / m : 1.0;
    }
    return applyGains(gains.data(), channels_);
}
