#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "WorldFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfile_MAX>;
using WorldPtr = std::unique_ptr<tSRO_ColorWorldIF>;

ProfilePtr builtIn(int type)
{
    return ProfilePtr(tSRO_ColorProfile_MAX::createBuiltIn(type));
}
enum { kGenericLab = 0, kGenericXYZ = 1, kAdobeRGB = 2, kSRGB = 3 };

double deltaE76(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// lcms2's own transform between two profiles' bytes, on doubles.
std::vector<double> lcmsConvert(const QByteArray& from, cmsUInt32Number inFormat, const QByteArray& to,
                                cmsUInt32Number outFormat, const std::vector<double>& in, int intent)
{
    LcmsProfile source = openLcms(from), destination = openLcms(to);
    LcmsTransform t(cmsCreateTransform(source.get(), inFormat, destination.get(), outFormat,
                                       cmsUInt32Number(intent), 0));
    EXPECT_TRUE(t);
    const size_t count = in.size() / T_CHANNELS(inFormat);
    std::vector<double> out(count * T_CHANNELS(outFormat));
    if (t)
        cmsDoTransform(t.get(), in.data(), out.data(), cmsUInt32Number(count));
    return out;
}

// lcms2's own transform from profile bytes into its built-in D50 Lab space.
std::vector<double> lcmsToLab(const QByteArray& profile, cmsUInt32Number format, const std::vector<double>& in,
                              int intent)
{
    LcmsProfile lab(cmsCreateLab4Profile(nullptr));
    return lcmsConvert(profile, format, saveLcms(lab.get()), TYPE_Lab_DBL, in, intent);
}

TEST(ColorWorld, SRGBToLabAgreesWithLcms)
{
    const ProfilePtr srgb = builtIn(kSRGB), lab = builtIn(kGenericLab);
    ASSERT_TRUE(srgb && lab);
    const WorldPtr world(srgb->createColorWorld(lab.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(world);
    std::vector<double> rgb;
    for (double r : {0.0, 0.3, 1.0})
        for (double g : {0.0, 0.55, 1.0})
            for (double b : {0.0, 0.8, 1.0})
                rgb.insert(rgb.end(), {r, g, b});
    const int count = int(rgb.size() / 3);
    std::vector<double> ours(rgb.size());
    ASSERT_TRUE(world->threeToLab(rgb.data(), ours.data(), count));
    const std::vector<double> theirs = lcmsToLab(srgb->data(), TYPE_RGB_DBL, rgb, INTENT_RELATIVE_COLORIMETRIC);
    for (int i = 0; i < count; ++i)
        EXPECT_LT(deltaE76(&ours[3 * i], &theirs[3 * i]), 0.02)
            << "rgb " << rgb[3 * i] << " " << rgb[3 * i + 1] << " " << rgb[3 * i + 2] << " ours " << ours[3 * i]
            << " " << ours[3 * i + 1] << " " << ours[3 * i + 2] << " lcms2 " << theirs[3 * i] << " "
            << theirs[3 * i + 1] << " " << theirs[3 * i + 2];
    // Public D50 values of sRGB white and red.
    EXPECT_NEAR(ours[3 * (count - 1)], 100.0, 0.05);
    const double red[3] = {1.0, 0.0, 0.0};
    double redLab[3];
    ASSERT_TRUE(world->threeToLab(red, redLab, 1));
    const double expected[3] = {54.29, 80.81, 69.89};
    EXPECT_LT(deltaE76(redLab, expected), 0.5);

    // And back: Lab to sRGB returns the device values.
    std::vector<double> back(rgb.size());
    const WorldPtr inverse(lab->createColorWorld(srgb.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(inverse);
    ASSERT_TRUE(inverse->labTo3(ours.data(), back.data(), count));
    for (size_t i = 0; i < rgb.size(); ++i)
        EXPECT_NEAR(back[i], rgb[i], 2e-3) << "value " << i;
}

TEST(ColorWorld, EachIntentReachesItsTable)
{
    const ProfilePtr source(tSRO_ColorProfile_MAX::createFromData(intentTestProfile()));
    const ProfilePtr lab = builtIn(kGenericLab);
    ASSERT_TRUE(source && lab);
    const double rgb[3] = {0.5, 0.5, 0.5};
    struct Case {
        const char* name;
        int intent;
        double lightness; // < 0: lcms2's own absolute colorimetric result
    };
    const Case cases[] = {
        {"perceptual", 0, 45.0},
        {"relative", 1, 55.0},
        {"saturation", 2, 65.0},
        {"absolute", 3, -1.0},
        {"out of range means perceptual", 7, 45.0},
        {"negative means perceptual", -1, 45.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorldPtr world(source->createColorWorld(lab.get(), c.intent));
        ASSERT_TRUE(world);
        double out[3];
        ASSERT_TRUE(world->threeToLab(rgb, out, 1));
        double expected = c.lightness;
        if (expected < 0.0)
            expected = lcmsToLab(source->data(), TYPE_RGB_DBL, {0.5, 0.5, 0.5}, INTENT_ABSOLUTE_COLORIMETRIC)[0];
        EXPECT_NEAR(out[0], expected, 0.05);
        EXPECT_NEAR(out[1], 0.0, 0.05);
    }
    // The absolute result differs from the relative one through the 90 % media white.
    EXPECT_LT(lcmsToLab(source->data(), TYPE_RGB_DBL, {0.5, 0.5, 0.5}, INTENT_ABSOLUTE_COLORIMETRIC)[0], 54.0);
    EXPECT_FALSE(source->createColorWorld(lab.get(), tSRO_ColorWorldIF::RelativeBlackPointScaled));
}

TEST(ColorWorld, CmykValuesTravelOnZeroToOne)
{
    // lcms2 runs CMYK doubles on 0..100; the world's callers use 0..1.
    const QByteArray bytes = cmykTestProfile();
    const ProfilePtr cmyk(tSRO_ColorProfile_MAX::createFromData(bytes));
    const ProfilePtr lab = builtIn(kGenericLab);
    ASSERT_TRUE(cmyk && lab);
    const WorldPtr toLab(cmyk->createColorWorld(lab.get(), tSRO_ColorWorldIF::Perceptual));
    const WorldPtr toInk(lab->createColorWorld(cmyk.get(), tSRO_ColorWorldIF::Perceptual));
    ASSERT_TRUE(toLab && toInk);

    const std::vector<double> ink = {0.0, 0.0, 0.0, 0.0, 0.5, 0.2, 0.0, 0.1, 0.3, 0.6, 0.9, 0.4};
    std::vector<double> percent;
    for (double v : ink)
        percent.push_back(100.0 * v);
    double ours[9];
    ASSERT_TRUE(toLab->fourToLab(ink.data(), ours, 3));
    const std::vector<double> theirs =
        lcmsConvert(bytes, TYPE_CMYK_DBL, lab->data(), TYPE_Lab_DBL, percent, INTENT_PERCEPTUAL);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(deltaE76(&ours[3 * i], &theirs[3 * i]), 0.01) << "colour " << i;
    EXPECT_NEAR(ours[0], 95.0, 0.1);

    const std::vector<double> labs = {0.0, -100.0, 100.0, 100.0, 127.0, -50.0, 40.0, 10.0, 20.0};
    double out[12];
    ASSERT_TRUE(toInk->labTo4(labs.data(), out, 3));
    const std::vector<double> expected =
        lcmsConvert(lab->data(), TYPE_Lab_DBL, bytes, TYPE_CMYK_DBL, labs, INTENT_PERCEPTUAL);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(out[i], expected[size_t(i)] / 100.0, 1e-4) << "value " << i;
    EXPECT_GT(out[3], 0.5); // black ink for the darkest colour
}

TEST(ColorWorld, XyzScaleIsZeroToHundred)
{
    const ProfilePtr srgb = builtIn(kSRGB), xyz = builtIn(kGenericXYZ);
    ASSERT_TRUE(srgb && xyz);
    const WorldPtr toXYZ(srgb->createColorWorld(xyz.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    const WorldPtr fromXYZ(xyz->createColorWorld(srgb.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(toXYZ && fromXYZ);
    const double white[3] = {1.0, 1.0, 1.0};
    double out[3];
    ASSERT_TRUE(toXYZ->threeToXYZ(white, out, 1));
    EXPECT_NEAR(out[0], 96.422, 0.05);
    EXPECT_NEAR(out[1], 100.0, 0.05);
    EXPECT_NEAR(out[2], 82.521, 0.05);
    const double gray[3] = {0.4, 0.4, 0.4};
    double back[3];
    ASSERT_TRUE(toXYZ->threeToXYZ(gray, out, 1));
    ASSERT_TRUE(fromXYZ->xyzTo3(out, back, 1));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], 0.4, 1e-3);
}

TEST(ColorWorld, InPlaceEqualsSeparateArrays)
{
    const ProfilePtr srgb = builtIn(kSRGB), adobe = builtIn(kAdobeRGB);
    ASSERT_TRUE(srgb && adobe);
    const WorldPtr world(srgb->createColorWorld(adobe.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(world);
    const double in[6] = {0.9, 0.1, 0.2, 0.25, 0.5, 0.75};
    double out[6], inPlace[6];
    std::copy(in, in + 6, inPlace);
    ASSERT_TRUE(world->threeTo3(in, out, 2));
    ASSERT_TRUE(world->threeTo3InPlace(inPlace, 2));
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(inPlace[i], out[i]);
    EXPECT_GT(std::fabs(out[0] - in[0]), 0.05); // a real conversion, not a copy
}

TEST(ColorWorld, RefusesWhatItCannotConvert)
{
    const ProfilePtr srgb = builtIn(kSRGB), lab = builtIn(kGenericLab);
    ASSERT_TRUE(srgb && lab);
    tSRO_ColorProfileDCP dcp;
    tSRO_ColorProfileDCP::Matrix identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    dcp.setColorMatrix1(identity);
    dcp.serialize();
    EXPECT_FALSE(srgb->createColorWorld(nullptr, tSRO_ColorWorldIF::Perceptual));
    EXPECT_FALSE(srgb->createColorWorld(&dcp, tSRO_ColorWorldIF::Perceptual));
    const tSRO_ColorProfile_MAX broken(QByteArray("not a profile"));
    EXPECT_FALSE(srgb->createColorWorld(&broken, tSRO_ColorWorldIF::Perceptual));
    // A header naming a colour space no library knows (0xE4595A20): opened, never converted.
    QFile unknownSpace(testsupport::sharedDataPath("found-inputs/icc-unknown-colour-space-header.icc"));
    ASSERT_TRUE(unknownSpace.open(QIODevice::ReadOnly));
    const tSRO_ColorProfile_MAX unknown(unknownSpace.readAll());
    ASSERT_TRUE(unknown.isValid());
    EXPECT_EQ(unknown.colorSpace(), 0xE4595A20u);
    EXPECT_FALSE(WorldPtr(unknown.createColorWorld(lab.get(), tSRO_ColorWorldIF::Perceptual)));
    EXPECT_FALSE(WorldPtr(lab->createColorWorld(&unknown, tSRO_ColorWorldIF::Perceptual)));

    const WorldPtr world(srgb->createColorWorld(lab.get(), tSRO_ColorWorldIF::Perceptual));
    ASSERT_TRUE(world);
    double in[4] = {0.1, 0.2, 0.3, 0.4};
    const double sentinel = -12345.0;
    double out[4] = {sentinel, sentinel, sentinel, sentinel};
    struct Case {
        const char* name;
        bool result;
    };
    const Case cases[] = {
        {"four channels in, the world takes three", world->fourToLab(in, out, 1)},
        {"four channels out, the world gives Lab", world->labTo4(in, out, 1)},
        {"xyzTo4 never converts", world->xyzTo4(in, out, 1)},
        {"fourToXYZ never converts", world->fourToXYZ(in, out, 1)},
        {"no colours", world->threeToLab(in, out, 0)},
        {"negative count", world->threeToLab(in, out, -3)},
        {"no input", world->threeToLab(nullptr, out, 1)},
        {"no output", world->threeToLab(in, nullptr, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.result);
    }
    for (double v : out)
        EXPECT_EQ(v, sentinel);
}

} // namespace

namespace {

TEST(ColorWorldImage, FloatSamplesAboveOneAreCompressed)
{
    // sRGB to sRGB leaves values as they are, so the float destination shows
    // what reached the transform.
    const ProfilePtr srgb = builtIn(kSRGB);
    const WorldPtr world(srgb->createColorWorld(srgb.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(world);
    struct Case {
        const char* name;
        float samples[3];
        double expected[3];
    };
    const double log4 = std::log(4.0);
    const Case cases[] = {
        // 4 itself maps to about 1.06, which the library clips to 1.
        {"largest sample 4", {1.0f, 2.0f, 4.0f}, {1.0 / 12.0, (std::log(2.0) + 1.0 / 12.0) / log4, 1.0}},
        {"all within 0..1 pass unchanged", {0.25f, 1.0f, 0.5f}, {0.25, 1.0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImagePtr in(tSRO_createImage(1, 1, iccSignature("RGB "), 32, 3, 0, false));
        const ImagePtr out(tSRO_createImage(1, 1, iccSignature("RGB "), 32, 3, 0, false));
        ASSERT_TRUE(in && out);
        for (int k = 0; k < 3; ++k)
            setSample(*in, 0, 0, k, c.samples[k]);
        ASSERT_TRUE(world->convertImage(in.get(), out.get()));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sampleAt(*out, 0, 0, k), c.expected[k], 2e-4) << "channel " << k;
    }
}

TEST(ColorWorldImage, StoresClampedIntegersAndZeroesFurtherChannels)
{
    // Adobe RGB green lies outside linear sRGB: its red comes out below 0.
    const ProfilePtr adobe = builtIn(kAdobeRGB);
    const ProfilePtr linear(tSRO_ColorProfile_MAX::createFromData(linearRGBProfile()));
    ASSERT_TRUE(linear);
    const WorldPtr world(adobe->createColorWorld(linear.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(world);
    const double green[3] = {0.0, 1.0, 0.0};
    double expected[3];
    ASSERT_TRUE(world->threeTo3(green, expected, 1));
    ASSERT_LT(expected[0], 0.0);

    const ImagePtr in(tSRO_createImage(2, 1, iccSignature("RGB "), 16, 3, 0, false));
    const ImagePtr out(tSRO_createImage(2, 1, iccSignature("RGB "), 8, 4, 0, false));
    ASSERT_TRUE(in && out);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k)
            setSample(*in, 0, p, k, p == 0 ? green[k] * 65535 : 32768);
    for (int p = 0; p < 2; ++p)
        setSample(*out, 0, p, 3, 200);
    ASSERT_TRUE(world->convertImage(in.get(), out.get()));
    EXPECT_EQ(sampleAt(*out, 0, 0, 0), 0.0);
    EXPECT_EQ(sampleAt(*out, 0, 0, 1), 255.0);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(sampleAt(*out, 0, p, 3), 0.0) << "pixel " << p;
}

TEST(ColorWorldImage, RefusesImagesThatDoNotFit)
{
    const ProfilePtr srgb = builtIn(kSRGB), lab = builtIn(kGenericLab);
    const WorldPtr world(srgb->createColorWorld(lab.get(), tSRO_ColorWorldIF::RelativeColorimetric));
    ASSERT_TRUE(world);
    const ImagePtr rgb(tSRO_createImage(2, 2, iccSignature("RGB "), 8, 3, 0, false));
    const ImagePtr narrow(tSRO_createImage(1, 2, iccSignature("Lab "), 16, 3, 0, false));
    const ImagePtr oneChannel(tSRO_createImage(2, 2, iccSignature("RGB "), 8, 1, 0, false));
    const ImagePtr labOut(tSRO_createImage(2, 2, iccSignature("Lab "), 16, 3, 0, false));
    ASSERT_TRUE(rgb && narrow && oneChannel && labOut);
    setSample(*labOut, 0, 0, 0, 1234);
    EXPECT_FALSE(world->convertImage(rgb.get(), narrow.get()));
    EXPECT_FALSE(world->convertImage(oneChannel.get(), labOut.get()));
    EXPECT_FALSE(world->convertImage(nullptr, labOut.get()));
    EXPECT_FALSE(world->convertImage(rgb.get(), nullptr));
    EXPECT_EQ(sampleAt(*labOut, 0, 0, 0), 1234.0);
}

} // namespace
