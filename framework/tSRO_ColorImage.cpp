// Sample addressing over signed steps and the per-sample operations of the
// framework's images. Every operation checks geometry, channels and depths
// before it changes a sample, and walks rows from 0, pixels from 0 and the
// channels of a pixel from 0.

#include "framework/tSRO_ColorImage.h"

#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_Spline1.h"

#include <QDebug>
#include <QImage>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Addresses samples through an origin pointer and signed byte steps for row, pixel and channel, so
// packed, padded, bottom-up and channel-reversed layouts share the same loops. The constructors
// first measure the byte span those steps reach; a refused layout ends with width and height 0,
// which leaves the loops nothing to visit. Integer arithmetic is done in doubles and stored back
// through roundLimited. The creators at the end derive the steps for common layouts and return
// null instead of a refused image.
enum class Storage { Byte, Word, Float, Unsupported };

// The depth picks the container, not the value range: 10-bit samples occupy a 16-bit word but
// count to 1023. Depths of 0, 17 to 31 and above 32 are unsupported, and measure refuses an image
// that has one.
Storage storageOf(int bits)
{
    if (bits >= 1 && bits <= 8)
        return Storage::Byte;
    if (bits >= 9 && bits <= 16)
        return Storage::Word;
    if (bits == 32)
        return Storage::Float;
    return Storage::Unsupported;
}

bool isIntegerStorage(int bits)
{
    const Storage s = storageOf(bits);
    return s == Storage::Byte || s == Storage::Word;
}

// Needs an integer depth (1 to 16), because a shift by 32 is undefined; callers test
// isIntegerStorage first. 8 bits give 255, 10 bits give 1023.
double maxSample(int bits)
{
    return double((uint32_t(1) << bits) - 1);
}

// Samples may sit at any address (caller memory, padded layouts): read and
// write them bytewise.
uint32_t readInteger(const uint8_t* p, bool word)
{
    if (!word)
        return *p;
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Keeps just the low 8 or 16 bits of v, so callers limit or mask the value beforehand; otherwise
// 256 would be stored in a byte as 0.
void writeInteger(uint8_t* p, bool word, uint32_t v)
{
    if (!word) {
        *p = uint8_t(v);
        return;
    }
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, sizeof w);
}

float readFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void writeFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, sizeof v);
}

// Halves round upward; the value is limited to 0..maximum first (not-a-number gives 0).
uint32_t roundLimited(double v, double maximum)
{
    // The negated comparison also catches not-a-number, for which every ordered comparison is
    // false; converting it to an integer would be undefined.
    if (!(v > 0.0))
        return 0;
    if (v >= maximum)
        return uint32_t(maximum);
    return uint32_t(std::floor(v + 0.5));
}

bool addOverflows(int64_t a, int64_t b, int64_t* sum)
{
    return __builtin_add_overflow(a, b, sum);
}

// The smaller and larger of 0 and count x step, for count >= 0.
bool extent(int64_t count, int64_t step, int64_t& low, int64_t& high)
{
    // Index 0 contributes offset 0 and the last index contributes count x step, so one end of the
    // range is 0 whatever the sign of the step. Count 2 with step -4 gives low -8 and high 0.
    int64_t v;
    if (__builtin_mul_overflow(count, step, &v))
        return false;
    low = std::min<int64_t>(0, v);
    high = std::max<int64_t>(0, v);
    return true;
}

// A rounded pixel or row bound from a fraction, kept where an int holds it.
int boundFromFraction(double size, double fraction)
{
    const double v = std::floor(size * fraction + 0.5);
    // Values below the image become -1 and values past its end become size + 1, because converting
    // a double outside int's range is undefined. greyBalance then cuts both to the real edges.
    if (!(v > -1.0))
        return std::isnan(v) ? 0 : -1;
    return v < size + 1.0 ? int(v) : int(size) + 1;
}

