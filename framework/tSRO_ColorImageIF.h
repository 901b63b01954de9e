#pragma once
// A pixel buffer of the colour framework: geometry, colour space, sample width
// and three signed byte steps that place every sample in memory, so that one
// descriptor stands over the framework's own memory, over memory of the caller
// or over a reversed or padded sample order.
//
// Sample (row r, pixel p, channel c) lies at
//     origin + r x rowStep + p x pixelStep + c x sampleStep.
// Bits per sample 1..8 keep one byte a sample ("8-bit storage"), 9..16 one
// 16-bit word in the machine's byte order ("16-bit storage"), 32 one float.
// The largest sample value is 2^bits - 1.

#include "framework/IccSignature.h"

#include <QString>

#include <cstdint>

class tSRO_BezierLut;
class tSRO_ColorProfileIF;
class tSRO_Spline1;

class tSRO_ColorImageIF {
public:
    virtual ~tSRO_ColorImageIF() = default;

    // No bounds check: the caller keeps row, pixel and channel inside the image.
    virtual uint8_t* samplePtr(int row, int pixel, int channel) = 0;
    virtual const uint8_t* samplePtr(int row, int pixel, int channel) const = 0;
    virtual uint8_t* rowPtr(int row) = 0;
    virtual const uint8_t* rowPtr(int row) const = 0;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual tSRO_Signature colorSpace() const = 0;
    virtual int bitsPerSample() const = 0;
    virtual int bytesPerSample() const = 0;
    virtual int bitsPerPixel() const = 0;
    virtual int bytesPerPixel() const = 0;
    virtual bool is8Bit() const = 0;
    virtual bool is16Bit() const = 0;
    virtual int channels() const = 0;
    virtual int64_t rowStep() const = 0;
    virtual int64_t pixelStep() const = 0;
    virtual int64_t sampleStep() const = 0;

    // The attached clone (kept by the image) or null.
    virtual tSRO_ColorProfileIF* profile() const = 0;
    // Attaches a clone of the profile (none for null), dropping the one before.
    virtual void setProfile(const tSRO_ColorProfileIF* profile) = 0;

    // Writes the image as a flat, uncompressed Photoshop file; a file that
    // cannot be written is left as it was.
    virtual void saveAsPhotoshop(const QString& path) const = 0;

    // Per sample on 0..1: optional per-channel factors (limited to 1), then the
    // table, else the spline, else the gamma 1/gamma, then the overall factor
    // (limited to 1). 8-bit and 16-bit storage only.
    virtual bool applyCurve(const double* channelFactors, tSRO_BezierLut* lut, tSRO_Spline1* spline,
                            double gamma, double factor) = 0;
    // Flat-field division by one channel of another image of the same geometry.
    virtual bool divideByChannel(const tSRO_ColorImageIF* other, double divisor, int channel) = 0;

    // Factors that bring the mean of the three channels over a rectangle
    // (end pixel and end row exclusive) to grey; 'RGB ' images only.
    virtual bool greyBalance(double* result, int firstPixel, int endPixel, int firstRow, int endRow) const = 0;
    virtual bool greyBalanceFraction(double* result, double firstColumn, double endColumn,
                                     double firstRow, double endRow) const = 0;
    virtual bool greyBalanceAll(double* result) const = 0;

    // Switch L between the two 16-bit Lab scales and a, b between offset and signed encodings.
    virtual bool toLabV2Encoding() = 0;
    virtual bool toLabV4Encoding() = 0;

    // Row copies between depths and channel counts; with extend, missing
    // destination channels repeat the last source channel, without it they get 0.
    virtual bool copyRows(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                          int firstDestinationRow) = 0;
    virtual bool copyAll(const tSRO_ColorImageIF* source) = 0;
    virtual bool copyRowsExtend(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                                int firstDestinationRow) = 0;
    virtual bool copyAllExtend(const tSRO_ColorImageIF* source) = 0;
    virtual bool copyRow(const tSRO_ColorImageIF* source, int sourceRow, int destinationRow, bool extend) = 0;

    // Complements the channels first..last (-1: the image's last channel).
    virtual bool invertChannels(int firstChannel, int lastChannel) = 0;
};
