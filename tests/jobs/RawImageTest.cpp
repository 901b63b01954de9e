// The pixel buffer: geometry, deep copies, and the gain and extreme scans
// whose rounding the loaders and the stretch depend on.
#include "jobs/RawImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

TEST(RawImage, GeometryFollowsSampleType)
{
    struct Case {
        uint32_t w, h;
        uint16_t ch;
        int bits;
        int type, bytes;
        uint64_t rowBytes;
    } cases[] = {
        {10, 3, 3, 8, RawImageIF::kUInt8, 1, 30},
        {10, 3, 3, 16, RawImageIF::kUInt16, 2, 60},
        {7, 2, 31, 32, RawImageIF::kFloat32, 4, 868},
        {1, 1, 1, 8, RawImageIF::kUInt8, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.ch) + " channels");
        RawImage img;
        img.allocate(c.w, c.h, c.ch, c.bits);
        EXPECT_EQ(img.type(), c.type);
        EXPECT_EQ(img.bitsPerSample(), c.bits);
        EXPECT_EQ(img.bytesPerSample(), c.bytes);
        EXPECT_EQ(img.rowBytes(), c.rowBytes);
        EXPECT_EQ(img.fullWidth(), c.w); // a full size of 0 means the buffer's
        EXPECT_EQ(img.fullHeight(), c.h);
        char info[128];
        img.infoText(info, sizeof info);
        EXPECT_EQ(std::string(info), "image width=" + std::to_string(c.w) + ", height=" + std::to_string(c.h)
                                         + ", channels=" + std::to_string(c.ch) + ", bits=" + std::to_string(c.bits)
                                         + "\n");
    }
    RawImage empty;
    EXPECT_EQ(empty.type(), RawImageIF::kNone);
    EXPECT_EQ(empty.bitsPerSample(), 8);
    EXPECT_EQ(empty.bytesPerSample(), 1);
}

TEST(RawImage, RefusedAllocationsLeaveNothingAllocated)
{
    RawImage img;
    img.allocate(4, 4, 3, 16);
    EXPECT_THROW(img.allocate(4, 4, 3, 12), std::invalid_argument);
    EXPECT_EQ(img.type(), RawImageIF::kNone);
    EXPECT_EQ(img.width(), 0u);
    EXPECT_FALSE(img.release());

    // A size that would wrap around 64 bits is refused before any allocation.
    EXPECT_THROW(img.allocate(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF, 32), std::bad_alloc);
    EXPECT_EQ(img.type(), RawImageIF::kNone);
}

TEST(RawImage, CopiesAreDeepAndKeepTextsAndFullSize)
{
    const std::string longText(100, 'x');
    std::unique_ptr<RawImage> a(RawImage::create(3, 2, 2, 16, "one", longText.c_str(), nullptr, 9, 6));
    ASSERT_TRUE(a);
    const uint16_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    a->setPixels(pixels);
    EXPECT_EQ(std::strlen(a->text2()), 63u);

    std::unique_ptr<RawImage> b(RawImage::clone(a.get()));
    ASSERT_TRUE(b);
    b->set16(0, 0, 0, 999);
    EXPECT_EQ(a->value16(0, 0, 0), 1);
    EXPECT_EQ(b->value16(2, 1, 1), 12);
    EXPECT_EQ(b->value16At(5), 6);
    EXPECT_STREQ(b->text1(), "one");
    EXPECT_EQ(b->fullWidth(), 9u);
    EXPECT_EQ(b->fullHeight(), 6u);

    RawImage c;
    c = *a;
    a->release();
    EXPECT_EQ(c.value16(1, 1, 0), 9);
    EXPECT_EQ(c.highByte16(1, 1, 0), 0);
}

