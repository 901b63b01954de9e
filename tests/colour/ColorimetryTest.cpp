/*
 * Checks the static functions of tSRO_ColorimetryIF in double precision: Lab against a given
 * white, percent scaling, the sRGB curves, HSV, 3x3 matrices and temperature look-ups. Expected
 * values come from lcms2, from worked numbers, or from running a conversion and its inverse. The
 * tests share nothing but the D50 white and can run in any order. Triples are compared through
 * triplesNear, whose tolerance is absolute and applies to each component.
 */
#include "colour/tSRO_ColorimetryIF.h"

#include "ColourTestHelpers.h"

#include <gtest/gtest.h>
#include <lcms2.h>
#include <random>

namespace {

using CIF = tSRO_ColorimetryIF;
using Triple = CIF::Triple;

// Scaled so that Y is 1; the percent test writes out the same white times 100.
const Triple kD50Unit = {0.96422, 1.0, 0.82521};

} // namespace

TEST(Colorimetry, LabAgainstAnyWhite)
{
    Triple lab;
    // The return value is L*, which is also stored in lab[0]. White over itself gives a ratio of
    // 1, so L* is 116 - 16 = 100 and a* and b* cancel to 0.
    EXPECT_DOUBLE_EQ(CIF::xyzToLab(kD50Unit.data(), kD50Unit.data(), lab.data()), 100.0);
    EXPECT_TRUE(triplesNear(lab, Triple{100, 0, 0}, 1e-12));
    const Triple black = {0, 0, 0};
    // A ratio of 0 lies on the straight part of the curve. The cube root alone would give L* -16
    // here.
    CIF::xyzToLab(black.data(), kD50Unit.data(), lab.data());
    EXPECT_TRUE(triplesNear(lab, Triple{0, 0, 0}, 1e-12));

    // Below the knee: L* 5 is Y = 5 * 27 / 24389 of the white, and back.
    const Triple dark = {5, 0, 0};
    const Triple xyz = CIF::labToXYZValue(dark.data(), kD50Unit.data());
    EXPECT_NEAR(xyz[1], 5.0 * 27.0 / 24389.0, 1e-12);
    EXPECT_NEAR(xyz[1], 0.0055353, 1e-7);
    EXPECT_NEAR(CIF::xyzToLab(xyz.data(), kD50Unit.data(), lab.data()), 5.0, 1e-9);

    // Against lcms2 over both sides of the knee, with a white that is not D50.
    const cmsCIEXYZ d65 = {0.95047, 1.0, 1.08883};
    const Triple white = {d65.X, d65.Y, d65.Z};
    // The knee is at a ratio of 216 / 24389 = 0.008856. Y 0.008 straddles it: X / Xn is 0.0076 and
    // lies below, while Z / Zn is 0.0096 and lies above.
    for (double Y : {0.001, 0.008, 0.2, 0.7}) {
        for (double ab : {-60.0, 0.0, 45.0}) {
            SCOPED_TRACE(testing::Message() << "Y " << Y << " a*/b* " << ab);
            const Triple in = {Y * 0.9, Y, Y * 1.3};
            cmsCIEXYZ x = {in[0], in[1], in[2]};
            cmsCIELab ref;
            cmsXYZ2Lab(&d65, &ref, &x);
            CIF::xyzToLab(in.data(), white.data(), lab.data());
            EXPECT_TRUE(triplesNear(lab, Triple{ref.L, ref.a, ref.b}, 1e-9));

            // Only L* is kept from the forward step. Dark rows with a* -60 have a negative X, so
            // agreement with lcms2 also requires labToXYZValue not to clamp.
            const Triple target = {ref.L, ab, -ab};
            const cmsCIELab l = {target[0], target[1], target[2]};
            cmsLab2XYZ(&d65, &x, &l);
            EXPECT_TRUE(triplesNear(CIF::labToXYZValue(target.data(), white.data()), Triple{x.X, x.Y, x.Z}, 1e-9));
        }
    }
}

