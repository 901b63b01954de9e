#include "engine/PcsEncoding.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

TEST(PcsEncoding, LabCodesOfBothEncodings)
{
    struct Case {
        const char* name;
        LabEncoding encoding;
        double lightness, ab;
        uint16_t l16, ab16;
    };
    const Case cases[] = {
        {"legacy white", LabEncoding::Legacy16, 100.0, 0.0, 0xFF00, 0x8000},
        {"legacy black, lowest a*", LabEncoding::Legacy16, 0.0, -128.0, 0x0000, 0x0000},
        {"legacy highest a*", LabEncoding::Legacy16, 50.0, 127.99609375, 0x7F80, 0xFFFF},
        {"legacy a* truncates toward zero", LabEncoding::Legacy16, 50.0, -0.001, 0x7F80, 0x7FFF},
        {"legacy L* above its range clips", LabEncoding::Legacy16, 120.0, 300.0, 0xFFFF, 0xFFFF},
        {"legacy negative L* clips", LabEncoding::Legacy16, -3.0, -300.0, 0x0000, 0x0000},
        {"v4 white", LabEncoding::Version4, 100.0, 0.0, 0xFFFF, 0x8080},
        {"v4 extremes", LabEncoding::Version4, 0.0, 127.0, 0x0000, 0xFFFF},
        {"v4 lowest a*", LabEncoding::Version4, 50.0, -128.0, 0x7FFF, 0x0000},
        {"v4 L* above 100 clips", LabEncoding::Version4, 100.39, 128.0, 0xFFFF, 0xFFFF},
        {"NaN gives the lowest code", LabEncoding::Version4, NAN, NAN, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encodeLabL16(c.encoding, c.lightness), c.l16);
        EXPECT_EQ(encodeLabAB16(c.encoding, c.ab), c.ab16);
    }
}

TEST(PcsEncoding, LabDecodingAgreesWithLcms2)
{
    // lcms2 is the independent reader of both encodings: it must read our codes
    // as the values we meant, and our decoding of its codes must agree.
    const double labs[][3] = {{100, 0, 0}, {0, -128, 127}, {53.24, 80.09, 67.2}, {32.3, 79.19, -107.86}, {87.73, -86.18, 83.18}};
    for (const auto& lab : labs) {
        SCOPED_TRACE(lab[0]);
        uint16_t legacy[3], v4[3];
        encodeLab16(LabEncoding::Legacy16, lab, legacy);
        encodeLab16(LabEncoding::Version4, lab, v4);
        cmsCIELab fromLegacy, fromV4;
        cmsLabEncoded2FloatV2(&fromLegacy, legacy);
        cmsLabEncoded2Float(&fromV4, v4);
        EXPECT_NEAR(fromLegacy.L, lab[0], 1.0 / 652.8);
        EXPECT_NEAR(fromLegacy.a, lab[1], 1.0 / 256);
        EXPECT_NEAR(fromLegacy.b, lab[2], 1.0 / 256);
        EXPECT_NEAR(fromV4.L, lab[0], 1.0 / 655.35);
        EXPECT_NEAR(fromV4.a, lab[1], 1.0 / 257);
        EXPECT_NEAR(fromV4.b, lab[2], 1.0 / 257);

        double ours[3];
        decodeLab16(LabEncoding::Legacy16, legacy, ours);
        EXPECT_NEAR(ours[0], fromLegacy.L, 1e-9);
        EXPECT_NEAR(ours[1], fromLegacy.a, 1e-9);
        decodeLab16(LabEncoding::Version4, v4, ours);
        EXPECT_NEAR(ours[0], fromV4.L, 1e-9);
        EXPECT_NEAR(ours[2], fromV4.b, 1e-9);
    }
}

TEST(PcsEncoding, FixedPointNumbers)
{
    struct S15 {
        double value;
        uint32_t bits;
    };
    const S15 s15[] = {{-1.0, 0xFFFF0000}, {1.0, 0x00010000}, {0.0, 0}, {0.9642, 0x0000F6D6}, {0.8249, 0x0000D32D},
                       {-0.5, 0xFFFF8000}, {1e9, 0x7FFFFFFF}, {-1e9, 0x80000000}, {NAN, 0}};
    for (const S15& c : s15) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(EncodeS15Fixed16(c.value), c.bits);
    }
    EXPECT_DOUBLE_EQ(decodeS15Fixed16(0xFFFF0000), -1.0);
    EXPECT_DOUBLE_EQ(decodeS15Fixed16(0x00018000), 1.5);

    struct Gamma {
        uint32_t times1000;
        uint16_t bits;
    };
    const Gamma gammas[] = {{2200, 0x0233}, {1800, 0x01CC}, {1000, 0x0100}, {0, 0x0000}, {2999, 0x02FF}};
    for (const Gamma& c : gammas) {
        SCOPED_TRACE(c.times1000);
        EXPECT_EQ(encodeU8Fixed8Gamma(c.times1000), c.bits);
    }
    EXPECT_DOUBLE_EQ(decodeU8Fixed8(0x0180), 1.5);

    struct Xyz {
        double value;
        uint16_t code;
    };
    const Xyz xyz[] = {{1.0, 0x8000}, {0.96422, 31596}, {0.0, 0}, {-0.2, 0}, {2.5, 0xFFFF}, {0.5 / 32768, 1}};
    for (const Xyz& c : xyz) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(encodeXyz16(c.value), c.code);
    }
    EXPECT_DOUBLE_EQ(decodeXyz16(0x8000), 1.0);
}

TEST(PcsEncoding, StoredGammaReadsAsTheFittedOne)
{
    // The one-entry curve's fraction is written x 255 and read / 256: storing
    // trunc(gamma x 1000) reads up to 1/256 low; the value stored for readers
    // reads within half a step (1/512) of the gamma.
    for (const double gamma : {0.9937, 1.0, 1.8, 2.2, 2.4567, 0.45}) {
        SCOPED_TRACE(gamma);
        const double read = decodeU8Fixed8(encodeU8Fixed8Gamma(gammaTimes1000ForReaders(gamma)));
        EXPECT_NEAR(read, gamma, 1.0 / 512 + 1e-9);
    }
    EXPECT_EQ(decodeU8Fixed8(encodeU8Fixed8Gamma(gammaTimes1000ForReaders(1.0))), 1.0);
    EXPECT_EQ(gammaTimes1000ForReaders(0.0), 0u);
}
