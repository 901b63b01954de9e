/*
 * Checks the path from spectrum to XYZ to Lab, first in the calculator that holds illuminant,
 * observer and wavelength grid, then in the colour objects that use it. Whites are tested in two
 * ways: against published numbers where the pair of illuminant and observer has them, and against
 * a white summed here from the calculator's own spectra where it has none. Further tests change
 * the illuminant, the observer or the grid and look at what has to be recalculated and what has to
 * stay. The colour objects are given a pointer to the shared default calculator, and after a
 * change to their public fields update() has to be called before the results are read.
 */
#include "colour/CIEColor.h"
#include "colour/CIEColorimetry.h"

#include "ColourTestHelpers.h"

#include <array>
#include <gtest/gtest.h>

namespace {

std::array<double, 3> whiteOf(const CIEColorimetry& c)
{
    return {c.whiteX(), c.whiteY(), c.whiteZ()};
}

// White of the calculator's own weights with every function scaled like Y.
std::array<double, 3> naturalWhite(const CIEColorimetry& c)
{
    const Spectrum& light = *c.illuminantSpectrum();
    // The Y sum is the divisor for all three values, so Y is 100 by construction and X and Z keep
    // their natural ratio to it.
    const double sy = Spectrum::dot(light, *c.observerY());
    return {100 * Spectrum::dot(light, *c.observerX()) / sy, 100.0,
            100 * Spectrum::dot(light, *c.observerZ()) / sy};
}

// Builds a constant spectrum. The end should lie on the grid: 380 to 730 in steps of 10 gives 350
// / 10 + 1 = 36 samples, but with a step that does not divide the range the last sample falls
// short of the end. The step must not be 0 and the end must not lie before the start.
Spectrum flat(float value, int32_t start, int32_t end, int32_t step)
{
    Spectrum s(nullptr, static_cast<uint32_t>((end - start) / step + 1), start, step);
    for (uint32_t i = 0; i < s.count(); ++i)
        s.samples()[i] = value;
    return s;
}

} // namespace

TEST(CIEColorimetry, FixedPairsGiveTheirPublishedWhites)
{
    struct Case {
        int code;
        const char* name;
        // X and Z for the 2 and the 10 degree observer. Y is not listed because it is 100 for
        // every white.
        double x2, z2, x10, z10;
    };
    const Case cases[] = {
        {1, "D50", 96.422, 82.521, 96.72, 81.427},    {2, "A", 109.85, 35.585, 111.144, 35.2},
        {3, "D65", 95.047, 108.883, 94.811, 107.304}, {5, "F2", 99.186, 67.393, 103.279, 69.027},
        {10, "F7", 95.041, 108.747, 95.792, 107.686}, {14, "F11", 100.962, 64.35, 103.863, 65.607},
        {17, "D55", 95.682, 92.149, 95.799, 90.926},  {18, "D75", 94.972, 122.638, 94.416, 120.641},
        {20, "C", 98.074, 118.232, 97.285, 116.145},
    };
    for (const Case& c : cases) {
        // These are observer indices, not degrees: 0 is the 2 degree observer and 1 the 10 degree
        // one.
        for (int observer : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (observer ? " 10" : " 2"));
            const CIEColorimetry calc(c.code, observer);
            EXPECT_EQ(calc.illuminant(), c.code);
            const double expected[3] = {observer ? c.x10 : c.x2, 100.0, observer ? c.z10 : c.z2};
            EXPECT_TRUE(triplesNear(whiteOf(calc), expected, 2e-3));
            // A perfect reflector comes out as the white.
            float x, y, z;
            calc.spectrumToXYZ(flat(1.0f, 380, 730, 10), x, y, z);
            EXPECT_TRUE(triplesNear(std::array<float, 3>{x, y, z}, expected, 2e-3));
        }
    }
    // A calculator built without arguments is D50 with the 2 degree observer.
    EXPECT_TRUE(triplesNear(whiteOf(CIEColorimetry()), std::array<double, 3>{96.422, 100, 82.521}, 2e-3));
}

