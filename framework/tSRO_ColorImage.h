#pragma once
// The colour framework's image descriptor over its own memory or the caller's,
// and the creators the rest of the program uses to make one.

#include "framework/tSRO_ColorImageIF.h"

class QImage;

class tSRO_ColorImage : public tSRO_ColorImageIF {
public:
    // Allocates (zero-filled) exactly the span of the samples the steps reach;
    // the lowest sample lies at the buffer start. A layout that does not fit
    // (steps whose offsets overflow, more than kMaxOwnBytes, a depth other
    // than 1..16 or 32 bits, no channels) gives an image without samples.
    tSRO_ColorImage(int width, int height, tSRO_Signature colorSpace, int bitsPerSample, int channels,
                    int64_t rowStep, int64_t pixelStep, int64_t sampleStep);
    // Stands over the caller's memory, which must hold every sample the steps
    // reach; a null origin or an unsound layout gives an image without samples.
    tSRO_ColorImage(void* origin, int width, int height, tSRO_Signature colorSpace, int bitsPerSample,
                    int channels, int64_t rowStep, int64_t pixelStep, int64_t sampleStep);
    ~tSRO_ColorImage() override;
    tSRO_ColorImage(const tSRO_ColorImage&) = delete;
    tSRO_ColorImage& operator=(const tSRO_ColorImage&) = delete;

    static constexpr int64_t kMaxOwnBytes = int64_t(1) << 34;

    // False when the constructor refused the layout (the image then has no samples).
    bool isSound() const { return sound_; }

    uint8_t* samplePtr(int row, int pixel, int channel) override;
    const uint8_t* samplePtr(int row, int pixel, int channel) const override;
    uint8_t* rowPtr(int row) override { return samplePtr(row, 0, 0); }
    const uint8_t* rowPtr(int row) const override { return samplePtr(row, 0, 0); }

    int width() const override { return width_; }
    int height() const override { return height_; }
    tSRO_Signature colorSpace() const override { return colorSpace_; }
    int bitsPerSample() const override { return bits_; }
    int bytesPerSample() const override { return (bits_ + 7) / 8; }
    int bitsPerPixel() const override { return channels_ * bits_; }
    int bytesPerPixel() const override { return channels_ * bytesPerSample(); }
    bool is8Bit() const override { return bits_ >= 1 && bits_ <= 8; }
    bool is16Bit() const override { return bits_ >= 9 && bits_ <= 16; }
    int channels() const override { return channels_; }
    int64_t rowStep() const override { return rowStep_; }
    int64_t pixelStep() const override { return pixelStep_; }
    int64_t sampleStep() const override { return sampleStep_; }

    tSRO_ColorProfileIF* profile() const override { return profile_; }
    void setProfile(const tSRO_ColorProfileIF* profile) override;

    void saveAsPhotoshop(const QString& path) const override;

    bool applyCurve(const double* channelFactors, tSRO_BezierLut* lut, tSRO_Spline1* spline,
                    double gamma, double factor) override;
    bool divideByChannel(const tSRO_ColorImageIF* other, double divisor, int channel) override;
    bool greyBalance(double* result, int firstPixel, int endPixel, int firstRow, int endRow) const override;
    bool greyBalanceFraction(double* result, double firstColumn, double endColumn,
                             double firstRow, double endRow) const override;
    bool greyBalanceAll(double* result) const override;
    bool toLabV2Encoding() override;
    bool toLabV4Encoding() override;
    bool copyRows(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                  int firstDestinationRow) override;
    bool copyAll(const tSRO_ColorImageIF* source) override;
    bool copyRowsExtend(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                        int firstDestinationRow) override;
    bool copyAllExtend(const tSRO_ColorImageIF* source) override;
    bool copyRow(const tSRO_ColorImageIF* source, int sourceRow, int destinationRow, bool extend) override;
    bool invertChannels(int firstChannel, int lastChannel) override;

private:
    // Checks the layout; on success lowest and highest are the byte offsets of
    // the lowest and the highest sample from the origin.
    bool measure(int64_t& lowest, int64_t& highest) const;
    void dropSamples();
    bool changeLabEncoding(bool toV4);
    bool copyRowsWith(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                      int firstDestinationRow, bool extend);

    uint8_t* ownBuffer_ = nullptr;
    uint8_t* origin_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    tSRO_Signature colorSpace_ = 0;
    int bits_ = 8;
    int channels_ = 0;
    int64_t rowStep_ = 0;
    int64_t pixelStep_ = 0;
    int64_t sampleStep_ = 0;
    tSRO_ColorProfileIF* profile_ = nullptr;
    bool sound_ = false;
};

// Creators: each returns a new image the caller owns and deletes, or null for
// a layout the image refuses.

// Packed rows of width x (channels + extra) samples over the image's own
// memory; with reversedOrder the channels of a pixel run downwards in memory.
tSRO_ColorImage* tSRO_createImage(int width, int height, tSRO_Signature colorSpace, int bitsPerSample,
                                  int channels, int extraSamples, bool reversedOrder);
// The same layout over the caller's memory.
tSRO_ColorImage* tSRO_createImageOnBuffer(void* memory, int width, int height, tSRO_Signature colorSpace,
                                          int bitsPerSample, int channels, int extraSamples,
                                          bool reversedOrder);
tSRO_ColorImage* tSRO_createImageWithSteps(void* memory, int width, int height, tSRO_Signature colorSpace,
                                           int bitsPerSample, int channels, int64_t rowStep,
                                           int64_t pixelStep, int64_t sampleStep);
// An 8-bit, 3-channel view of the red, green and blue bytes of a 32-bit Qt
// image (RGB32, ARGB32, ARGB32_Premultiplied); null for any other format. The
// view writes into the image's pixels; the image must outlive it.
tSRO_ColorImage* tSRO_createImageFromQImage(QImage& image, tSRO_Signature colorSpace);
