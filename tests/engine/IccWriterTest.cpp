#include "engine/IccWriter.h"

#include "IccProfileChecks.h"
#include "TestSupport.h"
#include "colour/IccSignature.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "engine/IccByteWriter.h"
#include "engine/IccTagTypes.h"
#include "engine/PcsEncoding.h"
#include "engine/ProfileOutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// sRGB's primaries adapted to D50: the columns of its RGB-to-XYZ matrix.
const float kRed[3] = {0.4361f, 0.2225f, 0.0139f};
const float kGreen[3] = {0.3851f, 0.7169f, 0.0971f};
const float kBlue[3] = {0.1431f, 0.0606f, 0.7141f};
const float kWhite[3] = {0.9642f, 1.0f, 0.8249f};

QByteArray bytesOf(const std::vector<uint8_t>& v, uint32_t size)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), int(size));
}

// Writes into a buffer of exactly `capacity` bytes, so that the sanitizer
// sees any byte written past it.
int16_t writeToMemory(IccWriter& w, QByteArray& profile, const char* exif, const char* wofl, bool matrixOnly,
                      bool withP1mx, bool version4, uint32_t capacity = 600000, uint32_t creator = iccSignature("tSRO"))
{
    std::vector<uint8_t> buffer(capacity);
    uint32_t size = capacity;
    const int16_t rc = WriteIccProfile(&w, "ignored.icc", creator, "Copyright test", exif, wofl, matrixOnly,
                                       withP1mx, version4, buffer.data(), &size);
    profile = rc == 0 ? bytesOf(buffer, size) : QByteArray();
    if (rc != 0) {
        EXPECT_EQ(size, 0u);
    }
    return rc;
}

// A version-2 matrix profile of sRGB's colorants with gamma 2.2.
void setUpMatrixModel(ModelOwner& o, IccWriter& w, const char* description)
{
    o.model.deviceSpace = sigRGB;
    o.model.connectionSpace = sigXYZ;
    o.model.profileClass = iccSignature("scnr");
    std::strncpy(o.model.description, description, sizeof o.model.description - 1);
    ASSERT_EQ(InitIccWriter(&w, &o.model, false), 0);
    std::memcpy(o.model.colorants, kRed, sizeof kRed);
    std::memcpy(o.model.colorants + 3, kGreen, sizeof kGreen);
    std::memcpy(o.model.colorants + 6, kBlue, sizeof kBlue);
    std::memcpy(o.model.mediaWhite, kWhite, sizeof kWhite);
    for (int c = 0; c < 3; ++c)
        o.model.toneCurves[c][0] = 2200;
}

// A Lab 'mft2' camera model whose grid is a gray ramp: L* follows the first
// device channel, a* and b* are 0.
void setUpLutModel(ModelOwner& o, IccWriter& w)
{
    o.model.deviceSpace = sigRGB;
    o.model.connectionSpace = sigLab;
    o.model.profileClass = iccSignature("scnr");
    o.model.a2b0Lut.type = iccSignature("mft2");
    o.model.a2b0AllocGrid = 1;
    std::strcpy(o.model.description, "Kamera \xC3\xA4 v4");
    ASSERT_EQ(InitIccWriter(&w, &o.model, true), 0);
    std::memcpy(o.model.mediaWhite, kWhite, sizeof kWhite);
    const LutRecord& lut = o.model.a2b0Lut;
    ASSERT_EQ(lut.gridPoints, 33);
    ASSERT_EQ(lut.gridBytes, 33u * 33 * 33 * 3 * 2);
    auto* grid = static_cast<uint16_t*>(lut.grid);
    for (int r = 0; r < 33; ++r)
        for (int n = 0; n < 33 * 33; ++n) {
            const double lab[3] = {r * 100.0 / 32, 0, 0};
            encodeLab16(LabEncoding::Legacy16, lab, grid + 3 * (r * 33 * 33 + n));
        }
}

