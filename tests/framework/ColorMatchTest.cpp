/*
 * Tests colour matches, which join a source and a destination profile and convert colour arrays or
 * whole images between them. A match is created from two profiles, an intent and two black points;
 * then a conversion runs and is compared with lcms2, with plain arithmetic or, for images, with
 * the match's own array conversions. Under the scaled intent, black points of zero or more are
 * used as given and negative ones are measured from the profiles. Conversions report refusal by
 * returning false, so the failure tests check that result and, for images, that the destination
 * kept its samples.
 */
#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include "ImageFixtures.h"
#include "WorldFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;

// XYZ is on the scale where white has Y 100, the one the match's conversions use. XYZ tags in
// profiles and lcms2's floating-point XYZ use Y 1 instead.
constexpr double kD50[3] = {96.422, 100.0, 82.521};
enum { kRelative = tSRO_ColorWorldIF::RelativeColorimetric, kScaled = tSRO_ColorWorldIF::RelativeBlackPointScaled };

double deltaE76(const double* a, const double* b)
{
    // Plain Euclidean distance, so the three values must already be L*, a* and b* in their natural
    // units, not encoded samples.
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(ColorMatch, SRGBToLabAgreesWithLcms)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), lab(tSRO_createGenericLabProfile());
    ASSERT_TRUE(srgb && lab);
    const MatchPtr match(tSRO_createColorMatch(srgb.get(), lab.get(), kRelative, -2, -2));
    ASSERT_TRUE(match);
    // Red, green, a mixed blue and white, as packed triples of 0..1 device values. The last
    // argument of a conversion counts colours, not numbers, hence 4 for 12 values.
    const double rgb[12] = {1, 0, 0, 0, 1, 0, 0.2, 0.4, 0.9, 1, 1, 1};
    double ours[12];
    ASSERT_TRUE(match->rgbToLab(rgb, ours, 4));

    // lcms2 reads the very bytes of our sRGB profile, so a difference can only come from the
    // conversion and not from two definitions of sRGB. Its double formats use 0..1 for RGB and
    // 0..100 for L*, which allows a direct comparison.
    LcmsProfile source = openLcms(srgb->data()), lab4(cmsCreateLab4Profile(nullptr));
    LcmsTransform t(cmsCreateTransform(source.get(), TYPE_RGB_DBL, lab4.get(), TYPE_Lab_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(t);
    double theirs[12];
    cmsDoTransform(t.get(), rgb, theirs, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(deltaE76(ours + 3 * i, theirs + 3 * i), 0.02) << "colour " << i;

    // The match keeps its own copies: the caller's profiles may go.
    EXPECT_NE(match->source(), srgb.get());
    EXPECT_EQ(match->source()->colorSpace(), iccSignature("RGB "));
}

// Intent 4 moves the source black point onto the destination's and keeps D50 white.
TEST(ColorMatch, BlackPointScalingThroughXYZ)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), xyz(tSRO_createGenericXYZProfile());
    ASSERT_TRUE(srgb && xyz);
    const double rgb[6] = {0, 0, 0, 1, 1, 1};
    struct Case {
        const char* name;
        double sourceBlack, destinationBlack;
        double black[3]; // expected XYZ of device black
    };
    // The expected black is the destination's share of D50, not of Y alone: 5 % of (96.422, 100,
    // 82.521) is (4.8211, 5, 4.12605). This keeps the black neutral.
    const Case cases[] = {
        {"equal black points change nothing", 0.0, 0.0, {0.0, 0.0, 0.0}},
        {"black lifted to Y 5", 0.0, 5.0, {4.8211, 5.0, 4.12605}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchPtr match(tSRO_createColorMatch(srgb.get(), xyz.get(), kScaled, c.sourceBlack, c.destinationBlack));
        double out[6];
        ASSERT_TRUE(match->rgbToXYZ(rgb, out, 2, false, false));
        for (int k = 0; k < 3; ++k) {
            // The first triple is device black and the second device white. White must stay at D50
            // in both cases, since scaling may move only the dark end.
            EXPECT_NEAR(out[k], c.black[k], 2e-3);
            EXPECT_NEAR(out[3 + k], kD50[k], 0.05);
        }
        EXPECT_EQ(match->sourceBlackY(), c.sourceBlack);
        EXPECT_EQ(match->destinationBlackY(), c.destinationBlack);
    }
}

TEST(ColorMatch, MeasuredBlackPointMapsToDestinationBlack)
{
    const QByteArray lifted = liftedBlackRGBProfile();
    const ProfilePtr source(tSRO_createProfileFromData(lifted)), lab(tSRO_createGenericLabProfile());
    ASSERT_TRUE(source && lab);

    // The independent black point: XYZ 0 into the profile (perceptual) and back (relative), by lcms2.
    LcmsProfile p = openLcms(lifted), xyzSpace(cmsCreateXYZProfile());
    // Going in with the perceptual intent finds the darkest device colour, and coming back with
    // the relative one tells its real XYZ. The array xyz first holds the zero input and is then
    // overwritten with the result.
    LcmsTransform in(cmsCreateTransform(xyzSpace.get(), TYPE_XYZ_DBL, p.get(), TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0));
    LcmsTransform out(cmsCreateTransform(p.get(), TYPE_RGB_DBL, xyzSpace.get(), TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(in && out);
    double xyz[3] = {0, 0, 0}, device[3];
    cmsDoTransform(in.get(), xyz, device, 1);
    cmsDoTransform(out.get(), device, xyz, 1);
    const double blackY = 100.0 * xyz[1];
    // Guards the fixture: with a black near zero, the relative and the scaled result would be too
    // close to tell apart.
    ASSERT_NEAR(blackY, 3.0, 0.1);

    const MatchPtr match(tSRO_createColorMatch(source.get(), lab.get(), kRelative, -2, -2));
    const double rgb[6] = {0, 0, 0, 1, 1, 1};
    double labOut[6];
    ASSERT_TRUE(match->rgbToLab(rgb, labOut, 2));
    // For Y 3 this is 116 * cbrt(0.03) - 16, about L* 20. The cube-root branch of the L* formula
    // applies because 0.03 is above its limit of about 0.0089.
    EXPECT_NEAR(labOut[0], 116.0 * std::cbrt(blackY / 100.0) - 16.0, 0.2); // relative keeps the lifted black
    // The relative intent needs no black points, so none has been measured yet; the -2 passed at
    // creation reads back as -1.
    EXPECT_EQ(match->sourceBlackY(), -1.0);

    // Changing the intent on a match that has already converted must affect the next conversion.
    // That conversion also measures the black points, so they are read only after it.
    match->setIntent(kScaled);
    ASSERT_TRUE(match->rgbToLab(rgb, labOut, 2));
    EXPECT_NEAR(match->sourceBlackY(), blackY, 0.05);
    EXPECT_EQ(match->destinationBlackY(), 0.0);
    EXPECT_NEAR(labOut[0], 0.0, 0.3);
    EXPECT_NEAR(labOut[3], 100.0, 0.05);

    // A copy takes the black points in use and converts alike.
    const MatchPtr copy(tSRO_cloneColorMatch(match.get()));
    ASSERT_TRUE(copy);
    double copied[6];
    ASSERT_TRUE(copy->rgbToLab(rgb, copied, 2));
    EXPECT_EQ(copy->sourceBlackY(), match->sourceBlackY());
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(copied[i], labOut[i]);
}

TEST(ColorMatch, BlackPointsThatCannotScaleFail)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), xyz(tSRO_createGenericXYZProfile());
    const QByteArray grayBytes = [] {
        // The profile takes its own copy of the curve, so the curve is freed at once. The bytes
        // are saved before the lambda's profile handle closes.
        cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
        LcmsProfile gray(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
        cmsFreeToneCurve(gamma);
        return saveLcms(gray.get());
    }();
    const ProfilePtr gray(tSRO_createProfileFromData(grayBytes));
    ASSERT_TRUE(srgb && xyz && gray);
    const double rgb[3] = {0.5, 0.5, 0.5};
    double out[3];
    struct Case {
        const char* name;
        double sourceBlack, destinationBlack;
    };
    // Scaling from one black to the other multiplies by (100 - destination) / (100 - source). A
    // source black of 100 makes the divisor zero, and a destination black of 150 gives -0.5, which
    // would turn light and dark around.
    const Case cases[] = {
        {"source black at 100", 100.0, 0.0},
        {"destination black above 100", 0.0, 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchPtr match(tSRO_createColorMatch(srgb.get(), xyz.get(), kScaled, c.sourceBlack, c.destinationBlack));
        EXPECT_FALSE(match->rgbToXYZ(rgb, out, 1, false, false));
    }
    // A gray source has no black point to measure (-1).
    const MatchPtr match(tSRO_createColorMatch(gray.get(), xyz.get(), kScaled, -1, -1));
    EXPECT_FALSE(match->rgbToXYZ(rgb, out, 1, false, false));
}

TEST(ColorMatch, RefusesMismatchedSpacesAndMissingProfiles)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), lab(tSRO_createGenericLabProfile());
    ASSERT_TRUE(srgb && lab);
    const MatchPtr toLab(tSRO_createColorMatch(srgb.get(), lab.get(), kRelative, -1, -1));
    const MatchPtr noDestination(tSRO_createColorMatch(srgb.get(), nullptr, kRelative, -1, -1));
    const MatchPtr noSource(tSRO_createColorMatch(nullptr, lab.get(), kRelative, -1, -1));
    double in[12] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    double out[12];
    struct Case {
        const char* name;
        bool result;
    };
    // The conversions run while this array is being built, so the loop below only reports their
    // results under the matching name.
    const Case cases[] = {
        {"Lab to RGB on an RGB-to-Lab match", toLab->labToRGB(in, out, 1)},
        {"RGB to XYZ on an RGB-to-Lab match", toLab->rgbToXYZ(in, out, 1, false, false)},
        {"CMYK to Lab on an RGB-to-Lab match", toLab->cmykToLab(in, out, 1)},
        {"RGB to RGB on an RGB-to-Lab match", toLab->rgbToRGB(in, out, 1)},
        {"no colours", toLab->rgbToLab(in, out, 0)},
        {"no input array", toLab->rgbToLab(nullptr, out, 1)},
        {"no output array", toLab->rgbToLab(in, nullptr, 1)},
        {"no destination profile", noDestination->rgbToLab(in, out, 1)},
        {"no source profile", noSource->rgbToLab(in, out, 1)},
        {"four channels to Lab never runs through XYZ", [&] {
             const MatchPtr m(tSRO_createColorMatch(srgb.get(), lab.get(), kScaled, 0, 0));
             return m->cmykToLab(in, out, 1);
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.result);
    }
    EXPECT_FALSE(noDestination->hasDestination());

    // A path that does not open changes nothing; one that does completes the match.
    noDestination->setDestination(QStringLiteral("/nonexistent/profile.icc"));
    EXPECT_FALSE(noDestination->hasDestination());
    noDestination->setDestination(lab.get());
    EXPECT_TRUE(noDestination->rgbToLab(in, out, 1));
}

TEST(ColorMatch, SourceEditsRebuildTheWorlds)
{
    // The test profile's media white is 90 % of D50; once it is D50, absolute
    // colorimetric gives the relative table's L* 55 for gray 0.5.
    const ProfilePtr source(tSRO_createProfileFromData(intentTestProfile())), lab(tSRO_createGenericLabProfile());
    ASSERT_TRUE(source && lab);
    const MatchPtr match(
        tSRO_createColorMatch(source.get(), lab.get(), tSRO_ColorWorldIF::AbsoluteColorimetric, -1, -1));
    const double gray[3] = {0.5, 0.5, 0.5};
    double before[3], after[3], wtpt[3];
    // Converting before the edit matters: it makes the match build its transform for the old
    // white, and the later result is right only if that transform is replaced. L* 55 means Y
    // 0.229; times 0.9 that is 0.206, or about L* 52.5, hence the limit of 54.
    ASSERT_TRUE(match->rgbToLab(gray, before, 1));
    EXPECT_LT(before[0], 54.0);
    ASSERT_TRUE(match->getSourceXYZTag(iccSignature("wtpt"), wtpt));
    // Tag values are stored as fixed-point numbers with 16 fractional bits, so 0.9 does not come
    // back exactly.
    EXPECT_NEAR(wtpt[1], 0.9, 1e-4);
    const double d50[3] = {0.9642, 1.0, 0.8249};
    ASSERT_TRUE(match->setSourceXYZTag(iccSignature("wtpt"), d50));
    ASSERT_TRUE(match->rgbToLab(gray, after, 1));
    EXPECT_NEAR(after[0], 55.0, 0.05);
    // The caller's profile is not touched.
    ASSERT_TRUE(source->getXYZTag(iccSignature("wtpt"), wtpt));
    EXPECT_NEAR(wtpt[1], 0.9, 1e-4);
}

TEST(ColorMatch, XyzFlagsUseLuminanceOnlyWhenPresent)
{
    // sRGB carries a 'lumi' tag (Y 80 cd/m2); Generic XYZ has none.
    const ProfilePtr srgb(tSRO_createSRGBProfile()), xyz(tSRO_createGenericXYZProfile());
    ASSERT_TRUE(srgb && xyz);
    double lumi[3];
    ASSERT_TRUE(srgb->getXYZTag(iccSignature("lumi"), lumi));
    const MatchPtr toXYZ(tSRO_createColorMatch(srgb.get(), xyz.get(), kRelative, -1, -1));
    const double rgb[3] = {1, 1, 1};
    double plain[3], scaled[3];
    ASSERT_TRUE(toXYZ->rgbToXYZ(rgb, plain, 1, false, false));
    ASSERT_TRUE(toXYZ->rgbToXYZ(rgb, scaled, 1, false, true));
    // The tag's Y is taken as a percentage: 80 gives the factor 0.8, so a white of Y 100 comes out
    // as 80.
    EXPECT_NEAR(scaled[1], plain[1] * lumi[1] * 0.01, 1e-6);

    // Generic XYZ has no 'lumi': the flag leaves the values as they are.
    const MatchPtr fromXYZ(tSRO_createColorMatch(xyz.get(), srgb.get(), kRelative, -1, -1));
    double a[3], b[3];
    ASSERT_TRUE(fromXYZ->xyzToRGB(plain, a, 1, false, false));
    ASSERT_TRUE(fromXYZ->xyzToRGB(plain, b, 1, false, true));
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-9);
}

} // namespace

