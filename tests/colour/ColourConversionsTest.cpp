/*
 * Checks the free colour conversion functions, which work in float with XYZ in percent, so that
 * white has Y 100. For Lab, lcms2 gives the reference, and the test then applies the same clamps
 * that the function under test applies. The other conversions are checked against worked numbers,
 * edge cases such as black, grey and zero denominators, and round trips. The tests are independent
 * and share only the D50 white and the two reference helpers. Scales differ between functions: hue
 * may run to 360, to 100 or over 16 bits, so each test fixes the scale of its own function.
 */
#include "colour/ColourConversions.h"

#include "ColourTestHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <lcms2.h>

namespace {

using Triple = std::array<float, 3>;

// The white that xyzToLab and labToXYZ work against without being passed one.
const Triple kD50 = {96.422f, 100.0f, 82.521f};

// Gives the reference before any clamp. Dividing both colour and white by 100 brings them to the
// lcms2 scale; the ratios, and so the result, stay the same.
std::array<double, 3> lcmsLab(const Triple& xyz, const Triple& white)
{
    const cmsCIEXYZ w = {white[0] / 100.0, white[1] / 100.0, white[2] / 100.0};
    const cmsCIEXYZ in = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(&w, &lab, &in);
    return {lab.L, lab.a, lab.b};
}

// With chromatic false only L* is limited, which is the behaviour expected of xyzToLabWithWhite.
// The upper limit for a* and b* is 127.996, not 128.
std::array<double, 3> clampedLab(std::array<double, 3> lab, bool chromatic)
{
    lab[0] = std::clamp(lab[0], 0.0, 100.0);
    if (chromatic) {
        lab[1] = std::clamp(lab[1], -128.0, 127.996);
        lab[2] = std::clamp(lab[2], -128.0, 127.996);
    }
    return lab;
}

} // namespace