// A lookup model of sRGB's linear primaries: each node holds the XYZ or Lab
// of its device value, in an 'mft2' or an 'mAB ' table of 33 points (the
// 'mAB ' with identity curves and matrix), or an 'mAB ' matrix profile.
void setUpPrimariesModel(ModelOwner& o, IccWriter& w, bool mab, bool lab, bool matrix)
{
    ProfileModel& m = o.model;
    m.deviceSpace = sigRGB;
    m.connectionSpace = lab ? sigLab : sigXYZ;
    m.profileClass = iccSignature("scnr");
    m.a2b0IsMab = mab ? 1 : 0;
    m.a2b0Lut.type = iccSignature("mft2");
    m.a2b0AllocGrid = 1;
    std::strcpy(m.description, "Primaries");
    ASSERT_EQ(InitIccWriter(&w, &m, !matrix), 0);
    std::memcpy(m.mediaWhite, kWhite, sizeof kWhite);
    if (matrix) {
        const float rows[9] = {kRed[0], kGreen[0], kBlue[0], kRed[1], kGreen[1],
                               kBlue[1], kRed[2], kGreen[2], kBlue[2]};
        std::memcpy(m.p1mx, rows, sizeof rows);
        FillMatrixMabRecord(&w, &m.a2b0Mab, sigRGB);
        return;
    }
    if (mab) {
        const float identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        std::memcpy(m.a2b0Mab.matrix, identity, sizeof identity);
    }
    const int points = mab ? m.a2b0Mab.gridPoints : m.a2b0Lut.gridPoints;
    ASSERT_EQ(points, 33);
    auto* node = mab ? m.a2b0Mab.grid : static_cast<uint16_t*>(m.a2b0Lut.grid);
    const double d50[3] = {kWhite[0], kWhite[1], kWhite[2]};
    for (int r = 0; r < points; ++r)
        for (int g = 0; g < points; ++g)
            for (int b = 0; b < points; ++b, node += 3) {
                const double rgb[3] = {r / 32.0, g / 32.0, b / 32.0};
                double xyz[3];
                for (int i = 0; i < 3; ++i)
                    xyz[i] = kRed[i] * rgb[0] + kGreen[i] * rgb[1] + kBlue[i] * rgb[2];
                if (!lab) {
                    for (int i = 0; i < 3; ++i)
                        node[i] = encodeXyz16(xyz[i]);
                    continue;
                }
                double value[3];
                tSRO_ColorimetryIF::xyzToLab(xyz, d50, value);
                encodeLab16(mab ? LabEncoding::Version4 : LabEncoding::Legacy16, value, node);
            }
}

TEST(IccWriter, Version2MatrixProfileLayout)
{
    ModelOwner o;
    IccWriter w;
    const std::string description(70, 'd');
    setUpMatrixModel(o, w, description.c_str());
    o.model.deviceAttributes[0] = 0x5; // transparent and negative

    QByteArray p;
    ASSERT_EQ(writeToMemory(w, p, nullptr, nullptr, true, false, false), 0);

    const std::vector<std::string> expected = {"desc", "cprt", "wtpt", "bkpt", "rXYZ",
                                               "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"};
    EXPECT_EQ(tagOrder(p), expected);
    const auto tags = tagTable(p);
    // 12 entries reserved (6 + 6), 10 written: the data begins after all 12.
    EXPECT_EQ(tags.front().offset, 132u + 12 * 12);
    EXPECT_EQ(be32(p, 0), uint32_t(p.size()));
    EXPECT_EQ(fourCC(be32(p, 4)), "appl");
    EXPECT_EQ(be32(p, 8), 0x02000000u);
    EXPECT_EQ(fourCC(be32(p, 12)), "scnr");
    EXPECT_EQ(fourCC(be32(p, 16)), "RGB ");
    EXPECT_EQ(fourCC(be32(p, 20)), "XYZ ");
    EXPECT_EQ(fourCC(be32(p, 36)), "acsp");
    EXPECT_EQ(fourCC(be32(p, 40)), "APPL");
    EXPECT_EQ(be32(p, 60), 0x5u) << "device attributes";
    EXPECT_EQ(p.mid(68, 12).toHex(), QByteArray("0000f6d6000100000000d32d"));
    EXPECT_EQ(fourCC(be32(p, 80)), "tSRO");
    EXPECT_EQ(p.mid(84, 16), QByteArray(16, '\0')) << "no profile ID in version 2";

    // 'desc' of 70 characters: ASCII count 71, ScriptCode count 67 holding 66 characters.
    const TagEntry* desc = findTag(tags, "desc");
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->size, 164u); // 70 + 91 padded
    EXPECT_EQ(be32(p, desc->offset + 8), 71u);
    const size_t script = desc->offset + 12 + 71 + 8 + 2;
    EXPECT_EQ(uint8_t(p[int(script)]), 67);
    EXPECT_EQ(p.mid(int(script) + 1, 67), QByteArray(66, 'd') + QByteArray(1, '\0'));

    const TagEntry* trc = findTag(tags, "gTRC");
    ASSERT_TRUE(trc);
    EXPECT_EQ(trc->size, 16u);
    EXPECT_EQ(p.mid(int(trc->offset), 14).toHex(), QByteArray("6375727600000000000000010233"));
    const TagEntry* red = findTag(tags, "rXYZ");
    ASSERT_TRUE(red);
    EXPECT_EQ(be32(p, red->offset + 8), EncodeS15Fixed16(kRed[0]));
    EXPECT_EQ(fourCC(be32(p, findTag(tags, "cprt")->offset)), "text");

    // E4: RGB (1, 0, 0) is the red colorant.
    const double one[3] = {1, 0, 0};
    double xyz[3];
    ASSERT_TRUE(lcmsEvaluate(p, one, xyz));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(xyz[i], kRed[i], 0.002) << i;

    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    EXPECT_TRUE(iccdumpAccepts(iccdump, p));
}