namespace {

// Fills an RGB image with a ramp of colours and returns them as 0..1 triples.
std::vector<double> fillRamp(tSRO_ColorImageIF& image)
{
    const double maximum = image.is8Bit() ? 255.0 : 65535.0;
    std::vector<double> colours;
    for (int r = 0; r < image.height(); ++r)
        for (int p = 0; p < image.width(); ++p)
            for (int c = 0; c < 3; ++c) {
                // The steps differ for row, pixel and channel, so mixed-up indices give a
                // different colour. The remainder keeps values below 1: row 0, pixel 1, channel 2
                // gives 1.12 and so 0.12.
                const double v = std::fmod(0.13 + 0.29 * r + 0.17 * p + 0.41 * c, 1.0);
                const double stored = std::floor(v * maximum + 0.5);
                setSample(image, r, p, c, stored);
                // The rounded value is returned, not v, so the array conversion starts from
                // exactly what the image holds. In 16 bits 0.13 is stored as 8520 and returned as
                // 8520 / 65535. The order is row, pixel, channel, so pixel i starts at 3 * i.
                colours.push_back(stored / maximum);
            }
    return colours;
}

TEST(ColorMatchImage, AgreesWithColourConversionPixelByPixel)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), adobe(tSRO_createProfileFromPath(tSRO_builtInProfilePath(2)));
    const ProfilePtr xyz(tSRO_createGenericXYZProfile());
    ASSERT_TRUE(srgb && adobe && xyz);
    const int w = 5, h = 3;
    // Rows bottom-up with padding, pixels with an extra sample, channels reversed.
    std::vector<uint16_t> strided(size_t(h) * (w * 4 + 3) + 8, 0);
    // Steps are in bytes while the buffer counts 16-bit words, hence the factor 2. A row takes 5 *
    // 4 + 3 = 23 words, so the step to the next row is -46 bytes.
    const int64_t rowStep = -int64_t(w * 4 + 3) * 2;
    // Points at channel 0 of the first pixel in the top row, which is stored last: 2 * 23 + 2 =
    // word 48. Channels run downwards from there, so the added 2 keeps channel 2 of the bottom row
    // at word 0 instead of before the buffer.
    uint16_t* origin = strided.data() + size_t(h - 1) * (w * 4 + 3) + 2;
    struct Case {
        const char* name;
        const tSRO_ColorProfileIF* destination;
        int intent;
        double destinationBlack;
        bool stridedSource;
        int destinationBits;
        double tolerance; // in destination steps
    };
    const Case cases[] = {
        {"relative, packed 16-bit into 8-bit", adobe.get(), kRelative, -1, false, 8, 1.0},
        {"relative, strided 16-bit into 16-bit", adobe.get(), kRelative, -1, true, 16, 2.0},
        {"black-point scaled into XYZ", xyz.get(), kScaled, 5.0, false, 16, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchPtr match(tSRO_createColorMatch(srgb.get(), c.destination, c.intent, 0.0, c.destinationBlack));
        const tSRO_Signature outSpace = c.destination->colorSpace();
        const ImagePtr source(c.stridedSource ? tSRO_createImageWithSteps(origin, w, h, iccSignature("RGB "), 16, 3,
                                                                          rowStep, 8, -2)
                                              : tSRO_createImage(w, h, iccSignature("RGB "), 16, 3, 0, false));
        const ImagePtr destination(tSRO_createImage(w, h, outSpace, c.destinationBits, 3, 0, false));
        ASSERT_TRUE(source && destination);
        const std::vector<double> colours = fillRamp(*source);
        const int count = w * h;
        std::vector<double> expected(colours.size());
        // Colour conversions give device values 0..1, or XYZ whose 100 the image stores as 0.5.
        double scale = c.destinationBits == 8 ? 255.0 : 65535.0;
        if (outSpace == iccSignature("XYZ ")) {
            ASSERT_TRUE(match->rgbToXYZ(colours.data(), expected.data(), count, false, false));
            // One XYZ unit is 65535 * 0.005 = 327.675 steps, so Y 100 is stored as about 32768.
            // The tolerance is in the same steps.
            scale *= 0.005;
        } else {
            ASSERT_TRUE(match->rgbToRGB(colours.data(), expected.data(), count));
        }
        ASSERT_TRUE(match->convertImage(source.get(), destination.get()));
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(sampleAt(*destination, i / w, i % w, k), expected[size_t(3 * i + k)] * scale, c.tolerance)
                    << "pixel " << i << " channel " << k;
    }
}

