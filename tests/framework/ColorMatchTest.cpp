#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ProfileCreators.h"

#include "WorldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;

constexpr double kD50[3] = {96.422, 100.0, 82.521};
enum { kRelative = tSRO_ColorWorldIF::RelativeColorimetric, kScaled = tSRO_ColorWorldIF::RelativeBlackPointScaled };

double deltaE76(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(ColorMatch, SRGBToLabAgreesWithLcms)
{
    const ProfilePtr srgb(tSRO_createSRGBProfile()), lab(tSRO_createGenericLabProfile());
    ASSERT_TRUE(srgb && lab);
    const MatchPtr match(tSRO_createColorMatch(srgb.get(), lab.get(), kRelative, -2, -2));
    ASSERT_TRUE(match);
    const double rgb[12] = {1, 0, 0, 0, 1, 0, 0.2, 0.4, 0.9, 1, 1, 1};
    double ours[12];
    ASSERT_TRUE(match->rgbToLab(rgb, ours, 4));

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
    LcmsTransform in(cmsCreateTransform(xyzSpace.get(), TYPE_XYZ_DBL, p.get(), TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0));
    LcmsTransform out(cmsCreateTransform(p.get(), TYPE_RGB_DBL, xyzSpace.get(), TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(in && out);
    double xyz[3] = {0, 0, 0}, device[3];
    cmsDoTransform(in.get(), xyz, device, 1);
    cmsDoTransform(out.get(), device, xyz, 1);
    const double blackY = 100.0 * xyz[1];
    ASSERT_NEAR(blackY, 3.0, 0.1);

    const MatchPtr match(tSRO_createColorMatch(source.get(), lab.get(), kRelative, -2, -2));
    const double rgb[6] = {0, 0, 0, 1, 1, 1};
    double labOut[6];
    ASSERT_TRUE(match->rgbToLab(rgb, labOut, 2));
    EXPECT_NEAR(labOut[0], 116.0 * std::cbrt(blackY / 100.0) - 16.0, 0.2); // relative keeps the lifted black
    EXPECT_EQ(match->sourceBlackY(), -1.0);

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
    ASSERT_TRUE(match->rgbToLab(gray, before, 1));
    EXPECT_LT(before[0], 54.0);
    ASSERT_TRUE(match->getSourceXYZTag(iccSignature("wtpt"), wtpt));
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
