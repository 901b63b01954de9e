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
