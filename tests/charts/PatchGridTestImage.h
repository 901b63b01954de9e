#pragma once
// A small pixel buffer behind RawImageIF for the patch-grid tests and the
// sampling benchmark: interleaved samples of one type, (x + y * width) *
// channels + c, held in a std::vector. Only what sampling and the fixtures
// use does real work; the gain and min/max helpers answer false.

#include "jobs/RawImageIF.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

class PatchGridTestImage : public RawImageIF {
public:
    PatchGridTestImage() = default;
    PatchGridTestImage(uint32_t width, uint32_t height, uint16_t channels, int bits)
    {
        PatchGridTestImage::allocate(width, height, channels, bits);
    }

    void allocate(uint32_t width, uint32_t height, uint16_t channels, int bits, const char* = nullptr,
                  const char* = nullptr, const char* = nullptr, uint32_t = 0, uint32_t = 0) override
    {
        release();
        if (bits != 8 && bits != 16 && bits != 32)
            throw std::invalid_argument("bits");
        width_ = width;
        height_ = height;
        channels_ = channels;
        bits_ = bits;
        const size_t n = size_t(width) * height * channels;
        if (bits == 8)
            p8_.assign(n, 0);
        else if (bits == 16)
            p16_.assign(n, 0);
        else
            pf_.assign(n, 0.0f);
    }
    bool release() override
    {
        p8_.clear();
        p16_.clear();
        pf_.clear();
        width_ = height_ = channels_ = 0;
        bits_ = 0;
        return true;
    }

    void setPixels(const uint8_t* p) override { std::memcpy(p8_.data(), p, p8_.size()); }
    void setPixels(const uint16_t* p) override { std::memcpy(p16_.data(), p, p16_.size() * 2); }
    void setPixels(const float* p) override { std::memcpy(pf_.data(), p, pf_.size() * 4); }

    uint8_t* pixel8Ptr(uint32_t x, uint32_t y) override { return at<uint8_t>(x, y); }
    const uint8_t* pixel8Ptr(uint32_t x, uint32_t y) const override { return at<uint8_t>(x, y); }
    uint8_t value8(uint32_t x, uint32_t y, uint16_t c) const override { return at<uint8_t>(x, y)[c]; }
    uint8_t value8At(uint64_t i) const override { return base<uint8_t>()[i]; }

    uint16_t* pixel16Ptr(uint32_t x, uint32_t y) override { return at<uint16_t>(x, y); }
    const uint16_t* pixel16Ptr(uint32_t x, uint32_t y) const override { return at<uint16_t>(x, y); }
    uint16_t value16(uint32_t x, uint32_t y, uint16_t c) const override { return at<uint16_t>(x, y)[c]; }
    uint16_t value16At(uint64_t i) const override { return base<uint16_t>()[i]; }

    float* pixelFloatPtr(uint32_t x, uint32_t y) override { return at<float>(x, y); }
    const float* pixelFloatPtr(uint32_t x, uint32_t y) const override { return at<float>(x, y); }
    float valueFloat(uint32_t x, uint32_t y, uint16_t c) const override { return at<float>(x, y)[c]; }
    float valueFloatAt(uint64_t i) const override { return base<float>()[i]; }

    uint8_t* row8Ptr(uint32_t y) override { return at<uint8_t>(0, y); }
    const uint8_t* row8Ptr(uint32_t y) const override { return at<uint8_t>(0, y); }
    uint16_t* row16Ptr(uint32_t y) override { return at<uint16_t>(0, y); }
    const uint16_t* row16Ptr(uint32_t y) const override { return at<uint16_t>(0, y); }
    float* rowFloatPtr(uint32_t y) override { return at<float>(0, y); }
    const float* rowFloatPtr(uint32_t y) const override { return at<float>(0, y); }

    uint8_t highByte16(uint32_t x, uint32_t y, uint16_t c) const override { return uint8_t(value16(x, y, c) >> 8); }

    void setFloat(uint32_t x, uint32_t y, uint16_t c, float v) override { at<float>(x, y)[c] = v; }
    void set16(uint32_t x, uint32_t y, uint16_t c, uint16_t v) override { at<uint16_t>(x, y)[c] = v; }
    void set8(uint32_t x, uint32_t y, uint16_t c, uint8_t v) override { at<uint8_t>(x, y)[c] = v; }

    void infoText(char* buffer, int size) const override
    {
        std::snprintf(buffer, size_t(size), "image width=%u, height=%u, channels=%u, bits=%d\n", width_, height_,
                      unsigned(channels_), bits_);
    }

    int type() const override
    {
        if (p8_.empty() && p16_.empty() && pf_.empty())
            return kNone;
        return bits_ == 8 ? kUInt8 : bits_ == 16 ? kUInt16 : kFloat32;
    }
    uint32_t fullWidth() const override { return width_; }
    uint32_t fullHeight() const override { return height_; }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    uint16_t channels() const override { return channels_; }
    int bitsPerSample() const override { return bits_; }
    int bytesPerSample() const override { return bits_ / 8; }
    uint64_t rowBytes() const override { return uint64_t(width_) * channels_ * uint64_t(bits_ / 8); }
    const char* text1() const override { return ""; }
    const char* text2() const override { return ""; }
    const char* text3() const override { return ""; }

    bool autoGain(bool) override { return false; }
    bool applyGains(const double*, int) override { return false; }
    bool channelMinMax(int*, int*, int) const override { return false; }

    // Stores one value on the 16-bit scale in the image's own sample type:
    // 8-bit images take v / 257 (v a multiple of 257), floats v / 65535.
    void setScaled(uint32_t x, uint32_t y, uint16_t c, uint16_t v)
    {
        if (bits_ == 8)
            set8(x, y, c, uint8_t(v / 257));
        else if (bits_ == 16)
            set16(x, y, c, v);
        else
            setFloat(x, y, c, float(v / 65535.0));
    }

private:
    template <class T>
    T* base()
    {
        return const_cast<T*>(static_cast<const PatchGridTestImage*>(this)->base<T>());
    }
    template <class T>
    const T* base() const
    {
        if constexpr (std::is_same_v<T, uint8_t>)
            return p8_.data();
        else if constexpr (std::is_same_v<T, uint16_t>)
            return p16_.data();
        else
            return pf_.data();
    }
    template <class T>
    T* at(uint32_t x, uint32_t y)
    {
        return base<T>() + (uint64_t(x) + uint64_t(y) * width_) * channels_;
    }
    template <class T>
    const T* at(uint32_t x, uint32_t y) const
    {
        return base<T>() + (uint64_t(x) + uint64_t(y) * width_) * channels_;
    }

    // Only the vector of the image's sample type is filled.
    std::vector<uint8_t> p8_;
    std::vector<uint16_t> p16_;
    std::vector<float> pf_;
    uint32_t width_ = 0, height_ = 0;
    uint16_t channels_ = 0;
    int bits_ = 0;
};
