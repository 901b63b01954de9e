#include "engine/TemplateIccWriters.h"

#include "IccProfileChecks.h"
#include "TestSupport.h"
#include "colour/IccSignature.h"
#include "engine/IccByteWriter.h"
#include "engine/IccWriter.h"
#include "engine/PcsEncoding.h"
#include "framework/tSRO_ColorProfile_MAX.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint16_t* identity4096()
{
    auto* t = static_cast<uint16_t*>(std::calloc(4096, 2));
    for (int i = 0; i < 4096; ++i)
        t[i] = uint16_t(i * 65535 / 4095);
    return t;
}

// A scanner lookup-table model: identity tables and a gray ramp grid
// (L* after the first device channel, legacy 'mft2' encoding).
void setUpTemplateModel(ModelOwner& o, uint32_t deviceSpace)
{
    ProfileModel& m = o.model;
    m.deviceSpace = deviceSpace;
    m.connectionSpace = sigLab;
    m.profileClass = iccSignature("scnr");
    m.deviceAttributes[0] = 0x4; // negative
    std::strcpy(m.description, "Scanner");
    const float white[3] = {0.9642f, 1.0f, 0.8249f};
    std::memcpy(m.mediaWhite, white, sizeof white);
    const float colorants[9] = {0.4361f, 0.2225f, 0.0139f, 0.3851f, 0.7169f, 0.0971f, 0.1431f, 0.0606f, 0.7141f};
    std::memcpy(m.colorants, colorants, sizeof colorants);
    for (int c = 0; c < 3; ++c) {
        m.toneCurves[c] = static_cast<uint16_t*>(std::calloc(1, 2));
        m.toneCurves[c][0] = 1000;
        m.toneCurveCount[c] = 1;
    }
    LutRecord& lut = m.a2b0Lut;
    const bool cmyk = deviceSpace == sigCMYK;
    lut.type = iccSignature("mft2");
    lut.inputs = cmyk ? 4 : 3;
    lut.outputs = 3;
    lut.gridPoints = cmyk ? 17 : 33;
    lut.inputTableBytes = lut.outputTableBytes = 8192;
    size_t nodes = 1;
    for (int i = 0; i < lut.inputs; ++i)
        nodes *= lut.gridPoints;
    lut.gridBytes = uint32_t(nodes * 6);
    auto* grid = static_cast<uint16_t*>(std::calloc(nodes, 6));
    const size_t perFirst = nodes / lut.gridPoints;
    for (size_t n = 0; n < nodes; ++n) {
        const double lab[3] = {double(n / perFirst) * 100.0 / (lut.gridPoints - 1), 0, 0};
        encodeLab16(LabEncoding::Legacy16, lab, grid + 3 * n);
    }
    lut.grid = grid;
    for (int i = 0; i < lut.inputs; ++i)
        lut.inputTables[i] = identity4096();
    for (int i = 0; i < 3; ++i)
        lut.outputTables[i] = identity4096();
}

QByteArray writeTemplate(const ProfileModel& m, const char* copyright, const char* exif, const char* wofl,
                         int16_t* rc = nullptr)
{
    const size_t size = TemplateProfileSize(m, copyright, exif, wofl);
    std::vector<uint8_t> buffer(size);
    const int16_t result = WriteTemplateProfileToMemory(buffer.data(), buffer.size(), m, copyright, exif, wofl);
    if (rc)
        *rc = result;
    return result == 0 ? QByteArray(reinterpret_cast<const char*>(buffer.data()), int(size)) : QByteArray();
}

} // namespace

