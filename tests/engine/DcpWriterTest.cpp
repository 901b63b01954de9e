/*
 * Checks the DCP writer at three levels: profile images built in memory and read byte by byte, the
 * hue/saturation map and profile name helpers on their own, and whole files on disk. The in-memory
 * tests go through build(), which returns the image cut to its reported length, and entries(),
 * which turns its directory into Entry records. The file tests first give an optimizer a known
 * matrix and a synthetic chart with fitted(), then write a profile and read it back with exiftool,
 * with tSRO_ColorProfileDCP or as raw bytes. The matrices that go in are the reference for those
 * that come out, so the chart and the model must use the same one.
 */
#include "engine/DcpWriter.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "framework/PlatformFolders.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads little-endian, whatever the host's own order. There is no bounds check, so at + 1 must lie
// inside b.
uint16_t u16(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at)
{
    // Each byte is widened to uint32_t before its shift. A plain uint8_t would be promoted to int,
    // and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One 12-byte directory entry. value holds the last four bytes as stored: the data itself when it
// fits in four bytes, otherwise its offset from the start of the image.
struct Entry {
    uint16_t tag, type;
    uint32_t count, value;
};

// Takes the directory to start at byte 8, which SmallestFileLayout checks in the header. The entry
// count fills bytes 8 and 9, so entry k starts at 10 + 12 * k; entry 2, for example, at 34.
std::vector<Entry> entries(const std::vector<uint8_t>& b)
{
    std::vector<Entry> out;
    const uint16_t n = u16(b, 8);
    for (int k = 0; k < n; ++k) {
        const size_t at = 10 + 12 * size_t(k);
        out.push_back({u16(b, at), u16(b, at + 2), u32(b, at + 4), u32(b, at + 8)});
    }
    return out;
}

// A null tone stands for no curve, though the point count passed is still 256. The result is
// checked with EXPECT because ASSERT can only be used in functions that return void, so a failed
// build is reported and the caller carries on.
std::vector<uint8_t> build(const DcpTexts& texts, const DcpCalibration& cal, const DcpOptions& options,
                           const float* tone = nullptr)
{
    std::vector<uint8_t> image(kDcpImageSize);
    size_t length = 0;
    EXPECT_EQ(BuildSingleIlluminantDcp(image.data(), image.size(), &length, texts, cal, tone, 256, options),
              kEngineOk);
    image.resize(length);
    return image;
}

// The braces zero every other option, so a test switches on only what it is about. Illuminant 1 is
// standard light A and 2 is D65, an order the dual-illuminant checks rely on.
DcpOptions plainOptions()
{
    DcpOptions o{};
    o.exposureFactor = 1.0f;
    o.calibrationIlluminant1 = kDcpStandardLightA;
    o.calibrationIlluminant2 = kDcpD65;
    return o;
}

DcpCalibration identityCalibration()
{
    DcpCalibration c{};
    // Steps of four hit elements 0, 4 and 8, the diagonal of a row-major 3 x 3 matrix.
    for (int k = 0; k < 9; k += 4)
        c.colourMatrix[k] = c.forwardMatrix[k] = 1.0f;
    return c;
}

// Ties the optimizer's lifetime to a scope, so it is also destroyed when an ASSERT leaves the test
// early. Don't copy an instance: the copy's destructor would destroy the same contents again.
struct OptimizerOwner {
    CameraOptimizer o{};
    OptimizerOwner()
    {
        EngineCode code = kEngineOk;
        // EXPECT rather than ASSERT, since a constructor cannot hold a fatal assertion.
        EXPECT_NE(NewCameraOptimizer(&o, nullptr, &code), nullptr);
    }
    ~OptimizerOwner() { DestroyCameraOptimizer(&o); }
};

struct SetOwner {
    MeasurementSet set;
    SetOwner() { initMeasurementSet(&set); }
    ~SetOwner() { freeMeasurementSet(&set); }
};

// A few patches of a camera with matrix m, the last one the white ("GBW").
void makeChart(SetOwner& chart, const double m[9])
{
    const double rgbs[][3] = {{0.2, 0.1, 0.05}, {0.1, 0.5, 0.2}, {0.1, 0.2, 0.6}, {0.4, 0.4, 0.4}, {0.9, 0.9, 0.9}};
    const int n = int(sizeof rgbs / sizeof rgbs[0]);
    // A failed ASSERT returns from makeChart only; the caller goes on with whatever the set then
    // holds.
    ASSERT_EQ(allocSamples(&chart.set, n), resultSuccess);
    chart.set.deviceSpace = sigRGB;
    chart.set.deviceChannels = 3;
    chart.set.measurementSpace = sigLab;
    for (int k = 0; k < n; ++k) {
        MeasurementSample& s = chart.set.samples[k];
        for (int c = 0; c < 3; ++c) {
            // Device values run from 0 to 255 and XYZ from 0 to 100. With kMatrixD65 the white
            // patch at 0.9 gets 229.5 in each channel and Y = 100 * 0.9 * (0.21 + 0.72 + 0.07) =
            // 90.
            s.device[c] = float(255 * rgbs[k][c]);
            s.XYZ[c] = float(100 * (m[3 * c] * rgbs[k][0] + m[3 * c + 1] * rgbs[k][1] + m[3 * c + 2] * rgbs[k][2]));
        }
        // Has to follow the channel loop, because Lab is derived from the finished XYZ triple.
        xyzToLabUnclamped(s.XYZ, s.Lab);
        std::strcpy(s.control, k == n - 1 ? "GBW" : "N");
    }
}

// Row-major, with rows giving X, Y and Z and columns taking R, G and B. The Y row of both matrices
// sums to 1, so equal channels of 1 give Y = 100 in the chart. The two differ clearly, so a test
// can tell which fit a written matrix came from.
constexpr double kMatrixD65[9] = {0.41, 0.36, 0.18, 0.21, 0.72, 0.07, 0.02, 0.12, 0.70};
constexpr double kMatrixA[9] = {0.55, 0.30, 0.10, 0.28, 0.66, 0.06, 0.01, 0.09, 0.40};

// Sets the model directly from m instead of running a fit, so the expected matrix is known
// exactly. The optimizer keeps a pointer to chart.set, which must therefore stay alive and in
// place while profiles are built from it.
void fitted(OptimizerOwner& opt, SetOwner& chart, const double m[9])
{
    makeChart(chart, m);
    SetModelParameters(&opt.o, m, 3, kModelMatrix);
    opt.o.measured = &chart.set;
}

// A file that cannot be opened gives an empty vector, just as an empty file does. A comparison
// with known contents fails in either case.
std::vector<uint8_t> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    return std::vector<uint8_t>(all.begin(), all.end());
}

