/*
 * Checks how an image maps row, pixel and channel to a memory address, for caller memory, for
 * memory of its own and for a view on a QImage. An address is the origin plus each index times its
 * signed step in bytes, so one rule covers packed, padded, planar and reversed layouts. The tests
 * write through samplePtr and compare buffers, spans and reported properties. Layouts whose
 * offsets overflow or whose sample depth is not supported must be refused before a sample is
 * touched.
 */
#include "framework/tSRO_ColorImage.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr tSRO_Signature kRGB = iccSignature("RGB ");

// A 2 x 2 image of two channels; sample (r, p, c) holds 1 + c + 2p + 4r.
double valueAt(int r, int p, int c)
{
    return 1 + c + 2 * p + 4 * r;
}

// Stores v in the image's own sample type. memcpy is used because the byte pointer need not be
// aligned for a float or a 16-bit word. Depths such as 12 bits take the 16-bit branch, and the
// value is stored as it is, without scaling.
void writeSample(tSRO_ColorImageIF& image, int r, int p, int c, double v)
{
    uint8_t* s = image.samplePtr(r, p, c);
    if (image.bitsPerSample() == 32) {
        const float f = float(v);
        std::memcpy(s, &f, 4);
    } else if (image.is16Bit()) {
        const uint16_t w = uint16_t(v);
        std::memcpy(s, &w, 2);
    } else {
        *s = uint8_t(v);
    }
}

// Element i of a buffer of samples of the given depth.
double element(const std::vector<uint8_t>& buffer, int bits, int i)
{
    // Picks the storage from the bit depth alone, without asking the image, so that the buffer is
    // read independently of the code under test.
    if (bits == 32) {
        float f;
        std::memcpy(&f, buffer.data() + 4 * i, 4);
        return f;
    }
    if (bits > 8) {
        uint16_t w;
        std::memcpy(&w, buffer.data() + 2 * i, 2);
        return w;
    }
    return buffer[size_t(i)];
}

} // namespace

TEST(ColorImage, StepsPlaceEverySampleInCallerMemory)
{
    // Steps and origin in samples; the expected buffer lists the sample values
    // element by element (0 where nothing is stored).
    struct Case {
        const char* name;
        int64_t rowStep, pixelStep, sampleStep;
        int origin;
        std::vector<int> expected;
    };
    // The planar row shows the rule: sample (1, 1, 1) lies at 1 * 2 + 1 * 1 + 1 * 4 = 7 and holds
    // 1 + 1 + 2 + 4 = 8. With negative steps the origin moves up so that no index falls below 0:
    // with everything reversed the same sample lies at 7 - 4 - 2 - 1 = 0.
    const Case cases[] = {
        {"packed", 4, 2, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"reversed channels", 4, 2, -1, 1, {2, 1, 4, 3, 6, 5, 8, 7}},
        {"padded pixels and rows", 7, 3, 1, 0, {1, 2, 0, 3, 4, 0, 0, 5, 6, 0, 7, 8, 0, 0}},
        {"bottom-up rows", -4, 2, 1, 4, {5, 6, 7, 8, 1, 2, 3, 4}},
        {"right-to-left pixels", 4, -2, 1, 2, {3, 4, 1, 2, 7, 8, 5, 6}},
        {"planar", 2, 1, 4, 0, {1, 3, 5, 7, 2, 4, 6, 8}},
        {"everything reversed", -4, -2, -1, 7, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const int bits : {8, 12, 16, 32}) {
        // Rounds up to whole bytes, so 12 bits take 2 bytes like 16 bits do.
        const int bytes = (bits + 7) / 8;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bits << " bits");
            std::vector<uint8_t> buffer(c.expected.size() * size_t(bytes), 0);
            // The table counts in samples but the creator takes bytes, so the origin and the three
            // steps are multiplied by the sample size.
            std::unique_ptr<tSRO_ColorImage> image(tSRO_createImageWithSteps(
                buffer.data() + c.origin * bytes, 2, 2, kRGB, bits, 2, c.rowStep * bytes, c.pixelStep * bytes,
                c.sampleStep * bytes));
            ASSERT_TRUE(image);
            // The caller's pointer is the address of sample (0, 0, 0), which is not the lowest
            // address of the image when a step is negative.
            EXPECT_EQ(image->samplePtr(0, 0, 0), buffer.data() + c.origin * bytes);
            for (int r = 0; r < 2; ++r) {
                EXPECT_EQ(image->rowPtr(r), image->samplePtr(r, 0, 0));
                for (int p = 0; p < 2; ++p)
                    for (int ch = 0; ch < 2; ++ch)
                        writeSample(*image, r, p, ch, valueAt(r, p, ch));
            }
            // Looking at the whole buffer also shows that padding elements kept their 0.
            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ(element(buffer, bits, int(i)), c.expected[i]) << "element " << i;
        }
    }
}