TEST(TemplateIccWriters, LookupTableLayouts)
{
    struct Case {
        const char* name;
        uint32_t space;
        const char* exif;
        const char* target;
        uint32_t tagCount, cprtOffset, a2b0Size, profileSize;
        uint32_t a2b1Offset; // 0: none, A2B0 serves both intents
    };
    const Case cases[] = {
        // The text area after A2B0 and two bytes of padding.
        {"RGB, copyright of three", sigRGB, nullptr, nullptr, 10, 267336, 264826, 267372, 0},
        {"RGB with an Exif of five and a target text", sigRGB, "12345", "CGATS", 12, 267336, 264826, 267404, 0},
        // The colorimetric table after the text area.
        {"CMYK", sigCMYK, nullptr, nullptr, 11, 561032, 558522, 561068 + 558524, 561068},
        {"CMYK with an Exif of five", sigCMYK, "12345", nullptr, 12, 561032, 558522, 561084 + 558524, 561084},
    };
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOwner o;
        setUpTemplateModel(o, c.space);
        std::strcpy(o.model.description, "Scanner \xC3\xA4"); // "ä" is one UTF-16 code unit
        if (c.target)
            o.model.targetText = strdup(c.target);
        int16_t rc = -1;
        const QByteArray p = writeTemplate(o.model, "abc", c.exif, nullptr, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(uint32_t(p.size()), c.profileSize);
        EXPECT_EQ(be32(p, 0), c.profileSize);
        EXPECT_EQ(be32(p, 8), 0x04400000u);
        EXPECT_EQ(fourCC(be32(p, 16)), fourCC(c.space));
        EXPECT_EQ(be32(p, 60), 0x4u) << "device attributes";
        EXPECT_EQ(fourCC(be32(p, 80)), "tSRO");
        EXPECT_EQ(be32(p, 128), c.tagCount);
        const auto tags = tagTable(p);
        const std::vector<std::string> fixed = {"desc", "rXYZ", "gXYZ", "bXYZ", "rTRC",
                                                "gTRC", "bTRC", "wtpt", "cprt", "A2B0"};
        std::vector<std::string> order = tagOrder(p);
        ASSERT_EQ(order.size(), c.tagCount);
        order.resize(10);
        EXPECT_EQ(order, fixed);
        const uint32_t expectedOffsets[10] = {2124, 384, 404, 424, 444, 968, 1492, 2016, c.cprtOffset, 2508};
        const uint32_t expectedSizes[10] = {28 + 2 * 9 + 2, 20, 20, 20, 14, 14, 14, 20, 28 + 2 * 3 + 2, c.a2b0Size};
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(tags[i].signature);
            EXPECT_EQ(tags[i].offset, expectedOffsets[i]);
            EXPECT_EQ(tags[i].size, expectedSizes[i]);
        }
        EXPECT_EQ(p.mid(444 + 12, 2).toHex(), QByteArray("0100")) << "gamma 1.0";
        // Description and copyright as version 4 carries them: one en/US
        // record of UTF-16 big-endian code units.
        EXPECT_EQ(p.mid(2124, 28).toHex(), QByteArray("6d6c756300000000000000010000000c656e5553000000120000001c"))
            << "record count 1, record size 12, en/US, 18 bytes at 28";
        EXPECT_EQ(be16(p, 2124 + 28 + 2 * 8), 0x00E4);
        EXPECT_EQ(tSRO_ColorProfile_MAX(p).description(), QString::fromUtf8("Scanner \xC3\xA4"));
        EXPECT_EQ(fourCC(be32(p, c.cprtOffset)), "mluc");
        EXPECT_EQ(p.mid(int(c.cprtOffset) + 28, 6), QByteArray("\0a\0b\0c", 6));
        if (c.exif) {
            const TagEntry* exif = findTag(tags, "Exif");
            ASSERT_TRUE(exif);
            EXPECT_EQ(exif->offset, c.cprtOffset + 36);
            EXPECT_EQ(exif->size, 16u);
            EXPECT_EQ(fourCC(be32(p, exif->offset)), "text");
            EXPECT_EQ(p.mid(int(exif->offset) + 8, 6), QByteArray("12345", 6));
        }
        if (c.target) {
            const TagEntry* target = findTag(tags, "targ");
            ASSERT_TRUE(target);
            EXPECT_EQ(target->offset, c.cprtOffset + 36 + 16);
            EXPECT_EQ(fourCC(be32(p, target->offset)), "text") << "version 4 keeps 'text' for the target text";
        }
        const TagEntry* a2b1 = findTag(tags, "A2B1");
        if (c.a2b1Offset) {
            ASSERT_TRUE(a2b1);
            EXPECT_EQ(tags.back().signature, "A2B1") << "after every entry the layout places";
            EXPECT_EQ(a2b1->offset, c.a2b1Offset);
            EXPECT_EQ(a2b1->size, c.a2b0Size);
            // The colorimetric table: A2B0's header and input tables, the
            // model's grid (its first node L* 0), where A2B0 holds the
            // perceptual reference medium's black.
            const int inputTables = 52 + 4 * 8192; // of the four CMYK inputs
            EXPECT_EQ(p.mid(int(c.a2b1Offset), inputTables), p.mid(2508, inputTables));
            EXPECT_EQ(be16(p, c.a2b1Offset + inputTables), 0);
            EXPECT_NEAR(be16(p, 2508 + inputTables) * 100.0 / 65280, 3.14, 0.01);
        } else {
            EXPECT_FALSE(a2b1);
        }
        // After the layout: the input tables big-endian, first entry 0, second 16.
        EXPECT_EQ(be16(p, kLutTemplateSize + 2), 16);

        const double white[4] = {1, 1, 1}, gray[4] = {0.25, 0.7, 0.1};
        double lab[3];
        ASSERT_TRUE(lcmsEvaluate(p, white, lab));
        EXPECT_NEAR(lab[0], 100.0, 0.1);
        ASSERT_TRUE(lcmsEvaluate(p, gray, lab));
        if (c.space == sigRGB) {
            EXPECT_NEAR(lab[0], 25.0, 0.1);
        }
        EXPECT_TRUE(readsAsVersion4(p, exiftool));
    }
}