// exiftool reads every tag without a warning. exiftool only notes that it
// leaves arrays of more than 500 values undecoded (a 256-point tone curve has
// 512); that note is about its display, not the file, and is the one let pass.
void expectExiftoolClean(const QString& exiftool, const QString& path)
{
    const auto r = testsupport::runTool(exiftool, {"-a", "-G1", "-s", "-validate", "-warning", path});
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.exitCode, 0) << r.transcript();
    for (const QString& line : r.out.split('\n')) {
        // This test must come before the general one below, which would otherwise reject the note
        // for containing "Warning".
        if (line.contains("Not decoding some large array(s)"))
            continue;
        // The summary line is judged on its own because its accepted form "1 Warning (minor)" also
        // contains the word that the last check forbids. Two warnings, or one that is not minor,
        // fail here.
        if (line.contains(QRegularExpression("Validate\\s*:"))) {
            EXPECT_TRUE(line.contains(QRegularExpression(": (OK|1 Warning \\(minor\\))$"))) << r.transcript();
            continue;
        }
        EXPECT_FALSE(line.contains("Warning")) << r.transcript();
    }
    EXPECT_TRUE(r.err.trimmed().isEmpty()) << r.transcript();
}

void expectMatrixNear(const tSRO_ColorProfileDCP::Matrix& read, const float* written, const char* what)
{
    // Matrix elements are stored as whole numbers over 10000, so a value read back can be off by
    // up to one step of 1e-4, as when 0.12345 is stored as 1234. The small excess in the tolerance
    // leaves room for float rounding.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(read[k], written[k], 1.0001e-4) << what << " element " << k;
}