TEST(IccWriter, LookupProfilesWithEveryPrivateTag)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QByteArray version2Table; // the one table of the version-2 profile
    for (const bool version4 : {false, true}) {
        SCOPED_TRACE(version4 ? "version 4" : "version 2");
        ModelOwner o;
        IccWriter w;
        setUpLutModel(o, w);
        const char target[] = "BEGIN_DATA\n1 2 3\nEND_DATA\n";
        o.model.targetText = static_cast<char*>(std::calloc(sizeof target, 1));
        std::memcpy(o.model.targetText, target, sizeof target);
        const float p1mx[9] = {0.5f, 0.25f, -1.0f, 0, 1, 0, 0, 0, 1};
        std::memcpy(o.model.p1mx, p1mx, sizeof p1mx);
        w.manufacturer = iccSignature("TSRO");
        w.model = 7;

        QByteArray p;
        ASSERT_EQ(writeToMemory(w, p, "<exif/>", "job text", false, true, version4), 0);
        std::vector<std::string> expected = {"desc", "mmod", "targ", "cprt", "Exif", "wofl", "wtpt", "bkpt"};
        if (!version4)
            expected.insert(expected.end(), {"rXYZ", "gXYZ", "bXYZ", "rTRC", "gTRC", "bTRC"});
        expected.insert(expected.end(), {"A2B0", "A2B1", "P1MX"});
        EXPECT_EQ(tagOrder(p), expected);
        EXPECT_EQ(tagTable(p).front().offset, 132 + 12 * expected.size()) << "every reserved entry is used";
        EXPECT_EQ(be32(p, 8), version4 ? 0x04400000u : 0x02000000u);
        EXPECT_EQ(fourCC(be32(p, 20)), "Lab ");
        const auto tags = tagTable(p);
        const TagEntry* a2b0 = findTag(tags, "A2B0");
        const TagEntry* a2b1 = findTag(tags, "A2B1");
        ASSERT_TRUE(a2b0 && a2b1);
        EXPECT_EQ(fourCC(be32(p, a2b0->offset)), "mft2");
        EXPECT_EQ(a2b1->size, a2b0->size);
        if (version4) {
            // The perceptual table apart; A2B1 is the table version 2 shares.
            EXPECT_NE(a2b1->offset, a2b0->offset);
            EXPECT_EQ(p.mid(int(a2b1->offset), int(a2b1->size)), version2Table);
            EXPECT_NE(p.mid(int(a2b0->offset), int(a2b0->size)), version2Table);
        } else {
            EXPECT_EQ(a2b1->offset, a2b0->offset) << "A2B1 without a record of its own shares A2B0";
            version2Table = p.mid(int(a2b0->offset), int(a2b0->size));
        }

        const TagEntry* targ = findTag(tags, "targ");
        ASSERT_TRUE(targ);
        EXPECT_EQ(p.mid(int(targ->offset) + 8, int(sizeof target)), QByteArray(target, int(sizeof target)));
        const TagEntry* mmod = findTag(tags, "mmod");
        ASSERT_TRUE(mmod);
        EXPECT_EQ(mmod->size, 40u);
        EXPECT_EQ(be32(p, mmod->offset + 8), iccSignature("TSRO"));
        const TagEntry* matrix = findTag(tags, "P1MX");
        ASSERT_TRUE(matrix);
        EXPECT_EQ(matrix->size, 48u);
        EXPECT_EQ(p.mid(int(matrix->offset), 12).toHex(), QByteArray("646174610000000000010000"));
        EXPECT_EQ(be32(p, matrix->offset + 12 + 8), 0xBF800000u) << "-1.0 as a big-endian float";

        // White reads L* 100 (legacy encoding of 'mft2' Lab), a half-way node L* 50.
        const double white[3] = {1, 1, 1}, half[3] = {0.5, 0.2, 0.9};
        double lab[3];
        ASSERT_TRUE(lcmsEvaluate(p, white, lab));
        EXPECT_NEAR(lab[0], 100.0, 0.1);
        EXPECT_NEAR(lab[1], 0.0, 0.1);
        ASSERT_TRUE(lcmsEvaluate(p, half, lab));
        EXPECT_NEAR(lab[0], 50.0, 0.1);

        const TagEntry* desc = findTag(tags, "desc");
        ASSERT_TRUE(desc);
        if (version4) {
            // 'mluc' of the description: en/US, UTF-16 big-endian ("\xC3\xA4" is one code unit).
            EXPECT_EQ(fourCC(be32(p, desc->offset)), "mluc");
            EXPECT_EQ(fourCC(be32(p, desc->offset + 16)), "enUS");
            EXPECT_EQ(be32(p, desc->offset + 20), 22u);
            EXPECT_EQ(be16(p, desc->offset + 28 + 2 * 7), 0x00E4);

            // The profile ID is the MD5 the system's md5sum computes over the
            // profile with flags, intent and ID zeroed; lcms2 writes the same
            // bytes back (with its own CMM and creator signatures) and gets the
            // same digest.
            const QByteArray id = p.mid(84, 16);
            EXPECT_EQ(id, md5sumProfileId(p));
            QByteArray asLcmsWritesIt = p;
            asLcmsWritesIt.replace(4, 4, "lcms");
            asLcmsWritesIt.replace(80, 4, "lcms");
            EXPECT_EQ(lcmsProfileId(p), md5sumProfileId(asLcmsWritesIt));
            // Debian's Argyll reads no version-4 profile; lcms2 and exiftool are the readers here.
            EXPECT_TRUE(readsAsVersion4(p, exiftool));
        } else {
            EXPECT_EQ(fourCC(be32(p, desc->offset)), "desc");
            EXPECT_EQ(fourCC(be32(p, findTag(tags, "cprt")->offset)), "text");
            EXPECT_EQ(p.mid(84, 16), QByteArray(16, '\0'));
            OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
            EXPECT_TRUE(iccdumpAccepts(iccdump, p));
        }
    }
}