TEST(RawImage, ChannelMinMax)
{
    RawImage img;
    img.allocate(2, 2, 3, 16);
    const uint16_t pixels[12] = {10, 200, 3000, 20, 100, 4000, 30, 300, 5000, 5, 150, 6000};
    img.setPixels(pixels);
    int lo[3] = {-1, -1, -1}, hi[3] = {-1, -1, -1};
    ASSERT_TRUE(img.channelMinMax(lo, hi, 3));
    EXPECT_EQ(lo[0], 5);
    EXPECT_EQ(hi[0], 30);
    EXPECT_EQ(lo[2], 3000);
    EXPECT_EQ(hi[2], 6000);

    int untouched[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(img.channelMinMax(untouched, untouched, 4));
    EXPECT_EQ(untouched[0], -1);

    RawImage floats;
    floats.allocate(2, 2, 3, 32);
    ASSERT_TRUE(floats.channelMinMax(lo, hi, 3));
    EXPECT_EQ(lo[1], 65535);
    EXPECT_EQ(hi[1], 0);
}

TEST(RawImage, GainsRoundHalfUpAndStayInRange)
{
    struct Case {
        const char* name;
        int bits;
        double value, gain, expected;
    } cases[] = {
        {"8-bit rounds half up", 8, 5, 1.5, 8},      // 7.5 + 0.5
        {"8-bit truncates below half", 8, 3, 1.1, 3}, // 3.3 + 0.5
        {"8-bit saturates", 8, 200, 2.0, 255},
        {"16-bit rounds", 16, 1001, 0.5, 501},        // 500.5 + 0.5
        {"16-bit saturates", 16, 40000, 2.0, 65535},
        {"negative gain gives 0", 16, 100, -1.0, 0},
        {"float unrounded", 32, 0.25, 1.5, 0.375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawImage img;
        img.allocate(1, 1, 2, c.bits);
        const double gains[1] = {c.gain};
        if (c.bits == 8) {
            img.set8(0, 0, 0, uint8_t(c.value));
            img.set8(0, 0, 1, 77);
        } else if (c.bits == 16) {
            img.set16(0, 0, 0, uint16_t(c.value));
            img.set16(0, 0, 1, 77);
        } else {
            img.setFloat(0, 0, 0, float(c.value));
            img.setFloat(0, 0, 1, 77);
        }
        ASSERT_TRUE(img.applyGains(gains, 1));
        const double v = c.bits == 8 ? img.value8(0, 0, 0) : c.bits == 16 ? img.value16(0, 0, 0) : img.valueFloat(0, 0, 0);
        const double other = c.bits == 8 ? img.value8(0, 0, 1) : c.bits == 16 ? img.value16(0, 0, 1) : img.valueFloat(0, 0, 1);
        EXPECT_DOUBLE_EQ(v, c.expected);
        EXPECT_DOUBLE_EQ(other, 77); // channels past n stay
    }
    RawImage img;
    img.allocate(1, 1, 2, 8);
    const double gains[3] = {1, 1, 1};
    EXPECT_FALSE(img.applyGains(gains, 3));
    RawImage none;
    EXPECT_FALSE(none.applyGains(gains, 1));
}

TEST(RawImage, AutoGainPerChannelOrCommon)
{
    const uint16_t pixels[6] = {100, 200, 400, 50, 100, 200}; // maxima 100, 200, 400
    RawImage perChannel;
    perChannel.allocate(2, 1, 3, 16);
    perChannel.setPixels(pixels);
    ASSERT_TRUE(perChannel.autoGain(true));
    EXPECT_EQ(perChannel.value16(0, 0, 0), 65535);
    EXPECT_EQ(perChannel.value16(0, 0, 1), 65535);
    EXPECT_EQ(perChannel.value16(0, 0, 2), 65535);
    EXPECT_EQ(perChannel.value16(1, 0, 0), 32768); // 50 x 655.35 + 0.5

    RawImage common;
    common.allocate(2, 1, 3, 16);
    common.setPixels(pixels);
    ASSERT_TRUE(common.autoGain(false)); // every channel by 65535 / 100
    EXPECT_EQ(common.value16(0, 0, 0), 65535);
    EXPECT_EQ(common.value16(1, 0, 0), 32768);
    EXPECT_EQ(common.value16(0, 0, 2), 65535); // saturates instead of wrapping

    RawImage black;
    black.allocate(2, 2, 1, 8);
    EXPECT_TRUE(black.autoGain(true)); // nothing to scale by: unchanged
    EXPECT_EQ(black.value8(1, 1, 0), 0);
}