TEST(CIEColorimetry, OtherPairsScaleEveryFunctionLikeY)
{
    struct Case {
        const char* name;
        int code, observer;
    };
    // Pairs whose white is not forced onto a published one. D50 and D65 appear here with observer
    // 2, the deviate one, since their fixed whites belong to observers 0 and 1.
    const Case cases[] = {
        {"F1 2", 4, 0}, {"HP3 10", 38, 1}, {"E 2", 16, 0}, {"D50 DEV", 1, 2}, {"D65 DEV", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CIEColorimetry calc(c.code, c.observer);
        EXPECT_TRUE(triplesNear(whiteOf(calc), naturalWhite(calc), 1e-3));
    }
}

TEST(CIEColorimetry, ObserverByName)
{
    CIEColorimetry calc;
    EXPECT_EQ(calc.setObserverByName("10"), 0);
    EXPECT_EQ(calc.observer(), 1);
    // The white has to follow the observer at once, without a further call.
    EXPECT_TRUE(triplesNear(whiteOf(calc), std::array<double, 3>{96.72, 100, 81.427}, 2e-3));
    EXPECT_EQ(calc.setObserverByName("DEV"), 0);
    EXPECT_EQ(calc.observer(), 2);
    EXPECT_EQ(calc.setObserverByName("2"), 0);
    EXPECT_EQ(calc.observer(), 0);
    // Names must match exactly, including case and blanks. A refused name returns -1 and leaves
    // the observer set before it, here index 0.
    for (const char* bad : {"10 ", "", "dev", "1964"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(calc.setObserverByName(bad), -1);
        EXPECT_EQ(calc.observer(), 0);
    }
    EXPECT_EQ(calc.setObserverByName(nullptr), -1);
}

TEST(CIEColorimetry, DaylightIsClampedAndItsCodesKeepTheirWhites)
{
    CIEColorimetry calc;
    // 3000 K lies below the lower limit and must give the same spectrum as 4000 K. A formula
    // illuminant has no code of its own, so illuminant() reports 0.
    calc.setDaylightIlluminant(3000);
    EXPECT_EQ(calc.illuminant(), 0);
    CIEColorimetry at4000;
    at4000.setDaylightIlluminant(4000);
    for (uint32_t i = 0; i < calc.gridCount(); ++i)
        EXPECT_EQ(calc.illuminantSpectrum()->sample(i), at4000.illuminantSpectrum()->sample(i));

    CIEColorimetry hot, hottest;
    hot.setDaylightIlluminant(30000);
    hottest.setDaylightIlluminant(25000);
    // Sample 5 is 430 nm on the default grid, which starts at 380 nm in steps of 10. The upper
    // limit is 25000 K.
    EXPECT_EQ(hot.illuminantSpectrum()->sample(5), hottest.illuminantSpectrum()->sample(5));

    // Choosing a code after a formula spectrum must bring back both the code and its published
    // white.
    calc.setIlluminant(17);
    EXPECT_EQ(calc.illuminant(), 17);
    EXPECT_TRUE(triplesNear(whiteOf(calc), std::array<double, 3>{95.682, 100, 92.149}, 2e-3));
    // D55 from the daylight formula is 100 at 560 nm.
    EXPECT_NEAR(calc.illuminantSpectrum()->sample((560 - 380) / 10), 100.0f, 1e-3);

    // The D50 table is the daylight formula at 5002.78 K.
    const CIEColorimetry d50;
    CIEColorimetry formula;
    // 5000 x 1.4388 / 1.4380 is 5002.78; the factor is the ratio of two values of the second
    // radiation constant.
    formula.setDaylightIlluminant(5000 * 1.4388 / 1.4380);
    for (uint32_t i = 0; i < d50.gridCount(); ++i)
        EXPECT_NEAR(d50.illuminantSpectrum()->sample(i), formula.illuminantSpectrum()->sample(i), 0.02);
}

TEST(CIEColorimetry, RangesWidenOnlyWhenNeeded)
{
    CIEColorimetry calc;
    // This range lies inside the default 380 to 730 nm, so nothing may change. The next call moves
    // the start alone: (730 - 360) / 10 + 1 gives 38 points.
    calc.widenRange(390, 720, 10);
    EXPECT_EQ(calc.startNm(), 380);
    EXPECT_EQ(calc.endNm(), 730);
    calc.widenRange(360, 730, 10);
    EXPECT_EQ(calc.startNm(), 360);
    EXPECT_EQ(calc.endNm(), 730);
    EXPECT_EQ(calc.gridCount(), 38u);
    EXPECT_EQ(calc.observerY()->count(), 38u);
    EXPECT_EQ(calc.weightedZ()->startNm(), 360);
    // The wider grid adds terms to the sums, yet the D50 white must remain the published one.
    EXPECT_TRUE(triplesNear(whiteOf(calc), std::array<double, 3>{96.422, 100, 82.521}, 2e-3));

    // A finer step also counts as a need to widen: (730 - 360) / 5 + 1 gives 75 points.
    calc.widenRange(360, 730, 5);
    EXPECT_EQ(calc.stepNm(), 5);
    EXPECT_EQ(calc.illuminantSpectrum()->count(), 75u);

    // A grid without a positive step or with its end before its start is refused.
    calc.setRange(400, 700, 0);
    calc.setRange(700, 400, 10);
    EXPECT_EQ(calc.stepNm(), 5);
    EXPECT_EQ(calc.startNm(), 360);
}

TEST(CIEColorimetry, CustomIlluminantSurvivesANewGrid)
{
    // A lamp flat from 300 to 900 nm: after moving to a wider grid it is still
    // flat, because the grid is filled from the spectrum as it was given.
    CIEColorimetry calc(1, 0);
    // Samples at 300, 350 and so on to 900 nm, coarser than the calculator's grid and reaching
    // past it at both ends.
    calc.setCustomIlluminant(flat(2.0f, 300, 900, 50));
    EXPECT_EQ(calc.illuminant(), 0);
    calc.setRange(360, 780, 5);
    for (uint32_t i = 0; i < calc.gridCount(); ++i)
        EXPECT_FLOAT_EQ(calc.illuminantSpectrum()->sample(i), 2.0f) << i;
    EXPECT_TRUE(triplesNear(whiteOf(calc), naturalWhite(calc), 1e-3));

    // Given the D65 table as a custom spectrum, the white is the summed one,
    // close to but not forced onto the published one.
    CIEColorimetry custom;
    // The same values as code 3, but as a custom illuminant they carry no published white, hence
    // the tolerance of 0.05 instead of 2e-3.
    custom.setCustomIlluminant(*CIEColorimetry::illuminantTable(3));
    EXPECT_TRUE(triplesNear(whiteOf(custom), std::array<double, 3>{95.047, 100, 108.883}, 0.05));

    // setIlluminantSpectrum keeps the code.
    CIEColorimetry keep(3, 0);
    keep.setIlluminantSpectrum(flat(1.0f, 300, 900, 50));
    EXPECT_EQ(keep.illuminant(), 3);
    // A code without a table keeps the current spectrum.
    keep.setIlluminant(99);
    EXPECT_EQ(keep.illuminant(), 99);
    // The code has become 99 while the samples are still those of the flat spectrum set above.
    EXPECT_FLOAT_EQ(keep.illuminantSpectrum()->sample(3), 1.0f);
}

TEST(CIEColorimetry, IlluminantEIsFlatOnAnyGrid)
{
    CIEColorimetry calc(16, 0);
    // One calculator goes through all three grids, so samples left over from the grid before would
    // show. The last one has a step of 3 nm.
    for (auto grid : {std::array<int, 3>{380, 730, 10}, std::array<int, 3>{305, 895, 5},
                      std::array<int, 3>{400, 700, 3}}) {
        calc.setRange(grid[0], grid[1], grid[2]);
        for (uint32_t i = 0; i < calc.gridCount(); ++i)
            ASSERT_FLOAT_EQ(calc.illuminantSpectrum()->sample(i), 1.0f) << grid[0] << " " << i;
    }
}

TEST(CIEColorimetry, FinerSpectraAreNotCountedTwice)
{
    // A 50 % reflector gives Y 50 at the grid's step and at a finer one.
    const CIEColorimetry calc;
    // Summing every sample without regard to the step would give Y near 100 at 5 nm and near 500
    // at 1 nm.
    for (int32_t step : {10, 5, 1}) {
        SCOPED_TRACE(step);
        float x, y, z;
        calc.spectrumToXYZ(flat(0.5f, 380, 730, step), x, y, z);
        EXPECT_NEAR(y, 50.0f, 0.05);
    }
}

TEST(CIEColorimetry, LabAgainstTheWhite)
{
    const CIEColorimetry& d50 = defaultColorimetry();
    // Repeated calls must return the same object, not an equal copy.
    EXPECT_EQ(&d50, &defaultColorimetry());
    struct Case {
        const char* name;
        std::array<float, 3> xyz, lab;
    };
    const Case cases[] = {
        {"white", {96.422f, 100, 82.521f}, {100, 0, 0}},
        {"black", {0, 0, 0}, {0, 0, 0}},
        // Below the knee of the cube root: L* 5 is Y 5 x 27 / 24389.
        {"dark", {96.422f * 0.0055353f, 0.55353f, 82.521f * 0.0055353f}, {5, 0, 0}},
    };
    // Both directions start from the listed values and not from each other's result, so two errors
    // that cancel out cannot hide.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float lab[3], xyz[3];
        d50.xyzToLab(c.xyz.data(), lab);
        EXPECT_TRUE(triplesNear(lab, c.lab, 2e-3));
        d50.labToXYZ(c.lab.data(), xyz);
        EXPECT_TRUE(triplesNear(xyz, c.xyz, 2e-3));
    }
    float X, Y, Z, L, a, b;
    // The cases above are all neutral. This round trip has a* and b* different from 0, with
    // opposite signs.
    d50.labValuesToXYZ(50, 20, -30, X, Y, Z);
    d50.xyzValuesToLab(X, Y, Z, L, a, b);
    EXPECT_TRUE(triplesNear(std::array<float, 3>{L, a, b}, std::array<float, 3>{50, 20, -30}, 1e-3));
}

TEST(CIEColor, KindsXYZAndLab)
{
    const CIEColorimetry& d50 = defaultColorimetry();
    const CIEColor lab(CIEColor::kindLab, 100, 0, 0, &d50);
    EXPECT_EQ(lab.kind, CIEColor::kindLab);
    EXPECT_TRUE(triplesNear(std::array<float, 3>{lab.X, lab.Y, lab.Z},
                            std::array<float, 3>{96.422f, 100, 82.521f}, 2e-3));
    // A colour made from Lab holds no spectrum: the pointer is null, count and start are -1, and
    // reading a sample gives 0 instead of failing.
    EXPECT_EQ(lab.spectrum(), nullptr);
    EXPECT_EQ(lab.spectrumCount(), -1);
    EXPECT_EQ(lab.spectrumStart(), -1);
    EXPECT_EQ(lab.spectrumValue(3), 0.0);

    const CIEColor xyz(CIEColor::kindXYZ, 20, 30, 10, &d50);
    float expected[3];
    const float values[3] = {20, 30, 10};
    d50.xyzToLab(values, expected);
    // A tolerance of 0, because the colour must hold the very floats that xyzToLab returns for the
    // same input.
    EXPECT_TRUE(triplesNear(std::array<float, 3>{xyz.L, xyz.a, xyz.b}, expected, 0));
    EXPECT_EQ(xyz.scaleY, 1.0f);
    EXPECT_FALSE(xyz.emissive);

    // Capturing has to start before the constructor runs, as that is where the message is written.
    // An unknown kind falls back to XYZ and drops the values given, so Y is 0 and not 2.
    testing::internal::CaptureStderr();
    const CIEColor odd(7, 1, 2, 3, &d50);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("CIEColor: unsupported colorspace!"), std::string::npos);
    EXPECT_EQ(odd.kind, CIEColor::kindXYZ);
    EXPECT_EQ(odd.Y, 0.0f);
}