TEST(IccWriter, Version4MatrixMabProfileMapsPrimariesToColumns)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    ModelOwner o;
    IccWriter w;
    o.model.deviceSpace = sigRGB;
    o.model.connectionSpace = sigXYZ;
    o.model.profileClass = iccSignature("scnr");
    o.model.a2b0IsMab = 1;
    std::strcpy(o.model.description, "QuickProfile v4");
    ASSERT_EQ(InitIccWriter(&w, &o.model, false), 0);
    EXPECT_EQ(o.model.a2b0Mab.gridPoints, 2) << "XYZ matrix profiles need no grid of 33";
    std::memcpy(o.model.mediaWhite, kWhite, sizeof kWhite);
    // Row-major device-to-XYZ matrix: its columns are the colorants.
    const float m[9] = {kRed[0], kGreen[0], kBlue[0], kRed[1], kGreen[1], kBlue[1], kRed[2], kGreen[2], kBlue[2]};
    std::memcpy(o.model.p1mx, m, sizeof m);
    FillMatrixMabRecord(&w, &o.model.a2b0Mab, sigRGB);
    EXPECT_EQ(o.model.a2b0Mab.grid[3 * 7 + 0], 65535) << "last node clipped";
    EXPECT_EQ(o.model.a2b0Mab.aCurves[0][255], 65279) << "A curve ends at 255/256";

    QByteArray p;
    ASSERT_EQ(writeToMemory(w, p, nullptr, nullptr, false, false, true, 200000), 0);
    EXPECT_EQ(fourCC(be32(p, findTag(tagTable(p), "A2B0")->offset)), "mAB ");
    EXPECT_EQ(p.mid(84, 16), md5sumProfileId(p));
    EXPECT_TRUE(readsAsVersion4(p, exiftool));

    const float* columns[3] = {kRed, kGreen, kBlue};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        double rgb[3] = {0, 0, 0}, xyz[3];
        rgb[c] = 1.0;
        ASSERT_TRUE(lcmsEvaluate(p, rgb, xyz));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(xyz[i], columns[c][i], 0.006) << i; // the A curve stops at 255/256
    }
}