TEST(Colorimetry, PercentConversionsScaleBothWays)
{
    const Triple white = {96.422, 100, 82.521};
    const Triple xyz = {41.24, 21.26, 1.93};
    // Lab depends only on the ratio to the white, so percent input with a percent white must match
    // unit input with a unit white.
    const Triple lab = CIF::xyzToLabPercent(xyz.data(), white.data());
    Triple unit = {xyz[0] / 100, xyz[1] / 100, xyz[2] / 100}, labUnit;
    CIF::xyzToLab(unit.data(), kD50Unit.data(), labUnit.data());
    EXPECT_TRUE(triplesNear(lab, labUnit, 1e-12));
    EXPECT_TRUE(triplesNear(CIF::labToXYZPercent(lab.data(), white.data()), xyz, 1e-9));
    EXPECT_TRUE(triplesNear(CIF::scaleToPercent(kD50Unit.data()), white, 1e-12));
    Triple scaled;
    // A negative factor is allowed and nothing is clamped: 41.24 becomes -82.48.
    CIF::scaleVector(-2, xyz.data(), scaled.data());
    EXPECT_TRUE(triplesNear(scaled, Triple{-82.48, -42.52, -3.86}, 1e-12));
}

TEST(Colorimetry, SrgbCurves)
{
    // The end of the straight segment: 12.92 * 0.0031308 = 0.04044994.
    EXPECT_NEAR(CIF::sRGBEncode(0.0031308), 0.04044994, 1e-8);
    EXPECT_DOUBLE_EQ(CIF::sRGBDecode(1.0), 1.0);
    EXPECT_DOUBLE_EQ(CIF::sRGBEncode(1.0), 1.0);
    // 0 and 0.002 use the straight segment, the rest the power curve, so both branches are
    // inverted.
    for (double v : {0.0, 0.002, 0.04, 0.18, 0.5, 0.9}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(CIF::sRGBDecode(CIF::sRGBEncode(v)), v, 1e-7);
    }
}