TEST(ColorImage, CreatorsDescribeTheirLayout)
{
    struct Case {
        const char* name;
        int bits, channels, extra;
        bool reversed;
        int bytesPerSample, bitsPerPixel, bytesPerPixel;
        int64_t rowStep, pixelStep, sampleStep;
        bool is8, is16;
    };
    // Extra channels widen the steps but are not counted in channels or in the pixel sizes: RGB
    // with alpha has a pixel step of 4 and a row step of 5 * 4 = 20, yet 24 bits a pixel. A 12-bit
    // RGB pixel has 36 bits but takes 6 bytes, since each sample fills two.
    const Case cases[] = {
        {"8-bit RGB", 8, 3, 0, false, 1, 24, 3, 15, 3, 1, true, false},
        {"8-bit RGB with alpha, reversed", 8, 3, 1, true, 1, 24, 3, 20, 4, -1, true, false},
        {"4-bit gray", 4, 1, 0, false, 1, 4, 1, 5, 1, 1, true, false},
        {"12-bit RGB", 12, 3, 0, false, 2, 36, 6, 30, 6, 2, false, true},
        {"16-bit CMYK reversed", 16, 4, 0, true, 2, 64, 8, 40, 8, -2, false, true},
        {"float XYZ", 32, 3, 0, false, 4, 96, 12, 60, 12, 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<tSRO_ColorImage> image(tSRO_createImage(5, 3, kRGB, c.bits, c.channels, c.extra, c.reversed));
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), 5);
        EXPECT_EQ(image->height(), 3);
        EXPECT_EQ(image->colorSpace(), kRGB);
        EXPECT_EQ(image->bitsPerSample(), c.bits);
        EXPECT_EQ(image->channels(), c.channels);
        EXPECT_EQ(image->bytesPerSample(), c.bytesPerSample);
        EXPECT_EQ(image->bitsPerPixel(), c.bitsPerPixel);
        EXPECT_EQ(image->bytesPerPixel(), c.bytesPerPixel);
        EXPECT_EQ(image->rowStep(), c.rowStep);
        EXPECT_EQ(image->pixelStep(), c.pixelStep);
        EXPECT_EQ(image->sampleStep(), c.sampleStep);
        EXPECT_EQ(image->is8Bit(), c.is8);
        EXPECT_EQ(image->is16Bit(), c.is16);
        EXPECT_EQ(image->profile(), nullptr);
    }
}

