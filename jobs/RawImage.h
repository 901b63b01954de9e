#pragma once
// The one implementation of RawImageIF: an owned, zero-filled, interleaved
// buffer of 8-bit, 16-bit or float samples. Copies are deep.

#include "jobs/RawImageIF.h"

#include <memory>

class RawImage final : public RawImageIF {
public:
    static constexpr int kTextSize = 64; // 63 characters and the terminator

    RawImage() = default;
    RawImage(const RawImage& other);
    RawImage(RawImage&& other) noexcept;
    RawImage& operator=(RawImage other) noexcept; // copy and swap
    ~RawImage() override = default;
    void swap(RawImage& other) noexcept;

    // A new buffer as by allocate(); the caller owns it. Throws as allocate() does.
    static RawImage* create(uint32_t width, uint32_t height, uint16_t channels, int bits,
                            const char* text1 = nullptr, const char* text2 = nullptr,
                            const char* text3 = nullptr, uint32_t fullWidth = 0, uint32_t fullHeight = 0);
    // A deep copy when `image` is a RawImage, else null; the caller owns it.
    static RawImage* clone(const RawImageIF* image);

    // Throws std::invalid_argument for a bit count other than 8, 16 or 32 and
    // std::bad_alloc when the buffer cannot be had (its size overflowing
    // included); either way the buffer is left released.
    void allocate(uint32_t width, uint32_t height, uint16_t channels, int bits, const char* text1 = nullptr,
                  const char* text2 = nullptr, const char* text3 = nullptr, uint32_t fullWidth = 0,
                  uint32_t fullHeight = 0) override;
    bool release() override;

    void setPixels(const uint8_t* pixels) override;
    void setPixels(const uint16_t* pixels) override;
    void setPixels(const float* pixels) override;

    uint8_t* pixel8Ptr(uint32_t x, uint32_t y) override;
    const uint8_t* pixel8Ptr(uint32_t x, uint32_t y) const override;
    uint8_t value8(uint32_t x, uint32_t y, uint16_t channel) const override;
    uint8_t value8At(uint64_t sampleIndex) const override;

    uint16_t* pixel16Ptr(uint32_t x, uint32_t y) override;
    const uint16_t* pixel16Ptr(uint32_t x, uint32_t y) const override;
    uint16_t value16(uint32_t x, uint32_t y, uint16_t channel) const override;
    uint16_t value16At(uint64_t sampleIndex) const override;

    float* pixelFloatPtr(uint32_t x, uint32_t y) override;
    const float* pixelFloatPtr(uint32_t x, uint32_t y) const override;
    float valueFloat(uint32_t x, uint32_t y, uint16_t channel) const override;
    float valueFloatAt(uint64_t sampleIndex) const override;

    uint8_t* row8Ptr(uint32_t y) override;
    const uint8_t* row8Ptr(uint32_t y) const override;
    uint16_t* row16Ptr(uint32_t y) override;
    const uint16_t* row16Ptr(uint32_t y) const override;
    float* rowFloatPtr(uint32_t y) override;
    const float* rowFloatPtr(uint32_t y) const override;

    uint8_t highByte16(uint32_t x, uint32_t y, uint16_t channel) const override;

    void setFloat(uint32_t x, uint32_t y, uint16_t channel, float value) override;
    void set16(uint32_t x, uint32_t y, uint16_t channel, uint16_t value) override;
    void set8(uint32_t x, uint32_t y, uint16_t channel, uint8_t value) override;

    void infoText(char* buffer, int size) const override;

    int type() const override { return type_; }
    uint32_t fullWidth() const override { return fullWidth_; }
    uint32_t fullHeight() const override { return fullHeight_; }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    uint16_t channels() const override { return channels_; }
    int bitsPerSample() const override;
    int bytesPerSample() const override;
    uint64_t rowBytes() const override;
    const char* text1() const override { return text1_; }
    const char* text2() const override { return text2_; }
    const char* text3() const override { return text3_; }

    // Gains and extremes are taken over 8- and 16-bit samples; float buffers
    // are scaled by applyGains but never measured (min 65535, max 0).
    bool autoGain(bool perChannel) override;
    // Integer results are rounded (v * g + 0.5, truncated) and kept inside
    // the sample's range rather than wrapping.
    bool applyGains(const double* gains, int n) override;
    bool channelMinMax(int* minima, int* maxima, int n) const override;

    // Row y as bytes, whatever the sample type (for loaders copying whole rows).
    uint8_t* rowData(uint32_t y) { return bytes() + rowBytes() * y; }
    const uint8_t* rowData(uint32_t y) const { return bytes() + rowBytes() * y; }
    // Bytes of the whole buffer (rowBytes() x height()).
    uint64_t byteCount() const { return rowBytes() * height_; }
    bool isAllocated() const { return type_ != kNone; }

private:
    uint64_t sampleIndex(uint32_t x, uint32_t y, uint16_t channel) const
    {
        return (uint64_t(x) + uint64_t(y) * width_) * channels_ + channel;
    }
    uint8_t* bytes() { return pixels_.get(); }
    const uint8_t* bytes() const { return pixels_.get(); }
    uint16_t* words() { return reinterpret_cast<uint16_t*>(pixels_.get()); }
    const uint16_t* words() const { return reinterpret_cast<const uint16_t*>(pixels_.get()); }
    float* floats() { return reinterpret_cast<float*>(pixels_.get()); }
    const float* floats() const { return reinterpret_cast<const float*>(pixels_.get()); }
    void copyPixelsFrom(const void* source);

    std::unique_ptr<uint8_t[]> pixels_;
    int type_ = kNone;
    uint32_t fullWidth_ = 0;
    uint32_t fullHeight_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint16_t channels_ = 0;
    char text1_[kTextSize] = {};
    char text2_[kTextSize] = {};
    char text3_[kTextSize] = {};
};