TEST(Colorimetry, HsvOnSixSextants)
{
    // Hue counts sextants, 0 to 6, not degrees. With saturation 0.8 and value 1 the smallest
    // component is 0.2; at hue 0.5 green is 1 - 0.8 * 0.5 = 0.6.
    struct Case {
        double hue;
        Triple rgb;
    };
    const Case cases[] = {
        {0, {1, 0.2, 0.2}}, {1, {1, 1, 0.2}}, {2, {0.2, 1, 0.2}}, {3, {0.2, 1, 1}},
        {4, {0.2, 0.2, 1}}, {5, {1, 0.2, 1}}, {0.5, {1, 0.6, 0.2}}, {5.5, {1, 0.2, 0.6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        Triple rgb;
        CIF::hsvToRGB(rgb.data(), c.hue, 0.8, 1.0);
        EXPECT_TRUE(triplesNear(rgb, c.rgb, 1e-12));
        // -9 is no valid result, so an output left unwritten fails the checks below.
        double h = -9, s = -9, v = -9;
        CIF::rgbToHSV(c.rgb.data(), &h, &s, &v);
        EXPECT_NEAR(h, c.hue, 1e-12);
        EXPECT_NEAR(s, 0.8, 1e-12);
        EXPECT_NEAR(v, 1.0, 1e-12);
    }
    Triple a, b;
    CIF::hsvToRGB(a.data(), -1, 0.5, 0.7);
    CIF::hsvToRGB(b.data(), 5, 0.5, 0.7);
    EXPECT_TRUE(triplesNear(a, b, 1e-12)) << "hue -1 is hue 5";
    CIF::hsvToRGB(a.data(), 6, 0.5, 0.7);
    CIF::hsvToRGB(b.data(), 0, 0.5, 0.7);
    EXPECT_TRUE(triplesNear(a, b, 1e-12)) << "hue 6 is hue 0";
    CIF::hsvToRGB(a.data(), 3, 0, 0.4);
    EXPECT_TRUE(triplesNear(a, Triple{0.4, 0.4, 0.4}, 0)) << "no saturation: grey";
    // Wrapping by repeated subtraction of 6 would never end, because 1e300 - 6 equals 1e300 in a
    // double.
    CIF::hsvToRGB(a.data(), 1e300, 0.5, 0.7); // must return, whatever the hue
    double h = -9, s = -9;
    // A null output is skipped. For a grey the maximum equals the minimum, and hue must come out 0
    // rather than 0 / 0.
    CIF::rgbToHSV(Triple{0.3, 0.3, 0.3}.data(), &h, &s, nullptr);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(s, 0.0);
}

TEST(Colorimetry, Matrices)
{
    const double m[9] = {0.7976749, 0.1351917, 0.0313534, 0.2880402, 0.7118741, 0.0000857, 0, 0, 0.8252100};
    double inverse[9], product[9], identity[9];
    ASSERT_TRUE(CIF::invertMatrix(m, inverse));
    CIF::identityMatrix(identity);
    // Builds m times its inverse one column at a time. Matrices are stored by rows, so a column
    // sits at offsets 0, 3 and 6.
    for (int column = 0; column < 3; ++column) {
        const double v[3] = {inverse[column], inverse[3 + column], inverse[6 + column]};
        double out[3];
        CIF::multiplyMatrixVector(m, v, out);
        for (int row = 0; row < 3; ++row)
            product[3 * row + column] = out[row];
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << "element " << i;

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-3, 3);
    // Inverting twice must return the start. The tolerance is wider than above because a nearly
    // singular matrix magnifies rounding.
    for (int n = 0; n < 20; ++n) {
        double r[9], ri[9], back[9];
        for (double& e : r)
            e = d(rng);
        ASSERT_TRUE(CIF::invertMatrix(r, ri));
        ASSERT_TRUE(CIF::invertMatrix(ri, back));
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(back[i], r[i], 1e-8);
    }

    // The second row is twice the first, so the determinant is 0. The call must return false and
    // leave the output as it was.
    const double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 5};
    double untouched[9] = {9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(CIF::invertMatrix(singular, untouched));
    for (double e : untouched)
        EXPECT_EQ(e, 9.0);

    double blend[9], copy[9], zero[9];
    // Identity adds 0.75 to the diagonal only; off-diagonal elements are just scaled by 0.25.
    CIF::blendMatrices(0.25, m, 0.75, identity, blend);
    EXPECT_DOUBLE_EQ(blend[0], 0.25 * m[0] + 0.75);
    EXPECT_DOUBLE_EQ(blend[1], 0.25 * m[1]);
    CIF::copyMatrix(m, copy);
    EXPECT_EQ(std::vector<double>(copy, copy + 9), std::vector<double>(m, m + 9));
    CIF::zeroMatrix(zero);
    EXPECT_TRUE(CIF::isZeroMatrix(zero));
    EXPECT_FALSE(CIF::isZeroMatrix(identity));

    // The output may be the input vector.
    double v[3] = {1, 2, 3};
    // All three inputs must be read before the first write. If v[0] became 14 early, the second
    // row would give 2 * 14 + 8 + 18 = 54 instead of 28.
    CIF::multiplyMatrixVector(singular, v, v);
    EXPECT_TRUE(triplesNear(v, Triple{14, 28, 17}, 0));
}

TEST(Colorimetry, Temperatures)
{
    // A temperature of 0 means the code has none in that look-up. The two functions are separate
    // tables: code 17 has a value in both, and unknown or negative codes give 0.
    struct Case {
        int code;
        double illuminant, lightSource;
    };
    const Case cases[] = {
        {0, 0, 0},      {1, 5000, 0},    {2, 3000, 0},    {3, 6500, 0},    {4, 0, 0},
        {16, 0, 0},     {17, 5500, 3000}, {18, 7500, 0},  {20, 0, 5500},   {21, 0, 6500},
        {22, 0, 7500},  {23, 0, 5000},   {40, 0, 0},      {-1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CIF::illuminantTemperature(c.code), c.illuminant);
        EXPECT_EQ(CIF::lightSourceTemperature(c.code), c.lightSource);
    }
}