// inverse(m) as floats, for comparing colour matrices up to their factor.
void expectProportionalToInverse(const tSRO_ColorProfileDCP::Matrix& cm, const double m[9], const char* what)
{
    // cm x m must be a multiple of the identity.
    double p[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            p[3 * i + j] = 0;
            for (int k = 0; k < 3; ++k)
                p[3 * i + j] += cm[3 * i + k] * m[3 * k + j];
        }
    // p[0] serves as the unknown common factor. A diagonal of 0.9, 0.9, 0.9 passes, while 0.9,
    // 0.95, 0.9 fails at element 1,1 because 0.05 exceeds the tolerance.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(p[3 * i + j], i == j ? p[0] : 0.0, 2e-3) << what << " " << i << "," << j;
}

} // namespace

TEST(DcpWriter, SmallestFileLayout)
{
    const DcpTexts texts{"ABCD", "Name", nullptr, nullptr, nullptr, nullptr};
    const std::vector<uint8_t> b = build(texts, identityCalibration(), plainOptions());
    // 8 bytes of header, 2 of entry count, 4 * 12 of entries, 4 for the next directory, 8 for each
    // of the two padded texts, 72 for the matrix and 4 for the final word add up to 154.
    ASSERT_EQ(b.size(), 154u);
    // "II" is the TIFF mark for little-endian data, the order in which u16 and u32 read.
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "IIRC");
    EXPECT_EQ(u32(b, 4), 8u);
    const std::vector<Entry> e = entries(b);
    ASSERT_EQ(e.size(), 4u);
    const uint16_t tags[] = {50708, 50721, 50778, 50936};
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ(e[k].tag, tags[k]);
    EXPECT_EQ(u32(b, 10 + 12 * 4), 0u); // next directory
    // Texts end in a counted NUL and are padded to four bytes.
    EXPECT_EQ(e[0].count, 5u);
    // The data area opens right after the next-directory word: 10 + 48 + 4 = 62.
    EXPECT_EQ(e[0].value, 62u);
    EXPECT_EQ(std::memcmp(&b[62], "ABCD\0\0\0\0", 8), 0);
    // Data does not follow tag order. The profile name, last in the directory, comes straight
    // after the camera name at 62 + 8, and the matrix follows both texts at 70 + 8.
    EXPECT_EQ(e[3].value, 70u);
    EXPECT_EQ(e[1].value, 78u);
    EXPECT_EQ(e[1].count, 9u);
    EXPECT_EQ(e[2].type, 3u);
    EXPECT_EQ(e[2].value, uint32_t(kDcpStandardLightA)); // inline
    // A matrix element takes two 32-bit words, numerator then denominator, so 1.0 is 10000 over
    // 10000. Nine of them fill 72 bytes, from 78 up to 150.
    EXPECT_EQ(u32(b, 78), 10000u);                       // 1.0
    EXPECT_EQ(u32(b, 82), 10000u);
    EXPECT_EQ(u32(b, 150), 0u); // the final zero word

    // A text of three characters fits its entry.
    const std::vector<uint8_t> s = build({"ABC", "Name", nullptr, nullptr, nullptr, nullptr},
                                         identityCalibration(), plainOptions());
    // Three characters and the NUL make exactly four bytes, the most an entry can hold in place.
    // "ABCD" above counts five and so moves to the data area.
    EXPECT_EQ(entries(s)[0].count, 4u);
    EXPECT_EQ(entries(s)[0].value, uint32_t('A' | 'B' << 8 | 'C' << 16));
}