TEST(ColorMatchImage, QImageConvertsInPlace)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), adobe(tSRO_createProfileFromPath(tSRO_builtInProfilePath(2)));
    ASSERT_TRUE(srgb && adobe);
    const MatchPtr match(tSRO_createColorMatch(srgb.get(), adobe.get(), kRelative, -1, -1));
    QImage image(3, 2, QImage::Format_ARGB32);
    std::vector<double> colours;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The format is not premultiplied, so the half-transparent alpha leaves the colour
            // channels alone. It must also come through the conversion unchanged. The factors keep
            // each channel within 0..255 for this 3 x 2 image.
            const QRgb rgb = qRgba(40 + 80 * x, 200 - 90 * y, 30 * x + 60 * y, 128);
            image.setPixel(x, y, rgb);
            colours.insert(colours.end(), {qRed(rgb) / 255.0, qGreen(rgb) / 255.0, qBlue(rgb) / 255.0});
        }
    std::vector<double> expected(colours.size());
    // The expected colours come from the values collected above, because the next call writes over
    // the image it reads.
    ASSERT_TRUE(match->rgbToRGB(colours.data(), expected.data(), 6));
    ASSERT_TRUE(match->convertQImage(image, image));
    for (int i = 0; i < 6; ++i) {
        const QRgb got = image.pixel(i % 3, i / 3);
        EXPECT_NEAR(qRed(got), expected[size_t(3 * i)] * 255, 1.0) << "pixel " << i;
        EXPECT_NEAR(qGreen(got), expected[size_t(3 * i + 1)] * 255, 1.0) << "pixel " << i;
        EXPECT_NEAR(qBlue(got), expected[size_t(3 * i + 2)] * 255, 1.0) << "pixel " << i;
        EXPECT_EQ(qAlpha(got), 128);
    }
    QImage wrongFormat(3, 2, QImage::Format_RGB888);
    EXPECT_FALSE(match->convertQImage(wrongFormat, image));
}