TEST(ColorImage, OwnMemoryHoldsExactlyTheSpanOfItsSamples)
{
    struct Case {
        const char* name;
        int width, height, bits, channels;
        int64_t rowStep, pixelStep, sampleStep;
        int64_t span;
    };
    // The span is (height - 1) * |rowStep| + (width - 1) * |pixelStep| + (channels - 1) *
    // |sampleStep| plus one sample. For the padded rows that is 2 * 16 + 3 * 3 + 2 * 1 + 1 = 44,
    // not 48, because the last row needs no padding.
    const Case cases[] = {
        {"packed 8-bit", 4, 3, 8, 3, 12, 3, 1, 36},
        {"reversed channels", 4, 3, 8, 3, 12, 3, -1, 36},
        {"bottom-up 16-bit rows", 4, 3, 16, 3, -24, 6, 2, 72},
        {"padded rows", 4, 3, 8, 3, 16, 3, 1, 44},
        {"planar float", 4, 3, 32, 3, 16, 4, 48, 144},
        {"one pixel", 1, 1, 8, 4, 0, 0, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorImage image(c.width, c.height, kRGB, c.bits, c.channels, c.rowStep, c.pixelStep, c.sampleStep);
        ASSERT_TRUE(image.isSound());
        // Sample (0, 0, 0) is only a starting value. Negative steps put other samples below it, so
        // both ends are searched.
        const uint8_t* lowest = image.samplePtr(0, 0, 0);
        const uint8_t* highest = lowest;
        for (int r = 0; r < c.height; ++r)
            for (int p = 0; p < c.width; ++p)
                for (int ch = 0; ch < c.channels; ++ch) {
                    // Every sample is writable inside the buffer (the sanitizers check).
                    writeSample(image, r, p, ch, 7);
                    lowest = std::min(lowest, static_cast<const uint8_t*>(image.samplePtr(r, p, ch)));
                    highest = std::max(highest, static_cast<const uint8_t*>(image.samplePtr(r, p, ch)));
                }
        // Both pointers mark the first byte of a sample, so the size of the last sample is added.
        EXPECT_EQ(highest - lowest + image.bytesPerSample(), c.span);
    }
    // With the reversed order channel 0 sits at the highest address of its pixel.
    std::unique_ptr<tSRO_ColorImage> reversed(tSRO_createImage(2, 2, kRGB, 16, 3, 0, true));
    ASSERT_TRUE(reversed);
    // The sample step is -2 bytes, so channel 0 lies two steps, or 4 bytes, above channel 2.
    EXPECT_EQ(reversed->samplePtr(1, 1, 0) - reversed->samplePtr(1, 1, 2), 4);
}

TEST(ColorImage, UnsoundLayoutsAreRefused)
{
    uint8_t memory[64] = {};
    // Twice this value is INT64_MAX - 1, which still fits. In the row case the offset of the last
    // row therefore fits by itself, and it is the pixel and channel offsets added to it, 3 + 2,
    // that overflow. The check has to cover the sum and not just each product.
    const int64_t huge = INT64_MAX / 2;
    struct Case {
        const char* name;
        void* memory;
        int width, height, bits, channels;
        int64_t rowStep, pixelStep, sampleStep;
    };
    const Case cases[] = {
        {"no bits", memory, 2, 2, 0, 3, 6, 3, 1},
        {"17 bits", memory, 2, 2, 17, 3, 12, 6, 2},
        {"24 bits", memory, 2, 2, 24, 3, 18, 9, 3},
        {"64 bits", memory, 2, 2, 64, 3, 48, 24, 8},
        {"no channels", memory, 2, 2, 8, 0, 6, 3, 1},
        {"negative width", memory, -1, 2, 8, 3, 6, 3, 1},
        {"negative height", memory, 2, -2, 8, 3, 6, 3, 1},
        {"row offsets overflow", memory, 2, 3, 8, 3, huge, 3, 1},
        {"pixel offsets overflow", memory, 3, 2, 8, 3, 6, -huge - 10, 1},
        {"offsets overflow together", memory, 2, 2, 8, 2, huge, huge, huge},
        {"no memory", nullptr, 2, 2, 8, 3, 6, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tSRO_createImageWithSteps(c.memory, c.width, c.height, kRGB, c.bits, c.channels, c.rowStep,
                                            c.pixelStep, c.sampleStep),
                  nullptr);
        // The same layouts are tried with memory the image allocates itself. The constructor
        // cannot return null, so it reports the refusal through isSound().
        tSRO_ColorImage own(c.width, c.height, kRGB, c.bits, c.channels, c.rowStep, c.pixelStep, c.sampleStep);
        // The row without memory is left out here, because its layout is fine once the image
        // brings its own memory.
        if (c.memory) {
            EXPECT_FALSE(own.isSound());
            EXPECT_EQ(own.width() * own.height(), 0);
            // An image without samples changes nothing and overruns nothing.
            EXPECT_TRUE(own.copyRows(&own, 0, 0, 0));
            // Copying no rows succeeded above, but a request for one row must fail.
            EXPECT_FALSE(own.copyRow(&own, 0, 0, false));
        }
    }
    // Own memory beyond what an image of this program can need is not allocated.
    EXPECT_EQ(tSRO_createImage(65535, 65535, kRGB, 16, 4, 0, false), nullptr);
    // 16 bytes a pixel times about 2^62 pixels is near 2^66, more than 64 bits hold, so the size
    // must be checked without letting the product wrap.
    EXPECT_EQ(tSRO_createImage(INT32_MAX, INT32_MAX, kRGB, 32, 3, 1, false), nullptr);
    // A negative number of extra channels is refused although the image would otherwise be small.
    EXPECT_EQ(tSRO_createImage(4, 4, kRGB, 8, 3, -1, false), nullptr);
    // An empty image is a sound image without samples.
    std::unique_ptr<tSRO_ColorImage> empty(tSRO_createImage(0, 5, kRGB, 8, 3, 0, false));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width(), 0);
}