// Version 4 refers the perceptual intent to the perceptual reference medium,
// whose black colour engines scale to the black of the profile they convert
// to: a table with device black at L* 0 read -3.15 there and every shadow
// moved, in all three kinds of table the writer writes.
TEST(IccWriter, Version4PerceptualTableReadsAsTheColorimetricOne)
{
    enum Kind { Mft2Lab, Mft2Xyz, MabLab, MabMatrix };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {{"'mft2', Lab", Mft2Lab},
                 {"'mft2', XYZ", Mft2Xyz},
                 {"'mAB ', Lab", MabLab},
                 {"'mAB ' matrix, XYZ", MabMatrix}};
    const std::vector<DeviceValue> devices = {
        {0, 0, 0}, {128 / 255.0, 128 / 255.0, 128 / 255.0}, {1, 1, 1}, {1, 0, 0}, {0, 0, 1}, {0.3, 0.6, 0.2},
        {0.06, 0.03, 0.02}};
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOwner o;
        IccWriter w;
        setUpPrimariesModel(o, w, c.kind == MabLab || c.kind == MabMatrix, c.kind == Mft2Lab || c.kind == MabLab,
                            c.kind == MabMatrix);
        QByteArray p;
        ASSERT_EQ(writeToMemory(w, p, nullptr, nullptr, false, false, true), 0);
        // Between the nodes each table's reading bends its own way (by 0.2
        // at most, in the darkest cell); at device black and mid-gray they meet.
        EXPECT_TRUE(perceptualReadsAsColorimetric(p, devices, 0.3));
        EXPECT_TRUE(perceptualReadsAsColorimetric(p, {devices[0], devices[1]}, 0.05));
        const auto black = lcmsLab(p, {devices[0]}, INTENT_PERCEPTUAL);
        ASSERT_EQ(black.size(), 1u);
        EXPECT_NEAR(black[0][0], 0.0, 0.1);
        EXPECT_TRUE(readsAsVersion4(p, exiftool));
    }
}

TEST(IccWriter, RefusesAProfileThatDoesNotFit)
{
    const std::string huge(kIccImageSize, 'x');
    const std::string largerThanBuffer(700000, 'e');
    struct Case {
        const char* name;
        const char* exif;
        const char* wofl;
        bool hugeTarget;
        uint32_t capacity;
    };
    const Case cases[] = {
        {"huge Exif", huge.c_str(), nullptr, false, 600000},
        {"huge wofl", nullptr, huge.c_str(), false, 600000},
        {"huge target text", nullptr, nullptr, true, 600000},
        {"Exif larger than the caller's buffer", largerThanBuffer.c_str(), nullptr, false, 600000},
        {"buffer smaller than the header", nullptr, nullptr, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelOwner o;
        IccWriter w;
        setUpMatrixModel(o, w, "too big");
        if (c.hugeTarget) {
            o.model.targetText = static_cast<char*>(std::calloc(huge.size() + 1, 1));
            std::memcpy(o.model.targetText, huge.data(), huge.size());
        }
        QByteArray p;
        EXPECT_EQ(writeToMemory(w, p, c.exif, c.wofl, true, false, false, c.capacity), kEngineProfileTooLarge);
    }
}

// Points the user's data location at a fresh folder for one test.
class ScopedDataHome {
public:
    ScopedDataHome() : previous_(qgetenv("XDG_DATA_HOME")) { qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path())); }
    ~ScopedDataHome() { qputenv("XDG_DATA_HOME", previous_); }
    std::string path() const { return dir_.path().toStdString() + "/"; }
private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