TEST(ColorMatchImage, DcpSourceGoesThroughTheCameraProfile)
{
    // Camera = diag(2, 1, 0.5) x XYZ, so the profile gives XYZ = (r / 2, g, 2 b).
    tSRO_ColorProfileDCP dcp;
    // Only one matrix is set, and being diagonal it can be inverted by hand, which is what makes
    // the expected XYZ below simple arithmetic.
    dcp.setColorMatrix1({2, 0, 0, 0, 1, 0, 0, 0, 0.5});
    dcp.setCalibrationIlluminants(21, 0);
    dcp.setProfileName(QStringLiteral("diagonal"));
    // The profile is serialised after its fields are set and before any match is made from it.
    ASSERT_TRUE(dcp.serialize());
    const ProfilePtr lab(tSRO_createGenericLabProfile());
    const ImagePtr source(tSRO_createImage(2, 1, iccSignature("RGB "), 8, 3, 0, false));
    const ImagePtr destination(tSRO_createImage(2, 1, iccSignature("Lab "), 16, 3, 0, false));
    ASSERT_TRUE(source && destination);
    const double camera[2][3] = {{102, 153, 51}, {255, 255, 255}};
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 3; ++k)
            setSample(*source, 0, p, k, camera[p][k]);
    // Black points cannot be measured on a camera profile; given ones (equal
    // here, so no scaling) let the XYZ route run from the camera profile's own XYZ.
    struct Case {
        const char* name;
        int intent;
        double black;
    };
    const Case cases[] = {{"relative", kRelative, -1}, {"black-point scaled with given black points", kScaled, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchPtr match(tSRO_createColorMatch(&dcp, lab.get(), c.intent, c.black, c.black));
        ASSERT_TRUE(match->convertImage(source.get(), destination.get()));
        const double white[3] = {96.422, 100.0, 82.521};
        for (int p = 0; p < 2; ++p) {
            // Pixel 0 gives 102 / 255 / 2 = 0.2, 153 / 255 = 0.6 and 51 / 255 * 2 = 0.4, so XYZ
            // (20, 60, 40). Full camera values give (50, 100, 200), which is far from D50, so a
            // conversion that treated them as white would be caught.
            const double xyz[3] = {camera[p][0] / 255 / 2 * 100, camera[p][1] / 255 * 100,
                                   camera[p][2] / 255 * 2 * 100};
            const auto expected = tSRO_ColorimetryIF::xyzToLabPercent(xyz, white);
            // Undoes the 16-bit Lab encoding: L* fills the range with 0..100, while a* and b* run
            // from -128 to 127. An a* of 0 is therefore stored as 32896.
            const double got[3] = {sampleAt(*destination, 0, p, 0) / 65535 * 100,
                                   sampleAt(*destination, 0, p, 1) / 65535 * 255 - 128,
                                   sampleAt(*destination, 0, p, 2) / 65535 * 255 - 128};
            EXPECT_LT(deltaE76(got, expected.data()), 0.3)
                << "pixel " << p << ": " << got[0] << " " << got[1] << " " << got[2] << " expected " << expected[0]
                << " " << expected[1] << " " << expected[2];
        }
        // The DCP's colour space is RGB: a Lab image is no source for it.
        EXPECT_FALSE(match->convertImage(destination.get(), destination.get()));
    }
    // Negative black points ask for measuring, which a camera profile does not allow, so the
    // conversion that worked with given ones must now fail.
    const MatchPtr measured(tSRO_createColorMatch(&dcp, lab.get(), kScaled, -1, -1));
    EXPECT_FALSE(measured->convertImage(source.get(), destination.get()));
}