void putBigEndian(QByteArray& out, uint32_t v, int bytes)
{
    // Most significant byte first: 0x0103 in two bytes appends 01, then 03.
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

tSRO_ColorImage::tSRO_ColorImage(int width, int height, tSRO_Signature colorSpace, int bitsPerSample,
                                 int channels, int64_t rowStep, int64_t pixelStep, int64_t sampleStep)
    : width_(width), height_(height), colorSpace_(colorSpace), bits_(bitsPerSample), channels_(channels),
      rowStep_(rowStep), pixelStep_(pixelStep), sampleStep_(sampleStep)
{
    int64_t lowest = 0, highest = 0;
    if (!measure(lowest, highest)) {
        dropSamples();
        return;
    }
    // An image of zero width or height is sound although it has no buffer, so the creators return
    // it rather than null.
    sound_ = true;
    if (width_ < 1 || height_ < 1)
        return;
    // highest is where the last sample starts, so that sample's own bytes are added. Two 8-bit
    // pixels with pixel step 3 and sample step -1 span offsets -2 to 3, which makes 6 bytes.
    const int64_t bytes = highest - lowest + bytesPerSample();
    if (bytes > kMaxOwnBytes) {
        dropSamples();
        return;
    }
    // The non-throwing form turns a failed allocation into a refused layout, which the creators
    // report as null.
    ownBuffer_ = new (std::nothrow) uint8_t[size_t(bytes)]();
    if (!ownBuffer_) {
        dropSamples();
        return;
    }
    // lowest is 0 or negative, so the origin moves up into the buffer far enough for negative
    // steps to stay inside it. With lowest -2, channel 0 of the first pixel sits at byte 2 and
    // channel 2 at byte 0.
    origin_ = ownBuffer_ - lowest;
}

tSRO_ColorImage::tSRO_ColorImage(void* origin, int width, int height, tSRO_Signature colorSpace,
                                 int bitsPerSample, int channels, int64_t rowStep, int64_t pixelStep,
                                 int64_t sampleStep)
    : origin_(static_cast<uint8_t*>(origin)), width_(width), height_(height), colorSpace_(colorSpace),
      bits_(bitsPerSample), channels_(channels), rowStep_(rowStep), pixelStep_(pixelStep),
      sampleStep_(sampleStep)
{
    int64_t lowest = 0, highest = 0;
    // A null origin is accepted only when the image has no pixels to address.
    if (!measure(lowest, highest) || (!origin_ && width_ > 0 && height_ > 0)) {
        dropSamples();
        return;
    }
    sound_ = true;
}

tSRO_ColorImage::~tSRO_ColorImage()
{
    // ownBuffer_ is null for an image over the caller's memory, so that memory is left to the
    // caller.
    delete[] ownBuffer_;
    delete profile_;
}

// Adds up the lowest and highest offsets of the three axes separately, with overflow checks on
// every product and sum. Once it succeeds, samplePtr can compute the offset of an in-range index
// without overflow.
bool tSRO_ColorImage::measure(int64_t& lowest, int64_t& highest) const
{
    if (width_ < 0 || height_ < 0 || channels_ < 1 || storageOf(bits_) == Storage::Unsupported)
        return false;
    // An image without pixels reaches no memory, so its steps are accepted unchecked.
    lowest = highest = 0;
    if (width_ < 1 || height_ < 1)
        return true;
    int64_t lo[3], hi[3];
    if (!extent(channels_ - 1, sampleStep_, lo[0], hi[0]) || !extent(width_ - 1, pixelStep_, lo[1], hi[1]) ||
        !extent(height_ - 1, rowStep_, lo[2], hi[2]))
        return false;
    int64_t low = 0, high = 0;
    for (int i = 0; i < 3; ++i) {
        if (addOverflows(low, lo[i], &low) || addOverflows(high, hi[i], &high))
            return false;
    }
    // The span itself (and its last sample) must stay representable.
    int64_t span;
    // low and high can each fit in 64 bits while their distance does not, and the first
    // constructor computes exactly this sum as its allocation size.
    if (__builtin_sub_overflow(high, low, &span) || addOverflows(span, bytesPerSample(), &span))
        return false;
    lowest = low;
    highest = high;
    return true;
}

// Leaves a consistent empty image: zero width and height keep loops away from the null origin.
// Caller memory is merely forgotten, since just ownBuffer_ is deleted.
void tSRO_ColorImage::dropSamples()
{
    delete[] ownBuffer_;
    ownBuffer_ = nullptr;
    origin_ = nullptr;
    width_ = 0;
    height_ = 0;
    sound_ = false;
}

uint8_t* tSRO_ColorImage::samplePtr(int row, int pixel, int channel)
{
    // The indexes are widened before multiplying so that large images do not overflow int. There
    // is no range check; callers keep row, pixel and channel inside the image.
    return origin_ + (int64_t(row) * rowStep_ + int64_t(pixel) * pixelStep_ + int64_t(channel) * sampleStep_);
}

const uint8_t* tSRO_ColorImage::samplePtr(int row, int pixel, int channel) const
{
    return origin_ + (int64_t(row) * rowStep_ + int64_t(pixel) * pixelStep_ + int64_t(channel) * sampleStep_);
}

void tSRO_ColorImage::setProfile(const tSRO_ColorProfileIF* profile)
{
    delete profile_;
    // Null leaves the image without a profile. Otherwise the image owns what tSRO_cloneProfile
    // returns, and deletes it on the next call or in the destructor.
    profile_ = profile ? tSRO_cloneProfile(profile) : nullptr;
}

// Each sample becomes a fraction of its depth's maximum, then passes the channel factor, one curve
// and the common factor, in that order. channelFactors, when given, must hold one entry for every
// channel.
bool tSRO_ColorImage::applyCurve(const double* channelFactors, tSRO_BezierLut* lut, tSRO_Spline1* spline,
                                 double gamma, double factor)
{
    if (!isIntegerStorage(bits_))
        return false;
    const bool word = is16Bit();
    const double maximum = maxSample(bits_);
    // A gamma of 0 or less, or one of exactly 1, means no gamma step.
    const bool useGamma = gamma > 0.0 && 1.0 / gamma != 1.0;
    // A factor of 0 means no factor; it does not blacken the image.
    const bool useFactor = factor != 0.0 && factor != 1.0;
    for (int r = 0; r < height_; ++r) {
        for (int p = 0; p < width_; ++p) {
            for (int c = 0; c < channels_; ++c) {
                uint8_t* s = samplePtr(r, p, c);
                double v = readInteger(s, word) / maximum;
                if (channelFactors)
                    v = std::min(v * channelFactors[c], 1.0);
                // Only one curve applies: the table wins over the spline, and the spline over
                // gamma. With gamma 2, an 8-bit 64 is 0.251, becomes 0.501 and is stored as 128.
                if (lut)
                    v = lut->getValue(v);
                else if (spline)
                    v = spline->getValue(v, 1.0);
                else if (useGamma)
                    v = std::pow(v, 1.0 / gamma);
                if (useFactor)
                    v = std::min(v * factor, 1.0);
                // A curve that leaves 0..1 is held at the ends rather than wrapped.
                writeInteger(s, word, roundLimited(v * maximum, maximum));
            }
        }
    }
    return true;
}

bool tSRO_ColorImage::divideByChannel(const tSRO_ColorImageIF* other, double divisor, int channel)
{
    if (!other || !(divisor > 0.0) || channel < 0 || channel >= other->channels() ||
        other->width() != width_ || other->height() != height_ || other->channels() != channels_)
        return false;
    if (!isIntegerStorage(bits_) || !isIntegerStorage(other->bitsPerSample()))
        return false;
    const bool word = is16Bit();
    const bool otherWord = other->is16Bit();
    const double maximum = maxSample(bits_);
    const double otherMaximum = maxSample(other->bitsPerSample());
    for (int r = 0; r < height_; ++r) {
        for (int p = 0; p < width_; ++p) {
            // Read once, before the pixel's channels are written, so the divisor stays the same
            // for the whole pixel even if other is this image.
            const double m = readInteger(other->samplePtr(r, p, channel), otherWord) / otherMaximum / divisor;
            // A zero divisor sample leaves the pixel as it is instead of dividing by zero.
            if (!(m > 0.0))
                continue;
            for (int c = 0; c < channels_; ++c) {
                uint8_t* s = samplePtr(r, p, c);
                // With divisor 1 and 8-bit images, a sample of 100 over a divisor sample of 128
                // gives 100 / 0.502, stored as 199. Quotients above the maximum stay at the
                // maximum.
                writeInteger(s, word, roundLimited(std::min(readInteger(s, word) / m, maximum), maximum));
            }
        }
    }
    return true;
}

// Computes the factor that brings each channel's sum to the mean of the three sums. The end bounds
// are exclusive and the region is cut to the image. On failure result is not written.
bool tSRO_ColorImage::greyBalance(double* result, int firstPixel, int endPixel, int firstRow, int endRow) const
{
    // Three channels are read from every pixel, so fewer than three cannot be balanced.
    if (!result || colorSpace_ != iccSignature("RGB ") || channels_ < 3 || !isIntegerStorage(bits_))
        return false;
    const bool word = is16Bit();
    // The scale cancels out in mean / sum, so the factors do not depend on it, even for depths
    // such as 10 bits.
    const double scale = word ? 65535.0 : 255.0;
    firstPixel = std::max(firstPixel, 0);
    firstRow = std::max(firstRow, 0);
    endPixel = std::min(endPixel, width_);
    endRow = std::min(endRow, height_);
    double sums[3] = {0.0, 0.0, 0.0};
    for (int r = firstRow; r < endRow; ++r) {
        for (int p = firstPixel; p < endPixel; ++p) {
            for (int c = 0; c < 3; ++c)
                sums[c] += readInteger(samplePtr(r, p, c), word) / scale;
        }
    }
    // Rejects an empty region as well as a channel that is zero throughout, either of which would
    // lead to a division by zero.
    if (!(sums[0] > 0.0 && sums[1] > 0.0 && sums[2] > 0.0))
        return false;
    const double mean = (sums[0] + sums[1] + sums[2]) / 3.0;
    // Sums of 2, 4 and 6 have mean 4 and give the factors 2, 1 and 0.667.
    for (int c = 0; c < 3; ++c)
        result[c] = mean / sums[c];
    return true;
}

bool tSRO_ColorImage::greyBalanceFraction(double* result, double firstColumn, double endColumn,
                                          double firstRow, double endRow) const
{
    // Start and end are rounded by the same rule, so adjoining regions neither overlap nor leave a
    // gap. On a width of 10, fractions 0.25 to 0.75 become bounds 3 and 8, which covers pixels 3
    // to 7.
    return greyBalance(result, boundFromFraction(width_, firstColumn), boundFromFraction(width_, endColumn),
                       boundFromFraction(height_, firstRow), boundFromFraction(height_, endRow));
}

bool tSRO_ColorImage::greyBalanceAll(double* result) const
{
    return greyBalanceFraction(result, 0.0, 1.0, 0.0, 1.0);
}

// Changes the first three channels in place and leaves further channels alone. Nothing records
// which encoding the samples are in, so the caller must know it: a repeated call converts again.
bool tSRO_ColorImage::changeLabEncoding(bool toV4)
{
    if (channels_ < 3 || !isIntegerStorage(bits_))
        return false;
    const bool word = is16Bit();
    const uint32_t mask = word ? 0xFFFF : 0xFF;
    const uint32_t offset = word ? 0x8000 : 128;
    for (int r = 0; r < height_; ++r) {
        for (int p = 0; p < width_; ++p) {
            // Only word samples have their first channel rescaled, by 257/256 or its inverse:
            // 65280 becomes 65535 towards V4, and 65535 becomes 65280 on the way back. Byte
            // samples keep theirs.
            if (word) {
                uint8_t* l = samplePtr(r, p, 0);
                const double v = readInteger(l, true);
                writeInteger(l, true, toV4 ? roundLimited(v * 1.00390625, 65535.0)
                                           : roundLimited(v * 0.9961089494163424, 65535.0));
            }
            for (int c = 1; c <= 2; ++c) {
                uint8_t* s = samplePtr(r, p, c);
                // Subtracting half the range modulo the full range is its own inverse, so both
                // directions share this line. In bytes 128 becomes 0, 0 becomes 128 and 127
                // becomes 255; the mask removes the borrow from the unsigned subtraction.
                writeInteger(s, word, (readInteger(s, word) - offset) & mask);
            }
        }
    }
    return true;
}

bool tSRO_ColorImage::toLabV2Encoding()
{
    return changeLabEncoding(false);
}

bool tSRO_ColorImage::toLabV4Encoding()
{
    return changeLabEncoding(true);
}

// Copies one row while converting depth and channel count. Widths must match, and source channels
// beyond this image's count are dropped.
bool tSRO_ColorImage::copyRow(const tSRO_ColorImageIF* source, int sourceRow, int destinationRow, bool extend)
{
    if (!source || sourceRow < 0 || sourceRow >= source->height() || destinationRow < 0 ||
        destinationRow >= height_ || source->width() != width_)
        return false;
    if (!isIntegerStorage(bits_) || !isIntegerStorage(source->bitsPerSample()))
        return false;
    const bool word = is16Bit();
    const bool sourceWord = source->is16Bit();
    const double maximum = maxSample(bits_);
    // Maps the source's full range onto this one: 8 to 16 bits multiplies by 257, so 255 becomes
    // 65535, and 16 to 8 bits divides by 257.
    const double k = maximum / maxSample(source->bitsPerSample());
    const int sourceChannels = source->channels();
    for (int p = 0; p < width_; ++p) {
        for (int j = 0; j < channels_; ++j) {
            double v = 0.0;
            // Channels the source lacks become 0, or with extend repeat its last channel, so a
            // one-channel source fills all three channels of a three-channel image with the same
            // value.
            if (j < sourceChannels)
                v = readInteger(source->samplePtr(sourceRow, p, j), sourceWord);
            else if (extend && sourceChannels > 0)
                v = readInteger(source->samplePtr(sourceRow, p, sourceChannels - 1), sourceWord);
            if (k != 1.0)
                v *= k;
            // The limit is that of the container, not of the depth, so between equal depths a
            // stored value passes through unchanged.
            writeInteger(samplePtr(destinationRow, p, j), word, roundLimited(v, word ? 65535.0 : 255.0));
        }
    }
    return true;
}

bool tSRO_ColorImage::copyRowsWith(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                                   int firstDestinationRow, bool extend)
{
    for (int i = 0; i < rowCount; ++i) {
        // Added in 64 bits, because a start row near INT32_MAX plus i would overflow int. Negative
        // rows are left for copyRow to refuse.
        const int64_t s = int64_t(firstSourceRow) + i, d = int64_t(firstDestinationRow) + i;
        if (s > INT32_MAX || d > INT32_MAX)
            return false;
        // The first refused row ends the copy; rows already copied stay. A rowCount of 0 or less
        // succeeds without looking at the source.
        if (!copyRow(source, int(s), int(d), extend))
            return false;
    }
    return true;
}

bool tSRO_ColorImage::copyRows(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                               int firstDestinationRow)
{
    return copyRowsWith(source, rowCount, firstSourceRow, firstDestinationRow, false);
}

bool tSRO_ColorImage::copyRowsExtend(const tSRO_ColorImageIF* source, int rowCount, int firstSourceRow,
                                     int firstDestinationRow)
{
    return copyRowsWith(source, rowCount, firstSourceRow, firstDestinationRow, true);
}

bool tSRO_ColorImage::copyAll(const tSRO_ColorImageIF* source)
{
    if (!source || source->height() != height_)
        return false;
    return copyRows(source, height_, 0, 0);
}

bool tSRO_ColorImage::copyAllExtend(const tSRO_ColorImageIF* source)
{
    if (!source || source->height() != height_)
        return false;
    return copyRowsExtend(source, height_, 0, 0);
}

bool tSRO_ColorImage::invertChannels(int firstChannel, int lastChannel)
{
    // -1 stands for the last channel and is resolved before the range check, so 0 and -1 together
    // select all channels.
    if (lastChannel == -1)
        lastChannel = channels_ - 1;
    if (firstChannel < 0 || lastChannel < firstChannel || lastChannel >= channels_)
        return false;
    const Storage storage = storageOf(bits_);
    if (storage == Storage::Unsupported)
        return false;
    for (int r = 0; r < height_; ++r) {
        for (int p = 0; p < width_; ++p) {
            for (int c = firstChannel; c <= lastChannel; ++c) {
                uint8_t* s = samplePtr(r, p, c);
                switch (storage) {
                // Complementing a byte equals 255 minus its value, so 10 becomes 245.
                case Storage::Byte: *s = uint8_t(~*s); break;
                case Storage::Word: writeInteger(s, true, 0xFFFFu - readInteger(s, true)); break;
                case Storage::Float: writeFloat(s, 1.0f - readFloat(s)); break;
                case Storage::Unsupported: break;
                }
            }
        }
    }
    return true;
}

// Header (big-endian), then one plane a channel, each row by row. Samples are
// gathered through the image's steps, so padded, reversed and caller layouts
// export their own samples; float samples are written as 16-bit values.
void tSRO_ColorImage::saveAsPhotoshop(const QString& path) const
{
    const Storage storage = storageOf(bits_);
    if (storage == Storage::Unsupported)
        return;
    const int depth = storage == Storage::Byte ? 8 : 16;
    // The mode follows the channel count alone, not colorSpace_: in this format 3 is RGB, 4 is
    // CMYK and 1 is greyscale.
    int mode = 0;
    if (channels_ == 3)
        mode = 3;
    else if (channels_ == 4)
        mode = 4;
    else if (channels_ == 1)
        mode = 1;

    QByteArray header;
    header.append("8BPS", 4);
    putBigEndian(header, 1, 2);
    header.append(6, '\0');
    putBigEndian(header, uint32_t(channels_), 2);
    // The format puts the height before the width.
    putBigEndian(header, uint32_t(height_), 4);
    putBigEndian(header, uint32_t(width_), 4);
    putBigEndian(header, uint32_t(depth), 2);
    putBigEndian(header, uint32_t(mode), 2);
    // Three zero lengths declare the optional sections between header and pixels empty; the
    // two-byte 0 after them marks the samples as uncompressed.
    putBigEndian(header, 0, 4);
    putBigEndian(header, 0, 4);
    putBigEndian(header, 0, 4);
    putBigEndian(header, 0, 2);

    // QSaveFile collects the data apart from the target and replaces it only on commit, so a
    // failed export leaves an existing file at path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "tSRO_ColorImage: cannot write" << path << file.errorString();
        return;
    }
    bool written = file.write(header) == header.size();
    // Moves shorter word samples up to fill 16 bits: a 10-bit 1023 is shifted by 6 and written as
    // 65472.
    const int shift = storage == Storage::Word ? 16 - bits_ : 0;
    QByteArray row;
    // The reservation is capped at 16 MiB; a longer row still works, as append grows the array.
    row.reserve(int(std::min<int64_t>(int64_t(width_) * (depth / 8), 1 << 24)));
    for (int c = 0; c < channels_ && written; ++c) {
        for (int r = 0; r < height_ && written; ++r) {
            row.clear();
            for (int p = 0; p < width_; ++p) {
                const uint8_t* s = samplePtr(r, p, c);
                if (storage == Storage::Byte)
                    row.append(char(*s));
                else if (storage == Storage::Word)
                    putBigEndian(row, (readInteger(s, true) << shift) & 0xFFFF, 2);
                else
                    putBigEndian(row, roundLimited(double(readFloat(s)) * 65535.0, 65535.0), 2);
            }
            // A short write counts as failure; it stops both outer loops and, through the test
            // below, prevents the commit.
            written = file.write(row) == row.size();
        }
    }
    if (!written || !file.commit())
        qDebug() << "tSRO_ColorImage: cannot write" << path << file.errorString();
}

