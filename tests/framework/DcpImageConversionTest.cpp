#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorProfileDCP.h"

#include "colour/tSRO_ColorimetryIF.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Matrix = tSRO_ColorProfileDCP::Matrix;
using Image = std::unique_ptr<tSRO_ColorImage>;

constexpr tSRO_Signature kRGB = iccSignature("RGB ");
constexpr tSRO_Signature kXYZ = iccSignature("XYZ ");
constexpr tSRO_Signature kOneColour = iccSignature("1CLR");

tSRO_ColorProfileDCP profileWith(const Matrix& colorMatrix, const std::map<double, double>& toneCurve = {})
{
    tSRO_ColorProfileDCP p;
    p.setColorMatrix1(colorMatrix);
    p.setToneCurve(toneCurve);
    p.serialize();
    return p;
}

// A profile that exercises every step: two calibrations, XZ scaling, a tone curve and a hue/sat map.
tSRO_ColorProfileDCP fullProfile()
{
    tSRO_ColorProfileDCP p;
    p.setColorMatrix1({1.9, -0.6, -0.3, -0.5, 1.6, 0.1, 0.05, -0.2, 1.2});
    p.setColorMatrix2({2.1, -0.8, -0.2, -0.4, 1.5, 0.2, 0.0, -0.1, 1.1});
    p.setCalibrationIlluminants(17, 21);
    p.setToneCurve({{0.0, 0.0}, {0.25, 0.35}, {0.6, 0.7}, {1.0, 1.0}});
    std::vector<float> map;
    for (int i = 0; i < 6 * 3 * 2; ++i)
        map.insert(map.end(), {float(i % 7) * 2.0f - 6.0f, 0.9f + 0.02f * float(i % 5), 1.0f - 0.01f * float(i % 3)});
    EXPECT_TRUE(p.setHueSatMap1({6, 3, 2}, map));
    p.serialize();
    p.setTargetTemperature(4500);
    p.setXZScaling(true);
    return p;
}

uint16_t encode(double v)
{
    const double scaled = std::round(v * 32768.0);
    return scaled <= 0.0 ? 0 : scaled >= 65535.0 ? 65535 : uint16_t(scaled);
}

uint16_t word(const tSRO_ColorImageIF& image, int r, int p, int c)
{
    uint16_t w;
    std::memcpy(&w, image.samplePtr(r, p, c), 2);
    return w;
}

void setWord(tSRO_ColorImageIF& image, int r, int p, int c, uint16_t v)
{
    std::memcpy(image.samplePtr(r, p, c), &v, 2);
}

double sampleValue(const tSRO_ColorImageIF& image, int r, int p, int c)
{
    return image.is16Bit() ? word(image, r, p, c) / 65535.0 : *image.samplePtr(r, p, c) / 255.0;
}

// CIE lightness to Y on 0..1.
double lightnessToY(double l)
{
    const double f = (l + 16.0) / 116.0;
    return f > 6.0 / 29.0 ? f * f * f : l / 903.2962962962963;
}

} // namespace

TEST(DcpImageConversion, EveryPixelAgreesWithTheColourConversion)
{
    const tSRO_ColorProfileDCP profile = fullProfile();
    // Sources in 8 and 16 bits, packed or reversed and bottom-up over caller memory.
    std::vector<uint8_t> memory(5 * 3 * 4 * 2, 0);
    struct Case {
        const char* name;
        Image source;
    };
    Case cases[] = {
        {"8-bit packed", Image(tSRO_createImage(5, 3, kRGB, 8, 3, 0, false))},
        {"16-bit with alpha, reversed", Image(tSRO_createImage(5, 3, kRGB, 16, 3, 1, true))},
        {"16-bit bottom-up over caller memory",
         Image(tSRO_createImageWithSteps(memory.data() + 2 * 40, 5, 3, kRGB, 16, 3, -40, 8, 2))},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.source);
        tSRO_ColorImage& source = *c.source;
        for (int r = 0; r < 3; ++r)
            for (int p = 0; p < 5; ++p)
                for (int ch = 0; ch < 3; ++ch) {
                    const int v = (37 * r + 53 * p + 71 * ch) % 256;
                    if (source.is16Bit())
                        setWord(source, r, p, ch, uint16_t(v * 257 + r));
                    else
                        *source.samplePtr(r, p, ch) = uint8_t(v);
                }
        Image xyz(tSRO_createImage(5, 3, kXYZ, 16, 3, 0, false));
        ASSERT_TRUE(profile.convertImageToXYZ(&source, xyz.get()));
        for (int r = 0; r < 3; ++r)
            for (int p = 0; p < 5; ++p) {
                const double camera[3] = {sampleValue(source, r, p, 0), sampleValue(source, r, p, 1),
                                          sampleValue(source, r, p, 2)};
                double expected[3];
                ASSERT_TRUE(profile.convertToXYZ(camera, expected, 1));
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ(word(*xyz, r, p, ch), encode(expected[ch])) << "pixel " << r << "," << p;
            }
    }
}