TEST(ColorMatchImage, MismatchedImagesLeaveTheDestinationAlone)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), lab(tSRO_createGenericLabProfile());
    const MatchPtr match(tSRO_createColorMatch(srgb.get(), lab.get(), kRelative, -1, -1));
    const ImagePtr rgb(tSRO_createImage(2, 2, iccSignature("RGB "), 8, 3, 0, false));
    const ImagePtr cmyk(tSRO_createImage(2, 2, iccSignature("CMYK"), 8, 4, 0, false));
    const ImagePtr labSmall(tSRO_createImage(2, 1, iccSignature("Lab "), 16, 3, 0, false));
    const ImagePtr labOut(tSRO_createImage(2, 2, iccSignature("Lab "), 16, 3, 0, false));
    const ImagePtr rgbOut(tSRO_createImage(2, 2, iccSignature("RGB "), 16, 3, 0, false));
    ASSERT_TRUE(rgb && cmyk && labSmall && labOut && rgbOut);
    // A mark in each full-size destination: if a refused conversion wrote to the first sample, the
    // 4321 would most likely be gone when it is read after the loop.
    setSample(*labOut, 0, 0, 0, 4321);
    setSample(*rgbOut, 0, 0, 0, 4321);
    struct Case {
        const char* name;
        const tSRO_ColorImageIF* source;
        tSRO_ColorImageIF* destination;
    };
    const Case cases[] = {
        {"source space is not the source profile's", cmyk.get(), labOut.get()},
        {"destination space is not the destination profile's", rgb.get(), rgbOut.get()},
        {"heights differ", rgb.get(), labSmall.get()},
        {"no source", nullptr, labOut.get()},
        {"no destination", rgb.get(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(match->convertImage(c.source, c.destination));
    }
    EXPECT_EQ(sampleAt(*labOut, 0, 0, 0), 4321.0);
    EXPECT_EQ(sampleAt(*rgbOut, 0, 0, 0), 4321.0);
}

} // namespace

