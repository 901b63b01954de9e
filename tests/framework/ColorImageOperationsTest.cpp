/*
 * Checks the operations that change or measure the samples of an image: curves, flat-field
 * division, grey balance, Lab encodings, row copies and inversion. Most tests are tables:
 * makeImage builds a small packed image from a list of numbers, the operation runs, and samplesOf
 * reads the raw numbers back in the same order. Expected values are exact stored samples, so they
 * fix rounding and clamping too. Refused calls must return false and leave the image as it was.
 */
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_Spline1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr tSRO_Signature kRGB = iccSignature("RGB ");
constexpr tSRO_Signature kLab = iccSignature("Lab ");
constexpr tSRO_Signature kGray = iccSignature("GRAY");

using Image = std::unique_ptr<tSRO_ColorImage>;

// Packed own-memory image filled row by row, pixel by pixel, channel by channel.
Image makeImage(int width, int height, tSRO_Signature space, int bits, int channels,
                const std::vector<double>& samples)
{
    // No extra channels and normal channel order, so the image is packed. A failed creation is
    // only recorded here, and the fill below needs an image.
    Image image(tSRO_createImage(width, height, space, bits, channels, 0, false));
    EXPECT_TRUE(image);
    size_t i = 0;
    for (int r = 0; r < height; ++r)
        for (int p = 0; p < width; ++p)
            for (int c = 0; c < channels; ++c, ++i) {
                // A list that is too short is filled up with 0, so an empty list gives an all-zero
                // image.
                const double v = i < samples.size() ? samples[i] : 0.0;
                uint8_t* s = image->samplePtr(r, p, c);
                if (bits == 32) {
                    const float f = float(v);
                    std::memcpy(s, &f, 4);
                } else if (bits > 8) {
                    const uint16_t w = uint16_t(v);
                    std::memcpy(s, &w, 2);
                } else {
                    *s = uint8_t(v);
                }
            }
    return image;
}

// Addresses go through samplePtr, so the result does not depend on the layout. The numbers come
// back as stored, not scaled to 0 to 1, and a double holds each of them exactly.
std::vector<double> samplesOf(const tSRO_ColorImageIF& image)
{
    std::vector<double> out;
    for (int r = 0; r < image.height(); ++r)
        for (int p = 0; p < image.width(); ++p)
            for (int c = 0; c < image.channels(); ++c) {
                const uint8_t* s = image.samplePtr(r, p, c);
                if (image.bitsPerSample() == 32) {
                    float f;
                    std::memcpy(&f, s, 4);
                    out.push_back(f);
                } else if (image.is16Bit()) {
                    uint16_t w;
                    std::memcpy(&w, s, 2);
                    out.push_back(w);
                } else {
                    out.push_back(*s);
                }
            }
    return out;
}

} // namespace