// These formats keep each pixel as a 32-bit word with alpha on top, so the bytes in memory do not
// start with red on common machines. The view must still present red, green and blue as channels
// 0, 1 and 2. Alpha is 255 throughout, so premultiplying leaves the colours unchanged.
TEST(ColorImage, QImageViewReadsAndWritesRedGreenBlue)
{
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(format);
        QImage qimage(3, 2, format);
        qimage.fill(qRgba(10, 20, 30, 255));
        qimage.setPixel(2, 1, qRgba(200, 100, 50, 255));
        // The view works on the pixels of the QImage itself, as the write below shows, so the
        // QImage has to outlive it.
        std::unique_ptr<tSRO_ColorImage> view(tSRO_createImageFromQImage(qimage, kRGB));
        ASSERT_TRUE(view);
        EXPECT_EQ(view->channels(), 3);
        EXPECT_EQ(view->bitsPerSample(), 8);
        EXPECT_EQ(view->rowStep(), 12);
        EXPECT_EQ(view->pixelStep(), 4);
        EXPECT_EQ(*view->samplePtr(0, 0, 0), 10);
        EXPECT_EQ(*view->samplePtr(0, 0, 1), 20);
        EXPECT_EQ(*view->samplePtr(0, 0, 2), 30);
        // samplePtr takes the row first while QImage takes x first, so this is the pixel set at
        // (2, 1).
        EXPECT_EQ(*view->samplePtr(1, 2, 0), 200);
        EXPECT_EQ(*view->samplePtr(1, 2, 2), 50);
        *view->samplePtr(0, 1, 1) = 77;
        // The write through the view must show in the QImage, and the alpha byte, which the view
        // does not count as a channel, must stay.
        EXPECT_EQ(qGreen(qimage.pixel(1, 0)), 77);
        EXPECT_EQ(qAlpha(qimage.pixel(1, 0)), 255);
    }
    // This format is 32 bits wide as well but has another byte order, so it is refused rather than
    // read with red and blue exchanged.
    QImage other(3, 2, QImage::Format_RGBA8888);
    EXPECT_EQ(tSRO_createImageFromQImage(other, kRGB), nullptr);
    QImage null;
    EXPECT_EQ(tSRO_createImageFromQImage(null, kRGB), nullptr);
}