tSRO_ColorImage* tSRO_createImageWithSteps(void* memory, int width, int height, tSRO_Signature colorSpace,
                                           int bitsPerSample, int channels, int64_t rowStep,
                                           int64_t pixelStep, int64_t sampleStep)
{
    auto* image = new tSRO_ColorImage(memory, width, height, colorSpace, bitsPerSample, channels, rowStep,
                                      pixelStep, sampleStep);
    // A constructor cannot return a failure, so the refused image is recognised here and deleted
    // before the caller sees it.
    if (!image->isSound()) {
        delete image;
        return nullptr;
    }
    return image;
}

namespace {

// The packed steps of the creators; false when they do not fit in 64 bits.
bool packedSteps(int width, int bitsPerSample, int channels, int extraSamples, bool reversedOrder,
                 int64_t steps[3])
{
    if (extraSamples < 0 || channels < 1 || storageOf(bitsPerSample) == Storage::Unsupported)
        return false;
    // Depths round up to whole bytes. Ten pixels of 16 bits with 3 channels and 1 extra sample
    // give a pixel step of 8, a row step of 80 and a sample step of 2 or -2.
    const int64_t bytes = (bitsPerSample + 7) / 8;
    const int64_t pixelStep = bytes * (int64_t(channels) + extraSamples);
    int64_t rowStep;
    // A negative width counts as 0 here; measure refuses it later.
    if (__builtin_mul_overflow(int64_t(std::max(width, 0)), pixelStep, &rowStep))
        return false;
    steps[0] = rowStep;
    steps[1] = pixelStep;
    steps[2] = reversedOrder ? -bytes : bytes;
    return true;
}

} // namespace

