#include "framework/tSRO_ColorProfileDCP.h"

#include "colour/tSRO_ColorimetryIF.h"

#include "DcpBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using C = tSRO_ColorimetryIF;
using Matrix = tSRO_ColorProfileDCP::Matrix;

// A camera-to-XYZ matrix of a plausible camera.
const double kCamera[9] = {0.41, 0.36, 0.18, 0.21, 0.72, 0.07, 0.02, 0.12, 0.95};
const double kXYZToROMM[9] = {1.3457530096, -0.25560312, -0.0510246682, -0.5444259963, 1.5080962194,
                              0.0204718467, 0.0,          0.0,         1.2119675456};

Matrix inverseOf(const double m[9])
{
    Matrix inverse{};
    EXPECT_TRUE(C::invertMatrix(m, inverse.data()));
    return inverse;
}

Matrix scaledIdentity(double k)
{
    return {k, 0, 0, 0, k, 0, 0, 0, k};
}

// Fields set in memory; serialize() gives the profile its bytes, so it is valid.
tSRO_ColorProfileDCP profileWith(const Matrix& cm1, const Matrix& cm2 = {}, uint32_t il1 = 0, uint32_t il2 = 0)
{
    tSRO_ColorProfileDCP p;
    p.setColorMatrix1(cm1);
    p.setColorMatrix2(cm2);
    p.setCalibrationIlluminants(il1, il2);
    p.serialize();
    return p;
}

std::vector<float> constantMap(int entries, float hueShift, float satScale, float valScale)
{
    std::vector<float> map;
    for (int i = 0; i < entries; ++i)
        map.insert(map.end(), {hueShift, satScale, valScale});
    return map;
}

double hueOf(const double xyz[3])
{
    double rgb[3], h = 0, s = 0, v = 0;
    C::multiplyMatrixVector(kXYZToROMM, xyz, rgb);
    C::rgbToHSV(rgb, &h, &s, &v);
    return h;
}

} // namespace

TEST(DcpEvaluation, InverseColourMatrixGivesBackTheCameraMatrix)
{
    tSRO_ColorProfileDCP p = profileWith(inverseOf(kCamera));
    p.setToneCurve({{0.0, 0.0}, {1.0, 1.0}});
    const double rgb[6] = {0.2, 0.5, 0.7, 0.9, 0.1, 0.3};
    double xyz[6];
    ASSERT_TRUE(p.convertToXYZ(rgb, xyz, 2));
    for (int k = 0; k < 2; ++k) {
        double expected[3];
        C::multiplyMatrixVector(kCamera, rgb + 3 * k, expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[3 * k + i], expected[i], 1e-12);
    }
}

TEST(DcpEvaluation, CalibrationsBlendInInverseTemperature)
{
    // Matrix 1 inverts to 2 x identity, matrix 2 to identity: the output is (1 + w) x input.
    const struct { const char* name; uint32_t il1, il2; bool secondMatrix; double target, weight; } cases[] = {
        {"at the lower temperature", 17, 21, true, 3000, 1.0},
        {"below the lower temperature", 17, 21, true, 2500, 1.0},
        {"at the higher temperature", 17, 21, true, 6500, 0.0},
        {"above the higher temperature", 17, 21, true, 9000, 0.0},
        {"between", 17, 21, true, 4000, 0.5357142857},
        {"between, calibrations swapped", 21, 17, true, 4000, 1.0 - 0.5357142857},
        {"no target temperature", 17, 21, true, 0, 0.0},
        {"equal temperatures use calibration 2", 21, 21, true, 5000, 0.0},
        {"unknown light source", 1, 21, true, 4000, 0.0},
        {"matrix 1 alone", 17, 21, false, 9000, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorProfileDCP p = profileWith(scaledIdentity(0.5), c.secondMatrix ? scaledIdentity(1.0) : Matrix{},
                                             c.il1, c.il2);
        p.setTargetTemperature(c.target);
        const double rgb[3] = {0.25, 0.25, 0.25};
        double xyz[3];
        ASSERT_TRUE(p.convertToXYZ(rgb, xyz, 1));
        const double weight = c.secondMatrix ? xyz[1] / 0.25 - 1.0 : (xyz[1] / 0.25) / 2.0;
        EXPECT_NEAR(weight, c.weight, 1e-9);
    }
}

TEST(DcpEvaluation, XZScalingAndToneCurve)
{
    tSRO_ColorProfileDCP p = profileWith(scaledIdentity(1.0));
    p.setXZScaling(true);
    const double rgb[3] = {0.5, 0.5, 0.5};
    double xyz[3];
    ASSERT_TRUE(p.convertToXYZ(rgb, xyz, 1));
    EXPECT_NEAR(xyz[0], 0.50845, 1e-12);
    EXPECT_NEAR(xyz[1], 0.5, 1e-12);
    EXPECT_NEAR(xyz[2], 0.3845, 1e-12);

    p.setXZScaling(false);
    p.setToneCurve({{0.2, 0.1}, {0.6, 0.9}});
    const double in[9] = {0.1, 0.3, 0.6, 0.7, 0.2, 0.4, 0, 0, 0};
    double out[9];
    ASSERT_TRUE(p.convertToXYZ(in, out, 3));
    const double expected[9] = {0.1, 0.3, 0.9, 0.9, 0.1, 0.5, 0.1, 0.1, 0.1};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-12) << i;
}