TEST(ColourConversions, LabGoldens)
{
    struct Case {
        const char* name;
        Triple xyz, lab;
    };
    // In the a* row the cube roots are 0.9397 for X and 0.5848 for Y, so a* would be 500 * 0.3549
    // = 177. In the b* row, 200 * (0.2714 - 0.9979) gives about -145. Both pass their limit.
    const Case cases[] = {
        {"white", kD50, {100, 0, 0}},
        {"black", {0, 0, 0}, {0, 0, 0}},
        {"a* clamps to 127.996", {80, 20, 20}, {51.8372f, 127.996f, 0.0f}},
        {"b* clamps to -128", {2, 2, 82}, {15.4961f, 0.0f, -128.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triple lab;
        xyzToLab(c.xyz.data(), lab.data());
        // Picks out the rows that clamp. Their expected triple is built from lcms2, so the
        // remaining numbers of the table row are not compared.
        if (c.lab[1] == 127.996f || c.lab[2] == -128.0f) {
            // The clamped component is exact; the others follow lcms2.
            const auto expected = clampedLab(lcmsLab(c.xyz, kD50), true);
            EXPECT_TRUE(triplesNear(lab, expected, 1e-3));
            EXPECT_TRUE(lab[1] == 127.996f || lab[2] == -128.0f);
        } else {
            EXPECT_TRUE(triplesNear(lab, c.lab, 1e-4));
        }
    }
    Triple xyz;
    const Triple white = {100, 0, 0};
    labToXYZ(white.data(), xyz.data());
    EXPECT_TRUE(triplesNear(xyz, kD50, 1e-3));
    // (300 + 16) / 116 cubed is about 20.2, so even Z, the smallest component, would reach about
    // 1668 without the limit.
    const Triple bright = {300, 0, 0};
    labToXYZ(bright.data(), xyz.data());
    EXPECT_TRUE(triplesNear(xyz, Triple{200, 200, 200}, 0)) << "each component clamps to 200";
    // fz is 26 / 116 - 150 / 200 = -0.53, which puts Z below 0.
    const Triple deepBlue = {10, 0, 150};
    labToXYZ(deepBlue.data(), xyz.data());
    EXPECT_EQ(xyz[2], 0.0f) << "negative components clamp to 0";
}

// Every XYZ-to-Lab variant against lcms2, over a grid that reaches past the
// clamps and through the knee of the curve.
TEST(ColourConversions, XyzToLabAgreesWithLcms)
{
    const Triple d65 = {95.047f, 100.0f, 108.883f};
    // 0.3 and 0.8 percent of Y lie below the knee at 0.8856 percent, and 110 is brighter than the
    // white, so L* passes 100 and its clamp is reached.
    const float steps[] = {0, 0.3f, 0.8f, 2, 5, 12, 25, 40, 60, 82, 96, 110};
    for (float X : steps)
        for (float Y : steps)
            for (float Z : steps) {
                const Triple xyz = {X, Y, Z};
                SCOPED_TRACE(testing::Message() << "XYZ " << X << " " << Y << " " << Z);
                Triple lab;
                xyzToLab(xyz.data(), lab.data());
                EXPECT_TRUE(triplesNear(lab, clampedLab(lcmsLab(xyz, kD50), true), 1e-3));
                // Compared with the raw reference, so any clamp in this variant would fail on the
                // strongly coloured grid points.
                xyzToLabUnclamped(xyz.data(), lab.data());
                EXPECT_TRUE(triplesNear(lab, lcmsLab(xyz, kD50), 1e-3));
                // The two similar names differ in their clamps: this one limits L*, a* and b*,
                // while xyzToLabWithWhite below limits L* alone.
                xyzToLabWhite(xyz.data(), lab.data(), d65.data());
                EXPECT_TRUE(triplesNear(lab, clampedLab(lcmsLab(xyz, d65), true), 1e-3));
                xyzToLabWithWhite(xyz.data(), lab.data(), d65.data());
                EXPECT_TRUE(triplesNear(lab, clampedLab(lcmsLab(xyz, d65), false), 1e-3));
            }
}

TEST(ColourConversions, LabToXyzAgreesWithLcms)
{
    const cmsCIEXYZ white = {0.96422, 1.0, 0.82521};
    for (float L : {0.0f, 3.0f, 8.0f, 20.0f, 50.0f, 90.0f, 100.0f})
        for (float a : {-120.0f, -40.0f, -2.0f, 0.0f, 7.0f, 60.0f, 127.0f})
            for (float b : {-127.0f, -30.0f, 0.0f, 3.0f, 90.0f}) {
                SCOPED_TRACE(testing::Message() << "Lab " << L << " " << a << " " << b);
                const cmsCIELab in = {L, a, b};
                cmsCIEXYZ ref;
                cmsLab2XYZ(&white, &ref, &in);
                // Kept unclamped, because labValuesToXYZ must pass negative components through. At
                // L* 0 and a* -120, X is about -2.97.
                const std::array<double, 3> raw = {ref.X * 100, ref.Y * 100, ref.Z * 100};
                float X, Y, Z;
                labValuesToXYZ(L, a, b, X, Y, Z);
                EXPECT_TRUE(triplesNear(Triple{X, Y, Z}, raw, 1e-3));
                const Triple lab = {L, a, b};
                Triple xyz;
                labToXYZ(lab.data(), xyz.data());
                // labToXYZ uses the same formula but limits each component to 0 to 200.
                std::array<double, 3> clamped = raw;
                for (double& v : clamped)
                    v = std::clamp(v, 0.0, 200.0);
                EXPECT_TRUE(triplesNear(xyz, clamped, 1e-3));
            }
}

// A Lab colour with X or Z below 0 keeps its lightness and hue and gives
// up just enough chroma to reach a real colour; real colours stay.
TEST(ColourConversions, LabBroughtToARealColourAtItsHue)
{
    struct Case {
        const char* name;
        Triple lab;
        bool moved;
    };
    // X falls below 0 when a* < -4.31 L*, and Z when b* > 1.724 L*. At L* 30 the a* limit is -129,
    // which -166 passes; at L* 60 the b* limit is 103, which 170 passes. A strongly negative b*
    // only raises Z, so the blue stays.
    const Case cases[] = {
        {"a green-blue with X below 0", {30, -166, -60}, true},
        {"a yellow with Z below 0", {60, -20, 170}, true},
        {"both below 0", {10, -90, 80}, true},
        {"a real blue", {30, 70, -110}, false},
        {"neutral", {50, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Triple lab = c.lab;
        EXPECT_EQ(keepLabRealColour(lab.data()), c.moved);
        float X, Y, Z;
        labValuesToXYZ(lab[0], lab[1], lab[2], X, Y, Z);
        // The small margin allows for float rounding, since a moved colour lands right on 0.
        EXPECT_GE(X, -1e-4f);
        EXPECT_GE(Z, -1e-4f);
        // Exact on purpose: lightness must not be recomputed, only a* and b* may change.
        EXPECT_EQ(lab[0], c.lab[0]);
        if (!c.moved) {
            EXPECT_EQ(lab, c.lab);
            continue;
        }
        // The component that needs the larger cut decides. In the third case X needs a factor of
        // 0.48 and Z one of 0.22, so Z ends at 0 and X stays above it.
        EXPECT_TRUE(std::fabs(X) < 1e-3f || std::fabs(Z) < 1e-3f) << "no more chroma given up than needed";
        // Scaling a* and b* by one factor keeps their angle; limiting them separately would turn
        // the hue.
        EXPECT_NEAR(std::atan2(lab[2], lab[1]), std::atan2(c.lab[2], c.lab[1]), 1e-5);
    }
    // Below L* 0 even a neutral has negative XYZ, so no cut in chroma can help. The function then
    // drops all chroma and still reports a change.
    Triple belowBlack = {-5, 20, -20};
    EXPECT_TRUE(keepLabRealColour(belowBlack.data()));
    EXPECT_EQ(belowBlack[1], 0.0f);
    EXPECT_EQ(belowBlack[2], 0.0f);
}

TEST(ColourConversions, ChromaAndHue)
{
    struct Case {
        float a, b, C, h;
    };
    // Hue is in degrees from 0 up to 360. For a* 3 and b* -4, atan2 gives -53.13, which becomes
    // 306.87; zero chroma gets hue 0.
    const Case cases[] = {
        {0, -5, 5, 270}, {0, 5, 5, 90}, {0, 0, 0, 0}, {3, 4, 5, 53.1301f},
        {-3, 4, 5, 126.8699f}, {-3, -4, 5, 233.1301f}, {3, -4, 5, 306.8699f}, {-2, 0, 2, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a* " << c.a << " b* " << c.b);
        float C, h;
        labToLCh(c.a, c.b, C, h);
        EXPECT_NEAR(C, c.C, 1e-5);
        EXPECT_NEAR(h, c.h, 2e-4);
        labToLCh100(c.a, c.b, C, h);
        // labToLCh100 divides the circle into 100 parts, so 270 degrees becomes 75.
        EXPECT_NEAR(h, c.h * 0.27777777f, 1e-4);
        float a, b;
        lchToLab(c.C, c.h, a, b);
        EXPECT_NEAR(a, c.a, 1e-4);
        EXPECT_NEAR(b, c.b, 1e-4);
    }
}

TEST(ColourConversions, Chromaticities)
{
    float u, v;
    // The denominator X + 15Y + 3Z is 0 for black, and the result must be 0 rather than NaN.
    xyzToUV(0, 0, 0, u, v);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(v, 0.0f);
    xyzToUV(-5, 10, 10, u, v); // a negative X counts as 0
    EXPECT_EQ(u, 0.0f);
    // The denominator is 0 + 150 + 30 = 180. Using X as -5 would make it 175 and v 0.514.
    EXPECT_NEAR(v, 90.0f / 180.0f, 1e-7);
    xyzToUV(kD50[0], kD50[1], kD50[2], u, v);
    EXPECT_NEAR(u, 0.2092, 1e-4);
    EXPECT_NEAR(v, 0.4881, 1e-4);

    float x, y, Y, X, Z;
    xyzToxyY(kD50[0], kD50[1], kD50[2], x, y, Y);
    EXPECT_NEAR(x, 0.3457, 1e-4);
    EXPECT_NEAR(y, 0.3585, 1e-4);
    // Y is passed both as the input luminance and as an output, so the function must accept one
    // variable for both.
    xyYToXYZ(x, y, Y, X, Y, Z);
    EXPECT_TRUE(triplesNear(Triple{X, Y, Z}, kD50, 1e-3));

    xyzToxyY(0, 0, 0, x, y, Y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // With y 0 the division by y is impossible. X and Z become 0 while the luminance is kept.
    xyYToXYZ(0.3f, 0, 50, X, Y, Z);
    EXPECT_TRUE(triplesNear(Triple{X, Y, Z}, Triple{0, 50, 0}, 0));
}

TEST(ColourConversions, HsvAndHsl)
{
    struct Case {
        Triple hsv, rgb;
    };
    // Hue is in degrees here, unlike the sextants of tSRO_ColorimetryIF. For hue 30, the minimum
    // is 0.8 * (1 - 0.5) = 0.4, and green lies halfway up at 0.6.
    const Case sectors[] = {
        {{0, 1, 1}, {1, 0, 0}},     {{60, 1, 1}, {1, 1, 0}},      {{120, 1, 1}, {0, 1, 0}},
        {{180, 1, 1}, {0, 1, 1}},   {{240, 1, 1}, {0, 0, 1}},     {{300, 1, 1}, {1, 0, 1}},
        {{30, 0.5f, 0.8f}, {0.8f, 0.6f, 0.4f}}, {{200, 0, 0.3f}, {0.3f, 0.3f, 0.3f}},
    };
    for (const Case& c : sectors) {
        SCOPED_TRACE(testing::Message() << "hue " << c.hsv[0]);
        Triple rgb, hsv;
        hsvToRGB(c.hsv.data(), rgb.data());
        EXPECT_TRUE(triplesNear(rgb, c.rgb, 1e-6));
        // A grey has lost its hue: the row with hue 200 would come back with hue 0.
        if (c.hsv[1] > 0) {
            rgbToHSV(c.rgb.data(), hsv.data());
            EXPECT_TRUE(triplesNear(hsv, c.hsv, 1e-4));
        }
    }
    Triple hsv;
    rgbToHSV(Triple{0, 0, 0}.data(), hsv.data());
    EXPECT_TRUE(triplesNear(hsv, Triple{-1, 0, 0}, 0)) << "black has no hue";
    rgbToHSV(Triple{0.5f, 0.5f, 0.5f}.data(), hsv.data());
    EXPECT_TRUE(triplesNear(hsv, Triple{0, 0, 0.5f}, 0)) << "a grey gets hue 0, not NaN";

    // The "+ 1" in the numerator moves pure red and green off their hue.
    float hue, lightness, saturation;
    // Input runs from 0 to 255, while lightness and saturation come back in percent: (255 + 0) /
    // 510 is 50.
    rgbToHSL(Triple{255, 0, 0}.data(), hue, lightness, saturation);
    EXPECT_NEAR(hue, 1.0 / 510.0, 1e-7);
    EXPECT_NEAR(lightness, 50, 1e-4);
    EXPECT_NEAR(saturation, 100, 1e-4);
    rgbToHSL(Triple{0, 255, 0}.data(), hue, lightness, saturation);
    EXPECT_NEAR(hue, 120.00196, 1e-4);
    rgbToHSL(Triple{200, 200, 200}.data(), hue, lightness, saturation);
    EXPECT_EQ(hue, 0.0f);
    EXPECT_EQ(saturation, 0.0f);
    // Maximum plus minimum is 383, so the divisor is 127 and saturation reaches 100. Dividing by
    // 383, as for dark colours, would give 33.
    rgbToHSL(Triple{255, 128, 255}.data(), hue, lightness, saturation);
    EXPECT_NEAR(saturation, 100.0 * 127 / (510 - 383), 1e-4) << "light colours use 510 - max - min";
}

TEST(ColourConversions, WorkingSpaceHsvRoundTrips)
{
    // A round trip cannot see an error that both directions share, so the fixed values after the
    // loop pin down the matrix and the curve.
    for (bool encoded : {false, true})
        for (const Triple& hsv : {Triple{15, 0.6f, 0.5f}, Triple{200, 0.3f, 0.9f}, Triple{310, 0.9f, 0.2f}}) {
            SCOPED_TRACE(testing::Message() << "encoded " << encoded << " hue " << hsv[0]);
            Triple xyz, back;
            hsvToXYZ(hsv.data(), xyz.data(), encoded);
            xyzToHSV(xyz.data(), back.data(), encoded);
            EXPECT_TRUE(triplesNear(back, hsv, 2e-3));
        }
    Triple xyz;
    hsvToXYZ(Triple{0, 0, 1}.data(), xyz.data(), false);
    EXPECT_TRUE(triplesNear(xyz, Triple{96.4f, 100, 82.5f}, 1e-3)) << "white of the rounded matrix";
    hsvToXYZ(Triple{0, 0, 0.0031308f}.data(), xyz.data(), true);
    EXPECT_NEAR(xyz[1], 4.044994, 1e-4) << "encoded V goes through the sRGB curve";
}

TEST(ColourConversions, CameraRgbToXyz)
{
    // The last two arguments are the gamma and the choice of matrix. With false, full-scale RGB
    // maps to a white of 92.97, 100, 68.07; with true it maps to D50.
    float X, Y, Z;
    rgb16ToXYZ(65535, 65535, 65535, X, Y, Z, 1.0f, false);
    EXPECT_TRUE(triplesNear(Triple{X, Y, Z}, Triple{92.97f, 100, 68.07f}, 0.01));
    rgb16ToXYZ(65535, 65535, 65535, X, Y, Z, 1.0f, true);
    EXPECT_TRUE(triplesNear(Triple{X, Y, Z}, kD50, 1e-3));
    rgb16ToXYZ(0, 0, 65535, X, Y, Z, 2.2f, false);
    EXPECT_EQ(Y, 0.0f) << "negative Y clamps to 0";
    rgb16ToXYZ(32768, 0, 0, X, Y, Z, 2.2f, true);
    // 0.29337 is the share of red in Y. Half scale to the power 2.2 is 0.2176, so Y is about
    // 6.385.
    EXPECT_NEAR(Y, 100 * 0.29337 * std::pow(32768.0 / 65535.0, 2.2), 1e-3);
    // Twice full scale is accepted as input and would give Y 200.
    rgb16ToXYZ(131070, 131070, 131070, X, Y, Z, 1.0f, false);
    EXPECT_EQ(Y, 150.0f) << "clamped to 150";
}

TEST(ColourConversions, Rgb16ToHsl16)
{
    struct Case {
        uint16_t r, g, b, h, s, l;
    };
    // Results are 8-bit values times 257, so 255 becomes 65535. Inputs are reduced by truncating:
    // 30000 / 257 is 116.7 and gives 116, where a shift by 8 would give 117. Lightness truncates
    // too, (255 + 0) / 2 being 127. A third of the hue circle is 85, so a negative hue is wrapped
    // by adding 255.
    const Case cases[] = {
        {65535, 0, 0, 0, 65535, 127 * 257},
        {0, 65535, 0, 85 * 257, 65535, 127 * 257},
        {0, 0, 65535, 170 * 257, 65535, 127 * 257},
        {30000, 30000, 30000, 0, 0, 116 * 257},
        {65535, 0, 2570, 254 * 257, 65535, 127 * 257}, // hue -1 wraps round to 254
        {65535, 0, 257, 0, 65535, 127 * 257},         // -84 / 510 truncates to 0
        {64 * 257, 191 * 257, 191 * 257, 127 * 257, 127 * 257, 127 * 257},
        {65535, 32896, 65535, 213 * 257, 65535, 191 * 257},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        uint16_t h, s, l;
        rgb16ToHSL16(c.r, c.g, c.b, h, s, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
    }
}

TEST(ColourConversions, InterpolateTable)
{
    PointTable table{};
    table.count = 3;
    // Rows are x then y, with x rising. Between 10 and 20, x 15 gives 100 + 0.5 * 200 = 200;
    // outside the table the nearest end value is held.
    const float pairs[3][2] = {{10, 100}, {20, 300}, {40, 500}};
    std::copy(&pairs[0][0], &pairs[0][0] + 6, &table.pairs[0][0]);
    struct Case {
        float x, y;
    };
    for (const Case& c : {Case{0, 100}, Case{10, 100}, Case{15, 200}, Case{20, 300}, Case{30, 400},
                          Case{40, 500}, Case{99, 500}}) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(interpolateTable(c.x, table), c.y, 1e-4);
    }
    // The pairs are still in place, so the count alone must make the table empty.
    table.count = 0;
    EXPECT_EQ(interpolateTable(15, table), 0.0f);
}