namespace {

TEST(ColorMatch, AdaptFlagsUndoAndRedoTheChromaticAdaptation)
{
    // P3DCI is adapted from its own white (x 0.314, y 0.351) to D50: undoing
    // the adaptation brings device white back to that white.
    const ProfilePtr p3(tSRO_createProfileFromPath(tSRO_builtInProfilePath(5))), xyz(tSRO_createGenericXYZProfile());
    ASSERT_TRUE(p3 && xyz);
    // The first of the two flags switches the adaptation and the second the luminance, so only the
    // first changes between the calls below.
    const MatchPtr toXYZ(tSRO_createColorMatch(p3.get(), xyz.get(), kRelative, -1, -1));
    const double white[3] = {1, 1, 1};
    double adapted[3], native[3];
    ASSERT_TRUE(toXYZ->rgbToXYZ(white, adapted, 1, false, false));
    ASSERT_TRUE(toXYZ->rgbToXYZ(white, native, 1, true, false));
    EXPECT_NEAR(adapted[0], 96.422, 0.05);
    // A white given as x and y becomes XYZ by dividing by y: X is 100 * 0.314 / 0.351, about 89.5,
    // and Z is 100 * 0.335 / 0.351, about 95.4. Without the flag X is that of D50, 96.422.
    EXPECT_NEAR(native[0], 100.0 * 0.314 / 0.351, 0.1);
    EXPECT_NEAR(native[1], 100.0, 0.1);
    EXPECT_NEAR(native[2], 100.0 * (1 - 0.314 - 0.351) / 0.351, 0.1);

    // The way back applies the destination's adaptation to the native white.
    const MatchPtr fromXYZ(tSRO_createColorMatch(xyz.get(), p3.get(), kRelative, -1, -1));
    double rgb[3];
    // The input is the unadapted white from above, about (89.5, 100, 95.4), not D50. It gives full
    // RGB only if the flag makes the match adapt it to D50 first, so the two directions must
    // cancel out.
    ASSERT_TRUE(fromXYZ->xyzToRGB(native, rgb, 1, true, false));
    for (double v : rgb)
        EXPECT_NEAR(v, 1.0, 2e-3);
}

} // namespace