TEST(DcpEvaluation, HueSatMapShiftsHueAndWraps)
{
    tSRO_ColorProfileDCP p = profileWith(scaledIdentity(1.0));
    ASSERT_TRUE(p.setHueSatMap1({6, 2, 1}, constantMap(12, 30.0f, 1.0f, 1.0f)));
    p.serialize();
    // A colour of hue 5.9 in linear ROMM RGB.
    double rgb[3], xyz[3], out[3];
    C::hsvToRGB(rgb, 5.9, 0.5, 0.5);
    double rommToXYZ[9];
    ASSERT_TRUE(C::invertMatrix(kXYZToROMM, rommToXYZ));
    C::multiplyMatrixVector(rommToXYZ, rgb, xyz);
    ASSERT_TRUE(p.convertToXYZ(xyz, out, 1));
    EXPECT_NEAR(hueOf(out), 0.4, 1e-6);

    // With a neutral map the colour comes back as it was.
    ASSERT_TRUE(p.setHueSatMap2({6, 2, 3}, constantMap(36, 0.0f, 1.0f, 1.0f)));
    p.serialize();
    ASSERT_TRUE(p.convertToXYZ(xyz, out, 1));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], xyz[i], 1e-9);
}

TEST(DcpEvaluation, SingleValueLayerWithSRGBEncodingDecodesTheValue)
{
    const DcpBuilder le;
    QByteArray neutral;
    for (int i = 0; i < 12; ++i)
        neutral += le.floats({0.0f, 1.0f, 1.0f});
    const QByteArray identity = le.rationals({{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}});
    tSRO_ColorProfileDCP p(le.build({
        {50721, 10, 9, identity},
        {50937, 4, 3, le.u32(6) + le.u32(2) + le.u32(1)},
        {50938, 11, 36, neutral},
        {51107, 4, 1, le.u32(1)},
    }));
    ASSERT_EQ(p.hueSatMapEncoding(), 1u);
    double rgb[3], xyz[3], out[3], rommToXYZ[9];
    C::hsvToRGB(rgb, 1.0, 0.5, 0.6);
    ASSERT_TRUE(C::invertMatrix(kXYZToROMM, rommToXYZ));
    C::multiplyMatrixVector(rommToXYZ, rgb, xyz);
    ASSERT_TRUE(p.convertToXYZ(xyz, out, 1));
    double back[3], h, s, v;
    C::multiplyMatrixVector(kXYZToROMM, out, back);
    C::rgbToHSV(back, &h, &s, &v);
    EXPECT_NEAR(v, C::sRGBDecode(0.6), 1e-9);
    EXPECT_NEAR(h, 1.0, 1e-9);
}

TEST(DcpEvaluation, RefusesProfilesWithoutAUsableMatrix)
{
    const double rgb[3] = {0.1, 0.2, 0.3};
    double xyz[3];
    tSRO_ColorProfileDCP gray = profileWith(Matrix{});
    EXPECT_FALSE(gray.convertToXYZ(rgb, xyz, 1)) << "no colour matrix: a gray profile";
    tSRO_ColorProfileDCP singular = profileWith({1, 2, 3, 2, 4, 6, 0, 0, 1});
    EXPECT_FALSE(singular.convertToXYZ(rgb, xyz, 1));
    EXPECT_TRUE(singular.convertToXYZ(rgb, xyz, 0));
    tSRO_ColorProfileDCP unsaved;
    unsaved.setColorMatrix1(scaledIdentity(1.0));
    EXPECT_FALSE(unsaved.convertToXYZ(rgb, xyz, 1)) << "a profile without bytes or file is not valid";
}

TEST(DcpEvaluation, MapEntriesThatAreNotNumbersLeaveTheColour)
{
    tSRO_ColorProfileDCP p = profileWith(scaledIdentity(1.0));
    ASSERT_TRUE(p.setHueSatMap1({6, 2, 1}, constantMap(12, NAN, 1.0f, 1.0f)));
    p.setToneCurve({{0.0, 0.0}, {1.0, 1.0}});
    p.serialize();
    const double rgb[6] = {0.2, 0.3, 0.1, NAN, 0.5, 0.5};
    double xyz[6];
    ASSERT_TRUE(p.convertToXYZ(rgb, xyz, 2));
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(xyz[i], rgb[i]);
}