tSRO_ColorImage* tSRO_createImage(int width, int height, tSRO_Signature colorSpace, int bitsPerSample,
                                  int channels, int extraSamples, bool reversedOrder)
{
    int64_t steps[3];
    if (!packedSteps(width, bitsPerSample, channels, extraSamples, reversedOrder, steps))
        return nullptr;
    auto* image = new tSRO_ColorImage(width, height, colorSpace, bitsPerSample, channels, steps[0], steps[1],
                                      steps[2]);
    if (!image->isSound()) {
        delete image;
        return nullptr;
    }
    return image;
}

tSRO_ColorImage* tSRO_createImageOnBuffer(void* memory, int width, int height, tSRO_Signature colorSpace,
                                          int bitsPerSample, int channels, int extraSamples,
                                          bool reversedOrder)
{
    int64_t steps[3];
    if (!packedSteps(width, bitsPerSample, channels, extraSamples, reversedOrder, steps))
        return nullptr;
    // memory becomes the address of channel 0 of the first pixel. With reversedOrder the other
    // channels lie below it, so for three 8-bit channels the pointer must be at least 2 bytes into
    // the caller's block.
    return tSRO_createImageWithSteps(memory, width, height, colorSpace, bitsPerSample, channels, steps[0],
                                     steps[1], steps[2]);
}

tSRO_ColorImage* tSRO_createImageFromQImage(QImage& image, tSRO_Signature colorSpace)
{
    const QImage::Format format = image.format();
    if (image.isNull() || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
                           format != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    // Each pixel is one 32-bit word 0xAARRGGBB in the machine's byte order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const int redByte = 2;
    // Little-endian memory holds blue, green, red, alpha, so channels run downwards from red at
    // byte 2.
    const int64_t sampleStep = -1;
#else
    const int redByte = 1;
    // Big-endian memory holds alpha, red, green, blue, so channels run upwards from red at byte 1.
    const int64_t sampleStep = 1;
#endif
    // The non-const bits() first detaches the image from shared copies, so writes through the view
    // do not reach them. bytesPerLine() includes any padding at the end of a row.
    return tSRO_createImageWithSteps(image.bits() + redByte, image.width(), image.height(), colorSpace, 8, 3,
                                     image.bytesPerLine(), 4, sampleStep);
}