// Colour engines read the RGB layout's black as a matrix profile's, its
// colorimetric one; any other device's A2B0 is a version-4 perceptual table,
// whose device black read 3.15 below zero before it was referred to the
// perceptual reference medium.
TEST(TemplateIccWriters, PerceptualIntentReadsAsTheColorimetricOne)
{
    const struct {
        const char* name;
        uint32_t space;
        std::vector<DeviceValue> devices; // device black first; Lab as L*a*b*
    } cases[] = {
        {"RGB", sigRGB, {{0, 0, 0}, {0.5, 0.5, 0.5}, {1, 1, 1}, {0.25, 0.7, 0.1}}},
        {"CMYK", sigCMYK, {{0, 0, 0, 0}, {0.5, 0.2, 0.3, 0.1}, {1, 1, 1, 1}, {0.03, 0.5, 0.5, 0.5}}},
        {"Lab", sigLab, {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {30, 20, -20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOwner o;
        setUpTemplateModel(o, c.space);
        // The scanner run's output tables, which end at 65520.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4096; ++k)
                static_cast<uint16_t*>(o.model.a2b0Lut.outputTables[i])[k] = uint16_t(16 * k);
        const QByteArray p = writeTemplate(o.model, "abc", nullptr, nullptr);
        ASSERT_FALSE(p.isEmpty());
        EXPECT_TRUE(perceptualReadsAsColorimetric(p, c.devices, 0.05));
        const auto black = lcmsLab(p, {c.devices[0]}, INTENT_PERCEPTUAL);
        ASSERT_EQ(black.size(), 1u);
        EXPECT_NEAR(black[0][0], 0.0, 0.1);
    }
}

TEST(TemplateIccWriters, FileFormMatchesMemoryForm)
{
    for (const uint32_t space : {sigRGB, sigCMYK}) {
        SCOPED_TRACE(fourCC(space));
        ModelOwner o;
        setUpTemplateModel(o, space);
        const QByteArray inMemory = writeTemplate(o.model, "abc", "exif", "wofl");
        ASSERT_FALSE(inMemory.isEmpty());

        QTemporaryDir dir;
        const std::string path = dir.path().toStdString() + "/Scanner.icc";
        ProfileOutputFile file;
        ASSERT_EQ(OpenProfileFile(file, path.c_str(), true, kProfileFolderCamera), 0);
        ASSERT_EQ(WriteTemplateProfileToFile(file, o.model, "abc", "exif", "wofl"), 0);
        ASSERT_TRUE(file.close());
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray onDisk = f.readAll();
        ASSERT_EQ(onDisk.size(), inMemory.size());
        onDisk.replace(24, 12, inMemory.mid(24, 12)); // the two were stamped at different moments
        EXPECT_TRUE(onDisk == inMemory);
    }
}

TEST(TemplateIccWriters, CurvesOfManyEntriesAndLongDescriptions)
{
    ModelOwner o;
    setUpTemplateModel(o, sigRGB);
    for (int c = 0; c < 3; ++c) {
        std::free(o.model.toneCurves[c]);
        o.model.toneCurves[c] = static_cast<uint16_t*>(std::calloc(256, 2));
        for (int i = 0; i < 256; ++i)
            o.model.toneCurves[c][i] = uint16_t(i * 257);
        o.model.toneCurveCount[c] = 256;
    }
    // The description is cut to the 177 UTF-16 code units its area holds
    // before the A2B0 tag, never inside a surrogate pair.
    const std::string x176(176, 'x');
    const struct {
        const char* name;
        std::string description;
        QString kept;
    } cases[] = {
        {"200 characters", std::string(200, 'x'), QString(177, 'x')},
        {"a pair across the cut", x176 + "\xF0\x9F\x98\x80yy", QString(176, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(o.model.description, 0, sizeof o.model.description);
        std::memcpy(o.model.description, c.description.data(), c.description.size());
        const QByteArray p = writeTemplate(o.model, "abc", nullptr, nullptr);
        ASSERT_FALSE(p.isEmpty());
        const auto tags = tagTable(p);
        const TagEntry* green = findTag(tags, "gTRC");
        ASSERT_TRUE(green);
        EXPECT_EQ(green->size, 524u);
        EXPECT_EQ(be32(p, 968 + 8), 256u);
        EXPECT_EQ(be16(p, 968 + 12 + 2 * 3), (3 * 257 % 256) * 256) << "entries are (v mod 256) x 256";
        EXPECT_EQ(be32(p, 2124 + 20), uint32_t(2 * c.kept.size()));
        EXPECT_EQ(findTag(tags, "desc")->size, paddedTo4(28 + 2 * c.kept.size()));
        EXPECT_EQ(tSRO_ColorProfile_MAX(p).description(), c.kept);
        EXPECT_EQ(fourCC(be32(p, 2508)), "mft2");
    }
}

TEST(TemplateIccWriters, RefusesWhatItCannotWrite)
{
    struct Case {
        const char* name;
        uint32_t space;
        size_t capacityShort;
        bool badRecord;
        int16_t expected;
    };
    const Case cases[] = {
        {"buffer one byte short", sigRGB, 1, false, kEngineProfileTooLarge},
        {"device space without a layout", iccSignature("GRAY"), 0, false, kEngineBadDeviceSpace},
        {"grid of another size than its space's", sigRGB, 0, true, kEngineProfileTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOwner o;
        setUpTemplateModel(o, sigRGB);
        o.model.deviceSpace = c.space;
        if (c.badRecord)
            o.model.a2b0Lut.gridPoints = 17;
        const size_t size = TemplateProfileSize(o.model, "abc", "exif", "wofl") - c.capacityShort;
        std::vector<uint8_t> buffer(size, 0xAA);
        EXPECT_EQ(WriteTemplateProfileToMemory(buffer.data(), buffer.size(), o.model, "abc", "exif", "wofl"),
                  c.expected);
        EXPECT_EQ(buffer.front(), 0xAA) << "nothing written";
    }
}

TEST(TemplateIccWriters, GrayProfile)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/Gray.icc";
    ModelOwner o;
    ProfileModel& m = o.model;
    m.deviceSpace = iccSignature("GRAY");
    m.connectionSpace = sigLab;
    m.profileClass = iccSignature("scnr");
    std::memset(m.description, 'g', 100);
    const float white[3] = {0.9642f, 1.0f, 0.8249f};
    std::memcpy(m.mediaWhite, white, sizeof white);
    m.toneCurves[0] = static_cast<uint16_t*>(std::calloc(256, 2));
    for (int i = 0; i < 256; ++i)
        m.toneCurves[0][i] = uint16_t(i);
    m.toneCurveCount[0] = 256;

    ProfileOutputFile file;
    ASSERT_EQ(OpenProfileFile(file, path.c_str(), true, kProfileFolderSystem), 0);
    ASSERT_EQ(WriteGrayIccProfile(file, m, "abc"), 0);
    ASSERT_TRUE(file.close());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray p = f.readAll();

    EXPECT_EQ(p.size(), 1076);
    EXPECT_EQ(be32(p, 0), 1076u);
    EXPECT_EQ(be32(p, 8), 0x02000000u);
    EXPECT_EQ(be32(p, 80), 0u) << "no creator";
    const std::vector<std::string> order = {"desc", "kTRC", "wtpt", "cprt"};
    EXPECT_EQ(tagOrder(p), order);
    const auto tags = tagTable(p);
    EXPECT_EQ(tags[0].offset, 908u);
    EXPECT_EQ(tags[0].size, 65u + 91) << "description cut to its area";
    EXPECT_EQ(tags[1].offset, 384u);
    EXPECT_EQ(tags[2].offset, 364u);
    EXPECT_EQ(tags[3].offset, 1064u);
    EXPECT_EQ(tags[3].size, 12u);
    EXPECT_EQ(fourCC(be32(p, 908)), "desc") << "version 2 keeps its own text types";
    EXPECT_EQ(fourCC(be32(p, 1064)), "text");
    EXPECT_EQ(be16(p, 384 + 12 + 2 * 255), 255 * 256);

    const double mid[3] = {0.5, 0, 0};
    double lab[3];
    ASSERT_TRUE(lcmsEvaluate(p, mid, lab));
    EXPECT_GT(lab[0], 40.0);
    EXPECT_LT(lab[0], 80.0);
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    EXPECT_TRUE(iccdumpAccepts(iccdump, p));
}