namespace {

// A map of 6 hue, 3 saturation and 3 value divisions whose entries are linear
// in their indices (hue shift 5h + s + v/2 degrees, saturation scale
// 1 - s/10 + h/20, value scale 1 + v/10 - h/50), so that trilinear
// interpolation inside the table gives the same linear form at the fractional
// indices, and the hue wrap mixes the last hue division with the first.
std::vector<float> linearMap()
{
    std::vector<float> map;
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 6; ++h)
            for (int s = 0; s < 3; ++s)
                map.insert(map.end(), {5.0f * h + s + 0.5f * v, 1.0f - 0.1f * s + 0.05f * h, 1.0f + 0.1f * v - 0.02f * h});
    return map;
}

double encodeSRGB(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

double decodeSRGB(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

} // namespace

// Hue, saturation and value divisions with trilinear weights, worked by hand
// from the DNG rules (linear ROMM RGB, hue on 0..6, the value axis sRGB-encoded
// when the map says so, hue wrapping from the last division to the first).
TEST(DcpEvaluation, NonConstantMapInterpolatesTrilinearly)
{
    struct Case {
        const char* name;
        uint32_t encoding;
        double h, s, v;         // the colour in linear ROMM RGB
        double hOut, sOut, vOut; // by hand
    };
    // sRGB case: vEnc = encode(0.2) = 0.484529; value index 2 x 0.484529.
    const double vEnc = encodeSRGB(0.2), vScaled = 2 * vEnc;
    const Case cases[] = {
        // h index 1.3, s index 1.2, v index 0.9: shift 6.5 + 1.2 + 0.45 degrees,
        // saturation scale 1 - 0.12 + 0.065, value scale 1 + 0.09 - 0.026.
        {"inside the table", 0, 1.3, 0.6, 0.45, 1.3 + 8.15 / 60, 0.6 * 0.945, 0.45 * 1.064},
        // h index 5.5 between the last division (5) and the first (0): half of
        // each; s index 0.5, v index 1.6: shift 12.5 + 0.5 + 0.8, saturation
        // 1 - 0.05 + 0.125, value 1 + 0.16 - 0.05.
        {"hue wraps to the first division", 0, 5.5, 0.25, 0.8, 5.5 + 13.8 / 60, 0.25 * 1.075, 0.8 * 1.11},
        // The value axis in sRGB encoding: interpolated at the encoded value,
        // scaled there and decoded.
        {"sRGB-encoded value axis", 1, 1.3, 0.6, 0.2, 1.3 + (6.5 + 1.2 + 0.5 * vScaled) / 60, 0.6 * 0.945,
         decodeSRGB(vEnc * (1 + 0.1 * vScaled - 0.026))},
    };
    double rommToXYZ[9];
    ASSERT_TRUE(C::invertMatrix(kXYZToROMM, rommToXYZ));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tSRO_ColorProfileDCP p = profileWith(scaledIdentity(1.0));
        ASSERT_TRUE(p.setHueSatMap1({6, 3, 3}, linearMap()));
        const DcpBuilder le;
        QByteArray bytes = p.data();
        if (c.encoding == 1) {
            // The encoding is a stored tag; build the file with it.
            QByteArray map;
            for (float f : linearMap())
                map += le.f32(f);
            const QByteArray identity =
                le.rationals({{1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {1, 1}});
            bytes = le.build({{50721, 10, 9, identity},
                              {50937, 4, 3, le.u32(6) + le.u32(3) + le.u32(3)},
                              {50938, 11, 162, map},
                              {51107, 4, 1, le.u32(1)}});
        } else {
            ASSERT_TRUE(p.serialize());
            bytes = p.data();
        }
        tSRO_ColorProfileDCP profile(bytes);
        ASSERT_EQ(profile.hueSatMapEncoding(), c.encoding);
        double rgb[3], xyz[3], out[3];
        C::hsvToRGB(rgb, c.h, c.s, c.v);
        C::multiplyMatrixVector(rommToXYZ, rgb, xyz);
        ASSERT_TRUE(profile.convertToXYZ(xyz, out, 1));
        double back[3], h, s, v;
        C::multiplyMatrixVector(kXYZToROMM, out, back);
        C::rgbToHSV(back, &h, &s, &v);
        EXPECT_NEAR(h, c.hOut, 1e-6);
        EXPECT_NEAR(s, c.sOut, 1e-6);
        EXPECT_NEAR(v, c.vOut, 1e-6);
    }
}