TEST(DcpImageConversion, GrayProfileReadsTheCurveAsLightness)
{
    // No colour matrix: the profile's colour space is '1CLR' and one-channel images use the curve.
    const tSRO_ColorProfileDCP gray = profileWith({}, {{0.0, 0.0}, {1.0, 1.0}});
    ASSERT_EQ(gray.colorSpace(), kOneColour);
    const int samples[] = {0, 20, 51, 128, 255};
    Image source(tSRO_createImage(5, 1, kOneColour, 8, 1, 0, false));
    for (int p = 0; p < 5; ++p)
        *source->samplePtr(0, p, 0) = uint8_t(samples[p]);
    // An 'XYZ ' destination with a fourth channel: only the first three are written.
    Image xyz(tSRO_createImage(5, 1, kXYZ, 16, 4, 0, false));
    for (int p = 0; p < 5; ++p)
        setWord(*xyz, 0, p, 3, 0xABCD);
    ASSERT_TRUE(gray.convertImageToXYZ(source.get(), xyz.get()));
    const double white[3] = {0.96422, 1.0, 0.82521};
    for (int p = 0; p < 5; ++p) {
        SCOPED_TRACE(samples[p]);
        const double y = lightnessToY(100.0 * samples[p] / 255.0);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(word(*xyz, 0, p, c), encode(white[c] * y));
        EXPECT_EQ(word(*xyz, 0, p, 3), 0xABCD);
    }
    EXPECT_EQ(word(*xyz, 0, 4, 1), 32768);

    // A curve value of 0.5 is L* 50.
    const tSRO_ColorProfileDCP half = profileWith({}, {{0.0, 0.5}, {1.0, 0.5}});
    ASSERT_TRUE(half.convertImageToXYZ(source.get(), xyz.get()));
    EXPECT_EQ(word(*xyz, 0, 2, 1), encode(0.18418651851851852));
}

TEST(DcpImageConversion, SamplesAreLimitedToTheEncoding)
{
    // Camera (1, 1, 1) maps to XYZ (-0.1, 2.5, 0.5).
    Matrix inverse{};
    const double camera[9] = {-0.1, 0, 0, 0, 2.5, 0, 0, 0, 0.5};
    ASSERT_TRUE(tSRO_ColorimetryIF::invertMatrix(camera, inverse.data()));
    const tSRO_ColorProfileDCP profile = profileWith(inverse);
    Image source(tSRO_createImage(1, 1, kRGB, 8, 3, 0, false));
    std::memset(source->samplePtr(0, 0, 0), 255, 3);
    Image xyz(tSRO_createImage(1, 1, kXYZ, 16, 3, 0, false));
    ASSERT_TRUE(profile.convertImageToXYZ(source.get(), xyz.get()));
    EXPECT_EQ(word(*xyz, 0, 0, 0), 0);
    EXPECT_EQ(word(*xyz, 0, 0, 1), 65535);
    EXPECT_EQ(word(*xyz, 0, 0, 2), 16384);
}

TEST(DcpImageConversion, RefusesImagesThatDoNotFit)
{
    const tSRO_ColorProfileDCP rgbProfile = profileWith({1, 0, 0, 0, 1, 0, 0, 0, 1});
    const tSRO_ColorProfileDCP grayProfile = profileWith({}, {{0.0, 0.0}, {1.0, 1.0}});
    const tSRO_ColorProfileDCP curveless = profileWith({});
    tSRO_ColorProfileDCP unread;
    unread.setColorMatrix1({1, 0, 0, 0, 1, 0, 0, 0, 1});

    struct Case {
        const char* name;
        const tSRO_ColorProfileDCP* profile;
        Image source, destination;
    };
    auto image = [](int width, tSRO_Signature space, int bits, int channels) {
        return Image(tSRO_createImage(width, 2, space, bits, channels, 0, false));
    };
    Case cases[] = {
        {"widths differ", &rgbProfile, image(3, kRGB, 8, 3), image(2, kXYZ, 16, 3)},
        {"source not in the profile's space", &rgbProfile, image(3, iccSignature("CMYK"), 8, 3), image(3, kXYZ, 16, 3)},
        {"RGB image on a gray profile", &grayProfile, image(3, kRGB, 8, 3), image(3, kXYZ, 16, 3)},
        {"destination not XYZ", &rgbProfile, image(3, kRGB, 8, 3), image(3, iccSignature("Lab "), 16, 3)},
        {"8-bit destination", &rgbProfile, image(3, kRGB, 8, 3), image(3, kXYZ, 8, 3)},
        {"float destination", &rgbProfile, image(3, kRGB, 8, 3), image(3, kXYZ, 32, 3)},
        {"destination of two channels", &rgbProfile, image(3, kRGB, 8, 3), image(3, kXYZ, 16, 2)},
        {"float source", &rgbProfile, image(3, kRGB, 32, 3), image(3, kXYZ, 16, 3)},
        {"four-channel source", &rgbProfile, image(3, kRGB, 8, 4), image(3, kXYZ, 16, 3)},
        {"one channel on a matrix profile", &rgbProfile, image(3, kRGB, 8, 1), image(3, kXYZ, 16, 3)},
        {"gray profile without a curve", &curveless, image(3, kOneColour, 8, 1), image(3, kXYZ, 16, 3)},
        {"profile without bytes", &unread, image(3, kRGB, 8, 3), image(3, kXYZ, 16, 3)},
        {"no destination", &rgbProfile, image(3, kRGB, 8, 3), nullptr},
        {"no source", &rgbProfile, nullptr, image(3, kXYZ, 16, 3)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.source)
            std::memset(c.source->samplePtr(0, 0, 0), 0x40, 1);
        std::vector<uint8_t> before;
        if (c.destination)
            before.assign(c.destination->samplePtr(0, 0, 0),
                          c.destination->samplePtr(0, 0, 0) + c.destination->rowStep() * 2);
        EXPECT_FALSE(c.profile->convertImageToXYZ(c.source.get(), c.destination.get()));
        if (c.destination) {
            EXPECT_EQ(std::vector<uint8_t>(c.destination->samplePtr(0, 0, 0),
                                           c.destination->samplePtr(0, 0, 0) + c.destination->rowStep() * 2),
                      before);
        }
    }
}