TEST(ColorImageCurve, GammaTablesSplinesAndFactors)
{
    tSRO_BezierLut identityLut;
    identityLut.addPoint(0, 0);
    identityLut.addPoint(100, 100);
    tSRO_Spline1 inverting({{0.0, 1.0}, {1.0, 0.0}});
    // Runs from 0.5 to 1.5, so inputs above the middle leave the valid range.
    tSRO_Spline1 overshooting({{0.0, 0.5}, {1.0, 1.5}});
    const double twice[2] = {2.0, 0.5};

    struct Case {
        const char* name;
        int bits;
        std::vector<double> samples; // two channels a pixel
        const double* factors;
        tSRO_BezierLut* lut;
        tSRO_Spline1* spline;
        double gamma, factor;
        std::vector<double> expected;
    };
    // Gamma works on the sample as a fraction of the largest value of its depth, 4095 here and not
    // 65535, and rounds to nearest. The result is 2989.
    const double g12 = std::floor(4095 * std::pow(2048 / 4095.0, 1 / 2.2) + 0.5);
    // Gamma is applied as the power 1 / gamma: 255 * (128 / 255)^(1 / 2.2) = 186.4, stored as 186.
    // An overall factor of 0 counts as no factor, as the gamma 1 row shows. The table row passes a
    // table and an inverting spline together and gets the samples back unchanged, so the table
    // wins over both the spline and the gamma.
    const Case cases[] = {
        {"gamma 2.2 on 8 bits", 8, {128, 0, 255, 64}, nullptr, nullptr, nullptr, 2.2, 1, {186, 0, 255, 136}},
        {"gamma 2.2 on 12 bits", 12, {2048, 4095}, nullptr, nullptr, nullptr, 2.2, 1, {g12, 4095}},
        {"gamma 0 changes nothing", 8, {128, 7}, nullptr, nullptr, nullptr, 0, 1, {128, 7}},
        {"gamma 1 changes nothing", 16, {32768, 7}, nullptr, nullptr, nullptr, 1, 0, {32768, 7}},
        {"channel factors are limited to 1", 8, {200, 200, 100, 100}, twice, nullptr, nullptr, 0, 1,
         {255, 100, 200, 50}},
        {"overall factor", 8, {128, 255}, nullptr, nullptr, nullptr, 0, 0.5, {64, 128}},
        {"overall factor is limited to 1", 8, {100, 200}, nullptr, nullptr, nullptr, 0, 2, {200, 255}},
        {"a table replaces the gamma", 8, {128, 30}, nullptr, &identityLut, &inverting, 2.2, 1, {128, 30}},
        {"a spline replaces the gamma", 16, {0, 65535}, nullptr, nullptr, &inverting, 2.2, 1, {65535, 0}},
        {"a curve above 1 is held at the top", 8, {0, 200}, nullptr, nullptr, &overshooting, 0, 1, {128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pixel has two channels, so the width is half the number of samples.
        Image image = makeImage(int(c.samples.size() / 2), 1, kRGB, c.bits, 2, c.samples);
        EXPECT_TRUE(image->applyCurve(c.factors, c.lut, c.spline, c.gamma, c.factor));
        EXPECT_EQ(samplesOf(*image), c.expected);
    }
    Image floats = makeImage(1, 1, kRGB, 32, 2, {0.5, 0.25});
    // Float images are refused and keep their samples.
    EXPECT_FALSE(floats->applyCurve(nullptr, nullptr, nullptr, 2.2, 1));
    EXPECT_EQ(samplesOf(*floats), (std::vector<double>{0.5, 0.25}));
}

TEST(ColorImageFlatField, DividesByTheWhiteImage)
{
    // Pixel 0 has a white of 0 and stays; pixel 1 a white of 128/255.
    Image image = makeImage(2, 1, kRGB, 8, 3, {10, 20, 30, 100, 200, 50});
    // The white image may have another depth, since both are taken as fractions of their largest
    // value. Channel 1 of pixel 1 is 32896 / 65535 = 128 / 255, and it divides all three channels:
    // 100 becomes 199, 50 becomes 100, and 200 would become 398 and is held at 255.
    Image white = makeImage(2, 1, kRGB, 16, 3, {0, 0, 0, 0, 32896, 0});
    ASSERT_TRUE(image->divideByChannel(white.get(), 1.0, 1));
    EXPECT_EQ(samplesOf(*image), (std::vector<double>{10, 20, 30, 199, 255, 100}));

    // With a divisor the white reads lower, so the division lifts the samples more.
    Image lifted = makeImage(1, 1, kRGB, 8, 3, {50, 60, 70});
    Image grey = makeImage(1, 1, kRGB, 8, 3, {255, 255, 255});
    // The white of 1.0 divided by 2 reads as 0.5, so 50 becomes 100.
    ASSERT_TRUE(lifted->divideByChannel(grey.get(), 2.0, 0));
    EXPECT_EQ(samplesOf(*lifted), (std::vector<double>{100, 120, 140}));

    Image narrow = makeImage(1, 1, kRGB, 8, 3, {1, 1, 1});
    Image oneChannel = makeImage(2, 1, kGray, 8, 1, {1, 1});
    Image floats = makeImage(2, 1, kRGB, 32, 3, {0.5});
    struct Case {
        const char* name;
        const tSRO_ColorImageIF* other;
        double divisor;
        int channel;
    };
    const Case refused[] = {
        {"no image", nullptr, 1, 0},
        {"divisor 0", white.get(), 0, 0},
        {"negative divisor", white.get(), -1, 0},
        {"channel past the last", white.get(), 1, 3},
        {"negative channel", white.get(), 1, -1},
        {"other width", narrow.get(), 1, 0},
        {"other channel count", oneChannel.get(), 1, 0},
        {"float white", floats.get(), 1, 0},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // A fresh target for each row, so the check for unchanged samples does not depend on
        // earlier rows.
        Image target = makeImage(2, 1, kRGB, 8, 3, {10, 20, 30, 100, 200, 50});
        EXPECT_FALSE(target->divideByChannel(c.other, c.divisor, c.channel));
        EXPECT_EQ(samplesOf(*target), (std::vector<double>{10, 20, 30, 100, 200, 50}));
    }
}

TEST(ColorImageGreyBalance, FactorsBringTheMeanToGrey)
{
    // Pixels 0 and 1 sum to 10, 20, 30 (in 8-bit units); pixels 2 and 3 are neutral.
    Image image = makeImage(4, 1, kRGB, 8, 3, {4, 8, 12, 6, 12, 18, 90, 90, 90, 90, 90, 90});
    struct Case {
        const char* name;
        double first, end;
        bool ok;
        double expected[3];
    };
    // Each factor is the mean of the three channel sums divided by the channel's own sum. In the
    // first half the mean of 10, 20 and 30 is 20, which gives 20 / 10 = 2, 20 / 20 = 1 and 20 / 30
    // = 2/3. The bounds are fractions of the width and the end is exclusive, so equal bounds
    // select no pixel and the call fails.
    const Case cases[] = {
        {"the first half", 0.0, 0.5, true, {2.0, 1.0, 2.0 / 3.0}},
        {"a half pixel rounds upward", 0.0, 0.375, true, {2.0, 1.0, 2.0 / 3.0}},
        {"below a half rounds down", 0.0, 0.3, true, {2.0, 1.0, 2.0 / 3.0}},
        {"neutral half", 0.5, 1.0, true, {1.0, 1.0, 1.0}},
        {"bounds beyond the image are clamped", 0.5, 7.0, true, {1.0, 1.0, 1.0}},
        {"empty rectangle", 0.5, 0.5, false, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 values show that a failed call does not write to the result.
        double result[3] = {-1, -1, -1};
        EXPECT_EQ(image->greyBalanceFraction(result, c.first, c.end, 0.0, 1.0), c.ok);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-12);
    }
    double whole[3];
    ASSERT_TRUE(image->greyBalanceAll(whole));
    // Over all four pixels the sums are 190, 200 and 210, so red gets 200 / 190.
    EXPECT_NEAR(whole[0], (190.0 + 200 + 210) / 3 / 190, 1e-12);
    // This variant takes pixel bounds and clamps them to the image: -5 to 2 becomes the first two
    // pixels and -1 to 9 the single row.
    ASSERT_TRUE(image->greyBalance(whole, -5, 2, -1, 9));
    EXPECT_NEAR(whole[2], 2.0 / 3.0, 1e-12);

    Image lab = makeImage(1, 1, kLab, 8, 3, {1, 2, 3});
    Image twoChannels = makeImage(1, 1, kRGB, 8, 2, {1, 2});
    Image floats = makeImage(1, 1, kRGB, 32, 3, {0.1, 0.2, 0.3});
    // The red sum is 0, which would be a division by zero, so no factors can be given.
    Image black = makeImage(1, 1, kRGB, 16, 3, {0, 500, 500});
    for (const tSRO_ColorImage* refused : {lab.get(), twoChannels.get(), floats.get(), black.get()}) {
        double result[3] = {-1, -1, -1};
        EXPECT_FALSE(refused->greyBalanceAll(result));
        EXPECT_EQ(result[0], -1);
    }
    EXPECT_FALSE(image->greyBalanceAll(nullptr));
}

TEST(ColorImageLab, EncodingsSwitchScaleAndSign)
{
    struct Case {
        const char* name;
        int bits;
        bool toV4;
        std::vector<double> samples, expected;
    };
    // In 16 bits, L 100 is 65535 in version 4 and 65280 in version 2, so L is scaled by 256 / 257
    // or back: 256 becomes 255. On the way to version 4 a stored 65535 would pass the top and is
    // held there. The a and b channels only flip their highest bit, which turns 0x7FFF into
    // 0xFFFF. In 8 bits L is the same in both encodings, and 128 and 0 change places.
    const Case cases[] = {
        {"16-bit to version 2", 16, false, {65535, 0x8000, 0x0000, 256, 0x8001, 0x7FFF},
         {65280, 0x0000, 0x8000, 255, 0x0001, 0xFFFF}},
        {"16-bit to version 4", 16, true, {65280, 0x0000, 0x8000, 65535, 0xFFFF, 1}, {65535, 0x8000, 0x0000, 65535, 0x7FFF, 0x8001}},
        {"8-bit keeps L", 8, false, {255, 128, 0}, {255, 0, 128}},
        {"8-bit back", 8, true, {200, 0, 128}, {200, 128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = makeImage(int(c.samples.size() / 3), 1, kLab, c.bits, 3, c.samples);
        EXPECT_TRUE(c.toV4 ? image->toLabV4Encoding() : image->toLabV2Encoding());
        EXPECT_EQ(samplesOf(*image), c.expected);
    }
    // The conversion needs three channels. Float Lab, below, holds plain values with no such
    // encoding and is refused as well.
    Image twoChannels = makeImage(1, 1, kLab, 16, 2, {1, 2});
    EXPECT_FALSE(twoChannels->toLabV2Encoding());
    Image floats = makeImage(1, 1, kLab, 32, 3, {50, 0, 0});
    EXPECT_FALSE(floats->toLabV4Encoding());
    EXPECT_EQ(samplesOf(*floats), (std::vector<double>{50, 0, 0}));
}

TEST(ColorImageCopy, RowsMoveBetweenDepthsAndChannelCounts)
{
    struct Case {
        const char* name;
        int sourceBits, sourceChannels;
        std::vector<double> source;
        int bits, channels;
        bool extend;
        std::vector<double> expected;
    };
    // Depth changes keep the fraction of the largest value: 8 to 16 bits multiplies by 257, so 100
    // becomes 25700, and 12 to 16 bits gives 2048 * 65535 / 4095 = 32775.5, stored as 32776. Going
    // down also rounds, so 128 / 257 becomes 0. Extending repeats the last source channel into the
    // additional ones, while without it they read 0 here.
    const Case cases[] = {
        {"grey extends into 16-bit RGB", 8, 1, {100, 255}, 16, 3, true, {25700, 25700, 25700, 65535, 65535, 65535}},
        {"grey without extension", 8, 1, {100, 255}, 16, 3, false, {25700, 0, 0, 65535, 0, 0}},
        {"RGB into one channel", 8, 3, {1, 2, 3, 4, 5, 6}, 8, 1, false, {1, 4}},
        {"16 bits down to 8", 16, 2, {65535, 25700, 128, 32896}, 8, 2, false, {255, 100, 0, 128}},
        {"12 bits up to 16", 12, 1, {4095, 2048}, 16, 1, false, {65535, 32776}},
        {"two channels extend their last", 8, 2, {9, 8, 7, 6}, 8, 4, true, {9, 8, 8, 8, 7, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image source = makeImage(2, 1, kRGB, c.sourceBits, c.sourceChannels, c.source);
        Image target = makeImage(2, 1, kRGB, c.bits, c.channels, {});
        EXPECT_TRUE(c.extend ? target->copyAllExtend(source.get()) : target->copyAll(source.get()));
        EXPECT_EQ(samplesOf(*target), c.expected);
    }

    // A copy of three rows into an image of two stops at the third and keeps the first two.
    Image tall = makeImage(1, 3, kRGB, 8, 1, {1, 2, 3});
    Image shorter = makeImage(1, 2, kRGB, 8, 1, {0, 0});
    // The arguments after the source are the number of rows, the first source row and the first
    // target row.
    EXPECT_FALSE(shorter->copyRows(tall.get(), 3, 0, 0));
    EXPECT_EQ(samplesOf(*shorter), (std::vector<double>{1, 2}));
    // One row, from source row 2 to target row 1, so the 3 replaces the 2.
    EXPECT_TRUE(shorter->copyRowsExtend(tall.get(), 1, 2, 1));
    EXPECT_EQ(samplesOf(*shorter), (std::vector<double>{1, 3}));
    // With a count of 0 there is nothing to copy, and the row numbers are not held against the
    // call.
    EXPECT_TRUE(shorter->copyRows(tall.get(), 0, 99, 99));
    EXPECT_FALSE(shorter->copyAll(tall.get()));
    // The start row plus the count does not fit an int, so the range check must not be fooled by a
    // wrapped sum.
    EXPECT_FALSE(shorter->copyRows(tall.get(), 2, INT32_MAX, 0));

    Image wide = makeImage(2, 3, kRGB, 8, 1, {});
    Image floats = makeImage(1, 3, kRGB, 32, 1, {0.5});
    struct Refusal {
        const char* name;
        const tSRO_ColorImageIF* source;
        int sourceRow, row;
    };
    const Refusal refusals[] = {
        {"no source", nullptr, 0, 0},
        {"source row past the end", tall.get(), 3, 0},
        {"negative source row", tall.get(), -1, 0},
        {"row past the end", tall.get(), 0, 2},
        {"negative row", tall.get(), 0, -1},
        {"other width", wide.get(), 0, 0},
        {"float source", floats.get(), 0, 0},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        // Each refusal must leave the samples that the copies above produced.
        EXPECT_FALSE(shorter->copyRow(c.source, c.sourceRow, c.row, true));
        EXPECT_EQ(samplesOf(*shorter), (std::vector<double>{1, 3}));
    }
}

TEST(ColorImageInvert, ComplementsTheChosenChannels)
{
    struct Case {
        const char* name;
        int bits;
        std::vector<double> samples;
        int first, last;
        std::vector<double> expected;
    };
    // Integers are subtracted from the top of their storage and not of their depth: 12-bit samples
    // from 65535, so 4095 becomes 61440, and 4-bit samples from 255, so 15 becomes 240. Floats
    // become 1 - v. A last channel of -1 means up to the last one.
    const Case cases[] = {
        {"12 bits invert in 16", 12, {0, 4095, 100}, 0, -1, {65535, 61440, 65435}},
        {"8 bits", 8, {0, 200, 255}, 0, -1, {255, 55, 0}},
        {"4 bits invert in 8", 4, {0, 15, 3}, 0, -1, {255, 240, 252}},
        {"middle channel only", 8, {1, 2, 3}, 1, 1, {1, 253, 3}},
        {"floats", 32, {0.25, 1.0, 0.0}, 1, 2, {0.25, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = makeImage(1, 1, kRGB, c.bits, 3, c.samples);
        EXPECT_TRUE(image->invertChannels(c.first, c.last));
        EXPECT_EQ(samplesOf(*image), c.expected);
    }
    Image image = makeImage(1, 1, kRGB, 8, 3, {1, 2, 3});
    // The value -1 is accepted as the last channel but not as the first. The other ranges are
    // reversed, end past channel 2 or start past it.
    for (const auto& range : {std::pair<int, int>{-1, 2}, {2, 1}, {0, 3}, {3, -1}}) {
        SCOPED_TRACE(testing::Message() << range.first << ".." << range.second);
        EXPECT_FALSE(image->invertChannels(range.first, range.second));
    }
    EXPECT_EQ(samplesOf(*image), (std::vector<double>{1, 2, 3}));
}

TEST(ColorImageCurve, WalksReversedLayoutsOverCallerMemory)
{
    // Bottom-up rows, reversed channels and a padding byte a pixel: only the
    // image's samples change, the padding stays.
    std::vector<uint8_t> memory = {9, 30, 20, 10, 9, 60, 50, 40, 9, 90, 80, 70, 9, 120, 110, 100};
    // The origin is byte 11, the 70 of the lower pair in memory. From there the channels run down
    // to 80 and 90, the next pixel is 4 bytes up at 100, and row 1 lies 8 bytes down at the 10.
    std::unique_ptr<tSRO_ColorImage> image(
        tSRO_createImageWithSteps(memory.data() + 8 + 3, 2, 2, kRGB, 8, 3, -8, 4, -1));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->invertChannels(0, 0));
    EXPECT_EQ(memory, (std::vector<uint8_t>{9, 30, 20, 245, 9, 60, 50, 215, 9, 90, 80, 185, 9, 120, 110, 155}));
    const double none[3] = {1, 1, 1};
    // Factors of 1 with no curve leave the samples alone, so this call checks that the walk also
    // spares the padding.
    EXPECT_TRUE(image->applyCurve(none, nullptr, nullptr, 0, 0));
    EXPECT_EQ(memory[0], 9);
}
