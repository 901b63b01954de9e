#pragma once
// The pixel buffer of a shot as the views, the patch sampling and the job see
// it: interleaved samples of one type (8-bit, 16-bit unsigned or 32-bit
// float), sample index = (x + y * width) * channels + c. RawImage (in this
// folder) is the only implementation. Header-only, so the patch grid of the
// charts library can read pixels without linking the jobs library.
//
// Accessors do no range checks: coordinates and channels are the caller's to
// keep inside the buffer, and each typed accessor is used only on a buffer of
// its own sample type (type() says which).

#include <cstdint>

class RawImageIF {
public:
    enum SampleType { kNone = 0, kUInt8 = 1, kUInt16 = 2, kFloat32 = 3 };

    virtual ~RawImageIF() = default;

    // Releases the old buffer and allocates width x height x channels samples
    // of `bits` (8, 16 or 32); any other bit count throws std::invalid_argument
    // and leaves the buffer released. A full size of 0 means the buffer size.
    virtual void allocate(uint32_t width, uint32_t height, uint16_t channels, int bits,
                          const char* text1 = nullptr, const char* text2 = nullptr,
                          const char* text3 = nullptr, uint32_t fullWidth = 0,
                          uint32_t fullHeight = 0) = 0;
    virtual bool release() = 0;

    // Copies rowBytes() x height() bytes from the caller's buffer.
    virtual void setPixels(const uint8_t* pixels) = 0;
    virtual void setPixels(const uint16_t* pixels) = 0;
    virtual void setPixels(const float* pixels) = 0;

    virtual uint8_t* pixel8Ptr(uint32_t x, uint32_t y) = 0;
    virtual const uint8_t* pixel8Ptr(uint32_t x, uint32_t y) const = 0;
    virtual uint8_t value8(uint32_t x, uint32_t y, uint16_t channel) const = 0;
    virtual uint8_t value8At(uint64_t sampleIndex) const = 0;

    virtual uint16_t* pixel16Ptr(uint32_t x, uint32_t y) = 0;
    virtual const uint16_t* pixel16Ptr(uint32_t x, uint32_t y) const = 0;
    virtual uint16_t value16(uint32_t x, uint32_t y, uint16_t channel) const = 0;
    virtual uint16_t value16At(uint64_t sampleIndex) const = 0;

    virtual float* pixelFloatPtr(uint32_t x, uint32_t y) = 0;
    virtual const float* pixelFloatPtr(uint32_t x, uint32_t y) const = 0;
    virtual float valueFloat(uint32_t x, uint32_t y, uint16_t channel) const = 0;
    virtual float valueFloatAt(uint64_t sampleIndex) const = 0;

    virtual uint8_t* row8Ptr(uint32_t y) = 0;
    virtual const uint8_t* row8Ptr(uint32_t y) const = 0;
    virtual uint16_t* row16Ptr(uint32_t y) = 0;
    virtual const uint16_t* row16Ptr(uint32_t y) const = 0;
    virtual float* rowFloatPtr(uint32_t y) = 0;
    virtual const float* rowFloatPtr(uint32_t y) const = 0;

    // High byte of a 16-bit sample: the 8-bit display value of 16-bit data.
    virtual uint8_t highByte16(uint32_t x, uint32_t y, uint16_t channel) const = 0;

    virtual void setFloat(uint32_t x, uint32_t y, uint16_t channel, float value) = 0;
    virtual void set16(uint32_t x, uint32_t y, uint16_t channel, uint16_t value) = 0;
    virtual void set8(uint32_t x, uint32_t y, uint16_t channel, uint8_t value) = 0;

    // "image width=%d, height=%d, channels=%d, bits=%d\n"; buffer of `size` bytes.
    virtual void infoText(char* buffer, int size) const = 0;

    virtual int type() const = 0;
    virtual uint32_t fullWidth() const = 0;
    virtual uint32_t fullHeight() const = 0;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual uint16_t channels() const = 0;
    virtual int bitsPerSample() const = 0;
    virtual int bytesPerSample() const = 0;
    virtual uint64_t rowBytes() const = 0;
    virtual const char* text1() const = 0;
    virtual const char* text2() const = 0;
    virtual const char* text3() const = 0;

    virtual bool autoGain(bool perChannel) = 0;
    virtual bool applyGains(const double* gains, int n) = 0;
    virtual bool channelMinMax(int* minima, int* maxima, int n) const = 0;
};