TEST(CIEColor, SpectralColour)
{
    const CIEColorimetry& d50 = defaultColorimetry();
    const double white[] = {1, 1, 1, 1};
    CIEColor c(white, 4, 400, 100, &d50);
    EXPECT_EQ(c.kind, CIEColor::kindSpectral);
    EXPECT_EQ(c.spectrumCount(), 4);
    EXPECT_EQ(c.spectrumStart(), 400);
    EXPECT_EQ(c.spectrumStep(), 100);
    // 380 and 390 nm ramp up to the first sample; their weights are tiny.
    EXPECT_NEAR(c.L, 100.0f, 0.05);
    EXPECT_NEAR(c.a, 0.0f, 0.1);
    EXPECT_NEAR(c.b, 0.0f, 0.1);

    // The scales change Lab, not the stored XYZ.
    const float y = c.Y;
    // Half of Y 100 gives L* = 116 x 0.7937 - 16, about 76, hence the bound of 80 below.
    c.scaleY = 0.5f;
    c.update();
    EXPECT_EQ(c.Y, y);
    EXPECT_LT(c.L, 80.0f);

    // Emissive: the plain colour-matching functions.
    c.emissive = true;
    c.update();
    float ex, ey, ez;
    d50.emissionToXYZ(*c.spectrum(), ex, ey, ez);
    // scaleY is still 0.5 here, so this also shows that the stored Y stays unscaled for an
    // emissive colour.
    EXPECT_EQ(c.Y, ey);

    // Indices past the end read the last sample; negative ones the first.
    const double ramp[] = {0.1, 0.2, 0.3};
    CIEColor r(ramp, 3, 400, 10, &d50);
    // The argument is a sample index, not a wavelength: index 1 is 410 nm.
    EXPECT_FLOAT_EQ(r.spectrumValue(1), 0.2f);
    EXPECT_FLOAT_EQ(r.spectrumValue(10), 0.3f);
    EXPECT_FLOAT_EQ(r.spectrumValue(-1), 0.1f);

    // Copies own their spectrum.
    CIEColor copy = r;
    copy.spectrum()->samples()[0] = 0.9f;
    EXPECT_FLOAT_EQ(r.spectrumValue(0), 0.1f);
    // Assignment has to replace the 0.9 written into the copy, while the source still holds 0.1.
    copy = r;
    EXPECT_FLOAT_EQ(copy.spectrumValue(0), 0.1f);
}

TEST(CIEColor, SetSpectrumReplacesAndUpdates)
{
    const CIEColorimetry& d50 = defaultColorimetry();
    CIEColor c(CIEColor::kindLab, 50, 0, 0, &d50);
    c.setSpectrum(flat(1.0f, 380, 730, 10));
    EXPECT_EQ(c.kind, CIEColor::kindSpectral);
    EXPECT_NEAR(c.Y, 100.0f, 2e-3);

    // The spectrum already held: nothing happens, not even an update.
    c.kind = CIEColor::kindLab;
    c.Y = 5;
    c.setSpectrum(*c.spectrum());
    EXPECT_EQ(c.kind, CIEColor::kindLab);
    EXPECT_EQ(c.Y, 5.0f);
}