TEST(DcpWriter, PrivateDataAndOptionalTags)
{
    // The last three texts feed the private data blob: after an eight-byte prefix, each text
    // present adds its key and its value, both ending in NUL. An empty text counts as absent, just
    // like a null one.
    struct Case {
        const char* name;
        DcpTexts texts;
        std::string blob; // empty: no DNGPrivateData entry
    };
    // The length is given explicitly because a string built from the bare literal would stop at
    // the first NUL. The blobs below need the same: "Exif", NUL, "x", NUL makes 7 bytes.
    const std::string brand("Tessaro\0", 8);
    const Case cases[] = {
        {"no texts", {"Cam", "Name", "", nullptr, "", nullptr}, ""},
        {"one-character Exif", {"Cam", "Name", nullptr, "x", nullptr, nullptr}, brand + std::string("Exif\0x\0", 7)},
        {"all three", {"Cam", "Name", nullptr, "e", "wo", "t"},
         brand + std::string("Exif\0e\0wofl\0wo\0targ\0t\0", 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> b = build(c.texts, identityCalibration(), plainOptions());
        const std::vector<Entry> e = entries(b);
        const Entry* found = nullptr;
        for (const Entry& x : e)
            if (x.tag == 50740)
                found = &x;
        if (c.blob.empty()) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->type, 1u);
        ASSERT_EQ(found->count, c.blob.size());
        // value can be used as an offset here without a check, since the shortest blob expected
        // has 8 + 7 = 15 bytes and cannot sit inside its entry.
        EXPECT_EQ(std::string(b.begin() + found->value, b.begin() + found->value + found->count), c.blob);
    }

    // Every optional tag at once: still ascending, data at offsets of four.
    DcpOptions o = plainOptions();
    o.writeToneCurve = o.autoExposure = o.defaultBlackRender = o.monochrome = 1;
    o.baselineExposureOffset = 0.5f;
    o.hueDivisions = 6;
    o.saturationDivisions = 3;
    o.valueDivisions = 2;
    std::vector<float> tone(256);
    for (int i = 0; i < 256; ++i)
        tone[i] = float(i) / 255.0f;
    const std::vector<uint8_t> b =
        build({"Cam", "Name", "(c)", "e", nullptr, nullptr}, identityCalibration(), o, tone.data());
    const std::vector<Entry> e = entries(b);
    const uint16_t expected[] = {50708, 50721, 50740, 50778, 50936, 50937, 50938,
                                 50940, 50942, 50964, 51107, 51109, 51110};
    ASSERT_EQ(e.size(), sizeof expected / sizeof expected[0]);
    for (size_t k = 0; k < e.size(); ++k) {
        EXPECT_EQ(e[k].tag, expected[k]);
        // Bytes per element, indexed by TIFF type: 1 for bytes and text, 2 for shorts, 4 for longs
        // and floats, 8 for signed rationals. Types marked 0 skip the offset check, so give a type
        // its size here when the writer starts to use it, and extend the table for types above 11.
        const int sizes[] = {0, 1, 1, 2, 4, 0, 0, 0, 0, 0, 8, 4};
        // Only data of more than four bytes lives at an offset; a single short, for instance, is
        // its own value and may well be odd. The product is taken in 64 bits so that a large count
        // cannot wrap.
        if (uint64_t(e[k].count) * sizes[e[k].type] > 4) {
            EXPECT_EQ(e[k].value % 2, 0u) << "tag " << e[k].tag;
        }
    }
}

TEST(DcpWriter, HueSatMapCases)
{
    struct Case {
        const char* name;
        int values;
        bool monochrome;
        bool linear;
    };
    const Case cases[] = {
        {"one value division", 1, false, false},
        {"monochrome", 1, true, true},
        {"three value divisions", 3, false, false},
        {"monochrome, encoded", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcpOptions o = plainOptions();
        o.hueDivisions = 12;
        o.saturationDivisions = 5;
        o.valueDivisions = c.values;
        o.monochrome = c.monochrome;
        o.linearHueSatMapEncoding = c.linear;
        std::vector<float> map(3 * 12 * 5 * size_t(c.values));
        ASSERT_TRUE(BuildDcpHueSatMap(identityCalibration(), o, map.data(), map.size()));
        for (int v = 0; v < c.values; ++v)
            for (int h = 0; h < 12; ++h)
                for (int s = 0; s < 5; ++s) {
                    // Value is the outermost index, then hue, then saturation, with three floats
                    // per node: hue shift, saturation scale and value scale. Node v 1, h 2, s 3
                    // starts at 3 * ((12 + 2) * 5 + 3) = 219. A neutral node is 0, 1, 1.
                    const float* e = &map[3 * ((size_t(v) * 12 + h) * 5 + s)];
                    SCOPED_TRACE(testing::Message() << "v " << v << " h " << h << " s " << s);
                    ASSERT_TRUE(std::isfinite(e[0]) && std::isfinite(e[1]) && std::isfinite(e[2]));
                    if (c.monochrome) {
                        // A monochrome map removes colour by scaling saturation to zero at every
                        // node, including those of saturation index 0.
                        EXPECT_EQ(e[0], 0.0f);
                        EXPECT_EQ(e[1], 0.0f);
                    } else if (s == 0 || (v == 0 && c.values > 1)) {
                        // Nodes of zero saturation, and the lowest value plane when there are
                        // several, must be exactly neutral, hence EXPECT_EQ. With a single value
                        // division, plane 0 stands for all values and gets only the looser check
                        // below.
                        EXPECT_EQ(e[0], 0.0f);
                        EXPECT_EQ(e[1], 1.0f);
                    } else {
                        // Without corrections or curves the map is close to neutral.
                        EXPECT_NEAR(e[0], 0.0f, 0.5f);
                        EXPECT_NEAR(e[1], 1.0f, 0.01f);
                    }
                    // Without a value axis, or on its lowest plane, the value scale is exactly 1;
                    // on higher planes it is computed and may differ slightly.
                    if (c.values == 1 || v == 0) {
                        EXPECT_EQ(e[2], 1.0f);
                    } else {
                        EXPECT_NEAR(e[2], 1.0f, 0.01f);
                    }
                }
    }
    DcpOptions bad = plainOptions();
    bad.hueDivisions = 6;
    bad.saturationDivisions = 1;
    bad.valueDivisions = 1;
    // The refused layout needs only 3 * 6 = 18 floats, so the buffer is large enough and the
    // single saturation division is what gets refused.
    std::vector<float> map(100);
    EXPECT_FALSE(BuildDcpHueSatMap(identityCalibration(), bad, map.data(), map.size()));
}

TEST(DcpWriter, ProfileNames)
{
    struct Case {
        const char* path;
        const char* name;
    };
    // Both kinds of slash end a folder part, and a .dcp or .icc ending is dropped. "abc" is
    // shorter than such an ending, and "abcd" is just as long as one without being one, so both
    // stay whole.
    const Case cases[] = {
        {"C:\\Profiles\\My Camera.dcp", "My Camera"}, {"/tmp/dcp/Studio.dcp", "Studio"},
        {"Bare.icc", "Bare"},                         {"abc", "abc"},
        {"/x/abcd", "abcd"},                           {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char name[kDcpMaxProfileName + 1];
        DcpProfileName(c.path, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
    const std::string longName = std::string(400, 'n') + ".dcp";
    // One byte beyond the longest name, for the NUL. The 400-character name has to be cut to fill
    // exactly the rest.
    char name[kDcpMaxProfileName + 1];
    DcpProfileName(longName.c_str(), name, sizeof name);
    EXPECT_EQ(std::strlen(name), size_t(kDcpMaxProfileName));
}

TEST(DcpWriter, RefusesAnImageThatDoesNotFit)
{
    const std::string exif(5000, 'x');
    const DcpTexts big{"Cam", "Name", nullptr, exif.c_str(), nullptr, nullptr};
    // Eight guard bytes of 0xEE follow the capacity given to the builder. They must be unchanged
    // after the refusal, which shows that nothing was written past the limit.
    std::vector<uint8_t> image(kGrayDcpImageSize / 4 + 8, 0xEE);
    size_t length = 0;
    EXPECT_EQ(BuildSingleIlluminantDcp(image.data(), kGrayDcpImageSize / 4, &length, big, identityCalibration(),
                                       nullptr, 256, plainOptions()),
              kEngineProfileTooLarge);
    for (size_t k = kGrayDcpImageSize / 4; k < image.size(); ++k)
        ASSERT_EQ(image[k], 0xEE);
    const std::vector<float> tone(256, 0.5f);
    // A curve of 256 points is 512 floats, or 2048 bytes, far more than the 100 offered.
    EXPECT_EQ(BuildGrayDcp(image.data(), 100, &length, "Cam", "Name", nullptr, tone.data(), 256),
              kEngineProfileTooLarge);
}

TEST(DcpWriter, FilesReadByExiftoolAndTheFrameworkReader)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OptimizerOwner d65, a;
    SetOwner chartD65, chartA;
    fitted(d65, chartD65, kMatrixD65);
    fitted(a, chartA, kMatrixA);
    // The A fit alone carries output curves, so only its map moves colours.
    a.o.outputCurves[0].count = a.o.outputCurves[1].count = a.o.outputCurves[2].count = 2;
    for (PointTable& t : a.o.outputCurves) {
        t.pairs[0][0] = 0;
        t.pairs[0][1] = 0;
        t.pairs[1][0] = 100;
        t.pairs[1][1] = 80;
    }

    struct Case {
        const char* name;
        bool dual;
        bool gray;
    };
    for (const Case& c : {Case{"single", false, false}, Case{"dual", true, false}, Case{"gray", false, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("%1 profile.dcp").arg(c.name));
        const std::string path8 = path.toStdString();
        DcpOptions o = plainOptions();
        o.writeToneCurve = 1;
        o.autoExposure = 1;
        o.defaultBlackRender = 1;
        o.hueSatMap = 1;
        o.hueDivisions = 8;
        o.saturationDivisions = 3;
        o.valueDivisions = 1;
        o.dualIlluminant = c.dual;
        std::vector<float> tone(256);
        for (int i = 0; i < 256; ++i)
            tone[i] = std::pow(float(i) / 255.0f, 0.8f);
        if (c.gray) {
            std::vector<uint8_t> image(kGrayDcpImageSize);
            size_t length = 0;
            // The gray builder only fills memory, so this branch writes the file itself, and only
            // the first length bytes of the larger buffer.
            ASSERT_EQ(BuildGrayDcp(image.data(), image.size(), &length, "Gray Cam", "gray profile", "(c) us",
                                   tone.data(), 256),
                      kEngineOk);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(image.data()), qint64(length));
            f.close();
        } else {
            // The D65 fit is the first optimizer in both cases, and the A fit joins it only for
            // the dual profile. The profile name is not passed: it comes from the file name, "dual
            // profile" for example.
            ASSERT_EQ(WriteDcpProfile(nullptr, path8.c_str(), "Test Cam", "(c) us", "exif", "wofl", &d65.o,
                                      c.dual ? &a.o : nullptr, &o),
                      kEngineOk);
        }
        expectExiftoolClean(exiftool, path);

        tSRO_ColorProfileDCP dcp(path);
        ASSERT_TRUE(dcp.isValid());
        EXPECT_EQ(dcp.copyright(), "(c) us");
        if (c.gray) {
            EXPECT_EQ(dcp.cameraModel(), "Gray Cam");
            EXPECT_EQ(dcp.description(), "gray profile");
            ASSERT_EQ(dcp.toneCurve().size(), 256u);
            // Point 128 of the curve is (128 / 255) ^ 0.8, about 0.576.
            EXPECT_NEAR(std::next(dcp.toneCurve().begin(), 128)->second, tone[128], 1e-6);
            continue;
        }
        EXPECT_EQ(dcp.cameraModel(), "Test Cam");
        EXPECT_EQ(dcp.description(), QString("%1 profile").arg(c.name));
        // This value comes from the options, not from the fit: the single profile carries it too,
        // although its matrix is the D65 one.
        EXPECT_EQ(dcp.calibrationIlluminant1(), uint32_t(kDcpStandardLightA));
        EXPECT_EQ(dcp.defaultBlackRender(), 1u);
        EXPECT_EQ(dcp.privateData().left(8), QByteArray("Tessaro\0", 8));
        // The tone curve is optimiser 1's (identity output stage) times its exposure factor.
        ASSERT_EQ(dcp.toneCurve().size(), 256u);
        auto last = dcp.toneCurve().rbegin();
        EXPECT_DOUBLE_EQ(last->first, 1.0);
        EXPECT_DOUBLE_EQ(last->second, 1.0);
        // The sum of a forward matrix row is what camera values of 1, 1, 1 map to, so the three
        // sums must give the D50 white. Three elements, each off by up to 1e-4, explain most of
        // the tolerance.
        const double d50[3] = {0.964219970703125, 1.0, 0.8252100372314453};
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(dcp.forwardMatrix1()[3 * i] + dcp.forwardMatrix1()[3 * i + 1] + dcp.forwardMatrix1()[3 * i + 2],
                        d50[i], 5e-4);
        if (!c.dual) {
            expectProportionalToInverse(dcp.colorMatrix1(), kMatrixD65, "ColorMatrix1");
            EXPECT_FALSE(dcp.hasDualCalibration());
            // No corrections and no output curves: no map.
            EXPECT_TRUE(dcp.hueSatMapDims().empty());
            continue;
        }
        const std::vector<uint32_t> dims{8, 3, 1};
        EXPECT_EQ(dcp.hueSatMapDims(), dims);
        // Every tag of index 1 from the fit under standard light A, of index 2 from D65.
        EXPECT_TRUE(dcp.hasDualCalibration());
        EXPECT_EQ(dcp.calibrationIlluminant2(), uint32_t(kDcpD65));
        expectProportionalToInverse(dcp.colorMatrix1(), kMatrixA, "ColorMatrix1");
        expectProportionalToInverse(dcp.colorMatrix2(), kMatrixD65, "ColorMatrix2");
        float fmA[9], cmA[9], fmD65[9], cmD65[9], t[256], inv[256], factor;
        // Builds the expected matrices again from the same models. The second call overwrites t,
        // inv and factor, of which only the matrices are compared. Unlike the proportional checks
        // above, these also fix the scale of the matrices.
        ASSERT_EQ(BuildDcpToneCurve(&a.o, fmA, cmA, t, inv, 256, &factor, true), kEngineOk);
        ASSERT_EQ(BuildDcpToneCurve(&d65.o, fmD65, cmD65, t, inv, 256, &factor, true), kEngineOk);
        expectMatrixNear(dcp.forwardMatrix1(), fmA, "ForwardMatrix1");
        expectMatrixNear(dcp.forwardMatrix2(), fmD65, "ForwardMatrix2");
        expectMatrixNear(dcp.colorMatrix1(), cmA, "ColorMatrix1");
        // The A fit's output curves make saturation index 1 neutral in its map
        // only; the D65 map stays close to the identity.
        const std::vector<double>& map1 = dcp.hueSatMap1();
        const std::vector<double>& map2 = dcp.hueSatMap2();
        ASSERT_EQ(map1.size(), 3u * 8 * 3);
        ASSERT_EQ(map2.size(), map1.size());
        // Index 3 * 1 + 1 is the saturation scale at hue 0, saturation index 1. Near 0 the colour
        // is taken out, near 1 it is kept, so swapped maps would fail both checks.
        EXPECT_LT(map1[3 * 1 + 1], 0.05);
        EXPECT_NEAR(map2[3 * 1 + 1], 1.0, 0.01);
    }
}

TEST(DcpWriter, FailuresLeaveNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    OptimizerOwner fit;
    SetOwner chart;
    fitted(fit, chart, kMatrixD65);
    DcpOptions o = plainOptions();

    // The fit is usable here, so the missing folder is the only reason for the failure.
    const std::string missingFolder = dir.filePath("no such folder/x.dcp").toStdString();
    EXPECT_EQ(WriteDcpProfile(nullptr, missingFolder.c_str(), "Cam", nullptr, nullptr, nullptr, &fit.o, nullptr, &o),
              kEngineDcpOpenFailed);

    // A model the tone-curve step cannot use: its code comes back, no file appears.
    OptimizerOwner unusable;
    const std::string path = dir.filePath("unusable.dcp").toStdString();
    EXPECT_EQ(WriteDcpProfile(nullptr, path.c_str(), "Cam", nullptr, nullptr, nullptr, &unusable.o, nullptr, &o),
              kEngineFailed);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));

    // An existing file survives a failed write whole.
    {
        // The inner scope closes the file, so "old" has reached the disk before the next write is
        // tried.
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_EQ(WriteDcpProfile(nullptr, path.c_str(), "Cam", nullptr, nullptr, nullptr, &unusable.o, nullptr, &o),
              kEngineFailed);
    const std::vector<uint8_t> old = readFile(QString::fromStdString(path));
    EXPECT_EQ(std::string(old.begin(), old.end()), "old");
}

TEST(DcpWriter, ANameWithoutDcpGoesToTheCameraProfileFolder)
{
    OptimizerOwner fit;
    SetOwner chart;
    fitted(fit, chart, kMatrixD65);
    struct Case {
        const char* given;
        const char* file;
    };
    // Any folder in the given name is dropped, with either kind of slash, and the ending becomes
    // .dcp. A name that climbs with "../" must still land in the profile folder.
    const Case cases[] = {
        {"Studio.icc", "Studio.dcp"},
        {"C:\\Profiles\\Other.icc", "Other.dcp"},
        {"../../Escape.icc", "Escape.dcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        DcpOptions o = plainOptions();
        ASSERT_EQ(WriteDcpProfile(nullptr, c.given, "Cam", nullptr, nullptr, nullptr, &fit.o, nullptr, &o), kEngineOk);
        // Joined without a separator, so cameraProfileFolder() has to end in one.
        const QString path = cameraProfileFolder() + c.file;
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        tSRO_ColorProfileDCP dcp(path);
        // chopped(4) removes ".dcp", leaving "Studio" for the first case.
        EXPECT_EQ(dcp.description(), QString(c.file).chopped(4));
        // The profile lies outside any temporary directory of this test, so it is removed by hand.
        // Left behind, it would let the existence check of a later run pass on an old file.
        QFile::remove(path);
    }
}