QByteArray fileContent(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeFile(const std::string& path, const QByteArray& content)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

TEST(ProfileOutputFolders, BareNamesGoToTheirKindsFolderOrFallBack)
{
    struct Case {
        const char* name;
        const char* prepare; // "camera": the camera folder exists; "file": the data folder is a file; "": nothing
        const char* expectedFolder;
    };
    const Case cases[] = {
        {"camera folder accepts files", "camera", "Tessaro/Tessaro Profiles/Camera Profiles/"},
        {"missing camera folder", "", "icc/"},
        {"data folder is a file", "file", "icc/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDataHome home;
        const std::string camera = home.path() + "Tessaro/Tessaro Profiles/Camera Profiles/";
        if (std::string(c.prepare) == "camera") {
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(camera)));
            ASSERT_TRUE(makeFile(camera + "test", "the user's own file"));
        } else if (std::string(c.prepare) == "file") {
            ASSERT_TRUE(makeFile(home.path() + "Tessaro", "not a folder"));
        }
        EXPECT_EQ(ProfileFolderForType(kProfileFolderCamera), home.path() + c.expectedFolder);
        EXPECT_EQ(ProfileFolderForType(kProfileFolderSystem), home.path() + "icc/");

        ModelOwner o;
        IccWriter w;
        setUpMatrixModel(o, w, "Bare");
        ASSERT_EQ(WriteIccProfile(&w, "Bare.icc", iccSignature("tSRO"), "c", nullptr, nullptr, true, false, false,
                                  nullptr, nullptr),
                  0);
        const QByteArray written = fileContent(home.path() + c.expectedFolder + "Bare.icc");
        EXPECT_EQ(fourCC(be32(written, 36)), "acsp");
        if (std::string(c.prepare) == "camera") {
            EXPECT_EQ(fileContent(camera + "test"), QByteArray("the user's own file"));
        }
        EXPECT_EQ(QDir(QString::fromStdString(home.path() + c.expectedFolder)).entryList(QDir::Files).size(),
                  std::string(c.prepare) == "camera" ? 2 : 1)
            << "no probe file left behind";
    }
}

TEST(ProfileOutputFolders, NamesWithAFolderAndFailedWrites)
{
    ScopedDataHome home;
    const std::string path = home.path() + "mine.icc";
    ASSERT_TRUE(makeFile(path, "old profile"));

    ModelOwner o;
    IccWriter w;
    setUpMatrixModel(o, w, "Mine");
    const std::string huge(kIccImageSize, 'x');
    // A profile that does not fit leaves the old file as it was.
    EXPECT_EQ(WriteIccProfile(&w, path.c_str(), iccSignature("tSRO"), "c", huge.c_str(), nullptr, true, false, false,
                              nullptr, nullptr),
              kEngineProfileTooLarge);
    EXPECT_EQ(fileContent(path), QByteArray("old profile"));
    // A name with a folder is used as it stands.
    EXPECT_EQ(WriteIccProfile(&w, path.c_str(), iccSignature("tSRO"), "c", nullptr, nullptr, true, false, false,
                              nullptr, nullptr),
              0);
    EXPECT_EQ(fourCC(be32(fileContent(path), 36)), "acsp");

    struct Refused {
        const char* name;
        const char* path;
    };
    const std::string underAFile = path + "/x.icc";
    const Refused refused[] = {{"parent folder as a bare name", ".."}, {"empty name", ""},
                               {"folder under a file", underAFile.c_str()}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(WriteIccProfile(&w, r.path, iccSignature("tSRO"), "c", nullptr, nullptr, true, false, false,
                                  nullptr, nullptr),
                  kEngineProfileFileError);
    }
}

TEST(IccWriter, ReadsTheTargetText)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/CamData.txt";
    ASSERT_TRUE(makeFile(path, "CGATS.17\n"));
    ModelOwner o;
    EXPECT_EQ(ReadTargetText(&o.model, (path + ".missing").c_str()), 0);
    EXPECT_EQ(o.model.targetText, nullptr);
    EXPECT_EQ(ReadTargetText(&o.model, path.c_str()), 0);
    ASSERT_NE(o.model.targetText, nullptr);
    EXPECT_STREQ(o.model.targetText, "CGATS.17\n");
    EXPECT_EQ(ReadTargetText(&o.model, dir.path().toUtf8().constData()), -1) << "a folder cannot be read";
}

} // namespace
