// TIFF shots through loadImageFile: sample layouts and colour types, the
// subsampling of large pictures, embedded profiles and curves, and files that
// lie about themselves (each a valid sample broken in one way).
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/ImageMetadata.h"

#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <tiffio.h>

using shots::TiffSpec;

namespace {

double storedSample(const RawImage& raw, uint32_t x, uint32_t y, uint16_t c)
{
    switch (raw.type()) {
    case RawImageIF::kUInt8:
        return raw.value8(x, y, c);
    case RawImageIF::kUInt16:
        return raw.value16(x, y, c);
    default:
        return raw.valueFloat(x, y, c);
    }
}

} // namespace

TEST(TiffImageReader, SampleLayoutsAndColourTypes)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        TiffSpec spec;
        int type;
        uint16_t channels;
        int bits;
        // Expected stored value from the written one (channel, written value).
        double (*expected)(uint16_t c, double v);
    };
    const auto same = [](uint16_t, double v) { return v; };
    auto spec = [](auto change) {
        TiffSpec s;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"8-bit RGB", spec([](TiffSpec& s) { s.bits = 8; }), Image::kTypeRGB, 3, 8, same},
        {"16-bit RGB", spec([](TiffSpec& s) { s.value = [](uint32_t x, uint32_t y, uint16_t c) { return double(x * 4000 + y * 300 + c * 7); }; }),
         Image::kTypeRGB, 3, 16, same},
        {"16-bit RGB, big-endian, LZW with predictor", spec([](TiffSpec& s) {
             s.bigEndian = true;
             s.compression = COMPRESSION_LZW;
             s.predictor = 2;
             s.value = [](uint32_t x, uint32_t y, uint16_t c) { return double(x * 4000 + y * 300 + c * 7 + 256); };
         }),
         Image::kTypeRGB, 3, 16, same},
        {"RGBA keeps three channels", spec([](TiffSpec& s) {
             s.samples = 4;
             s.extraSamples = 1;
         }),
         Image::kTypeRGB, 3, 16, same},
        {"5-channel CMYK, fifth inverted", spec([](TiffSpec& s) {
             s.samples = 5;
             s.photometric = PHOTOMETRIC_SEPARATED;
         }),
         Image::kTypeCMYK, 5, 16, [](uint16_t c, double v) { return c == 4 ? 65535 - v : v; }},
        {"8-bit CMYK", spec([](TiffSpec& s) {
             s.samples = 4;
             s.bits = 8;
             s.photometric = PHOTOMETRIC_SEPARATED;
         }),
         Image::kTypeCMYK, 4, 8, same},
        {"8-bit gray", spec([](TiffSpec& s) {
             s.samples = 1;
             s.bits = 8;
             s.photometric = PHOTOMETRIC_MINISBLACK;
             s.compression = COMPRESSION_ADOBE_DEFLATE;
         }),
         Image::kTypeGray, 1, 8, same},
        {"float RGB", spec([](TiffSpec& s) {
             s.bits = 32;
             s.sampleFormat = SAMPLEFORMAT_IEEEFP;
             s.value = [](uint32_t x, uint32_t y, uint16_t c) { return x * 0.125 + y * 0.01 + c * 0.001; };
         }),
         Image::kTypeRGB, 3, 32, same},
        {"31 float samples are multispectral", spec([](TiffSpec& s) {
             s.samples = 31;
             s.bits = 32;
             s.sampleFormat = SAMPLEFORMAT_IEEEFP;
             s.photometric = PHOTOMETRIC_MINISBLACK;
             s.extraSamples = 30;
             s.value = [](uint32_t x, uint32_t, uint16_t c) { return c * 0.03 + x * 0.001; };
         }),
         Image::kTypeMultispectral, 31, 32, same},
        {"16-bit CIELab into the version 2 encoding", spec([](TiffSpec& s) {
             s.photometric = PHOTOMETRIC_CIELAB;
             // L* 50, a* 20, b* -30 as CIELab stores them (a*, b* signed x 256).
             s.value = [](uint32_t, uint32_t, uint16_t c) { return c == 0 ? 32768.0 : c == 1 ? 5120.0 : 65536.0 - 7680; };
         }),
         Image::kTypeLab, 3, 16,
         [](uint16_t c, double) { return c == 0 ? std::round(32768 * 65280.0 / 65535) : c == 1 ? 0x8000 + 5120 : 0x8000 - 7680; }},
        {"WhiteIsZero is another type", spec([](TiffSpec& s) {
             s.samples = 1;
             s.bits = 8;
             s.photometric = PHOTOMETRIC_MINISWHITE;
         }),
         Image::kTypeOther, 1, 8, same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("shot.tif"));
        ASSERT_TRUE(shots::writeTiff(path, c.spec));
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
        const RawImage& raw = img._rawImage;
        EXPECT_EQ(img._rawImageType, c.type);
        EXPECT_EQ(raw.channels(), c.channels);
        EXPECT_EQ(raw.bitsPerSample(), c.bits);
        ASSERT_EQ(raw.width(), c.spec.width);
        ASSERT_EQ(raw.height(), c.spec.height);
        EXPECT_FALSE(img._isRaw);
        for (uint32_t y = 0; y < raw.height(); y += 5) {
            for (uint32_t x = 0; x < raw.width(); x += 3) {
                for (uint16_t ch = 0; ch < raw.channels(); ++ch) {
                    double written = c.spec.value(x, y, ch);
                    if (c.bits == 32)
                        written = double(float(written));
                    else
                        written = double(uint32_t(written) & (c.bits == 8 ? 0xFFu : 0xFFFFu));
                    ASSERT_DOUBLE_EQ(storedSample(raw, x, y, ch), c.expected(ch, written))
                        << "x " << x << " y " << y << " channel " << ch;
                }
            }
        }
    }
}

TEST(TiffImageReader, JpegCompressedStripsComeAsRgb)
{
    QTemporaryDir dir;
    TiffSpec s;
    s.width = 32;
    s.height = 16;
    s.bits = 8;
    s.rowsPerStrip = 16;
    s.compression = COMPRESSION_JPEG;
    s.photometric = PHOTOMETRIC_YCBCR;
    s.value = [](uint32_t, uint32_t, uint16_t c) { return c == 0 ? 200.0 : c == 1 ? 120.0 : 40.0; };
    const QString path = dir.filePath(QStringLiteral("jpeg.tif"));
    ASSERT_TRUE(shots::writeTiff(path, s));
    Image img;
    ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
    EXPECT_EQ(img._rawImageType, Image::kTypeRGB);
    ASSERT_EQ(img._rawImage.channels(), 3);
    EXPECT_NEAR(img._rawImage.value8(10, 10, 0), 200, 3);
    EXPECT_NEAR(img._rawImage.value8(10, 10, 1), 120, 3);
    EXPECT_NEAR(img._rawImage.value8(10, 10, 2), 40, 3);
}

TEST(TiffImageReader, LargePicturesAreSubsampledByWholeFactors)
{
    QTemporaryDir dir;
    struct Case {
        uint32_t w, h, bufferW, bufferH, factor;
    } cases[] = {{6000, 4000, 2000, 1333, 3}, {3999, 2000, 3999, 2000, 1}, {2001, 10, 2001, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        TiffSpec s;
        s.width = c.w;
        s.height = c.h;
        s.samples = 1;
        s.bits = 8;
        s.photometric = PHOTOMETRIC_MINISBLACK;
        s.compression = COMPRESSION_LZW;
        s.rowsPerStrip = 7; // strips that do not line up with the factor
        s.value = [](uint32_t x, uint32_t y, uint16_t) { return double((x * 3 + y * 5) % 251); };
        const QString path = dir.filePath(QStringLiteral("large.tif"));
        ASSERT_TRUE(shots::writeTiff(path, s));
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
        const RawImage& raw = img._rawImage;
        ASSERT_EQ(raw.width(), c.bufferW);
        ASSERT_EQ(raw.height(), c.bufferH);
        EXPECT_EQ(raw.fullWidth(), c.w);
        EXPECT_EQ(raw.fullHeight(), c.h);
        for (uint32_t y : {0u, 1u, 7u, c.bufferH / 2, c.bufferH - 1}) {
            for (uint32_t x : {0u, 1u, c.bufferW - 1})
                ASSERT_EQ(raw.value8(x, y, 0), s.value(x * c.factor, y * c.factor, 0)) << x << "," << y;
        }
    }
}

TEST(TiffImageReader, SeparatePlanesAreRefusedWithTheirMessage)
{
    QTemporaryDir dir;
    TiffSpec s;
    s.planar = PLANARCONFIG_SEPARATE;
    const QString path = dir.filePath(QStringLiteral("planes.tif"));
    ASSERT_TRUE(shots::writeTiff(path, s));
    shots::CapturedMessages log;
    Image img;
    EXPECT_EQ(loadImageFile(img, path, false), kLoadFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("Planes: not contiguous, bad.")));
}

TEST(TiffImageReader, ProfileCurveMakeAndModel)
{
    QTemporaryDir dir;
    TiffSpec s;
    s.bits = 8;
    s.make = "Canon";
    s.model = "Canon EOS 5D ";
    s.icc = shots::makeProfile();
    for (int i = 0; i < 256; ++i)
        s.transferCurve.push_back(uint16_t(i * 257));
    const QString path = dir.filePath(QStringLiteral("tagged.tif"));
    ASSERT_TRUE(shots::writeTiff(path, s));
    Image img;
    ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
    EXPECT_EQ(img._iccData, s.icc);
    EXPECT_FALSE(img._isCaptureOne);
    EXPECT_EQ(img._make, QStringLiteral("Canon"));
    EXPECT_EQ(img._model, QStringLiteral("EOS 5D"));
    ASSERT_EQ(img._transferFunction.length(), 256);
    EXPECT_EQ(img._transferFunction.channelCount(), 3);
    EXPECT_EQ(img._transferFunction.curve(2)[255], 65535);
}

TEST(TiffImageReader, AutoGainScalesToFullScale)
{
    QTemporaryDir dir;
    TiffSpec s;
    s.value = [](uint32_t x, uint32_t, uint16_t c) { return double(x * 100 + c * 10); }; // largest 720
    const QString path = dir.filePath(QStringLiteral("dark.tif"));
    ASSERT_TRUE(shots::writeTiff(path, s));
    Image img;
    ASSERT_EQ(loadImageFile(img, path, true), kLoadDone);
    EXPECT_EQ(img._rawImage.value16(7, 0, 0), 65535);       // the smallest channel maximum, 700
    EXPECT_EQ(img._rawImage.value16(7, 0, 2), 65535);       // saturates
    EXPECT_EQ(img._rawImage.value16(1, 0, 0), 9362);        // 100 x 65535 / 700 + 0.5
}

TEST(TiffImageReader, CaptureOneFlagNeedsVendorCopyrightAndPrivateTag)
{
    // A little-endian 'mluc' holds "Tessaro" as big-endian code units; the
    // 16-bit search runs over little-endian units, so it matches the text
    // shifted by one byte when a zero byte follows the last letter.
    QByteArray mluc("mluc\0\0\0\0\0\0\0\1\0\0\0\14enUS\0\0\0\20\0\0\0\34", 28);
    mluc += QByteArray("\0T\0e\0s\0s\0a\0r\0o\0 ", 16);
    const QByteArray p1mx("P1MX\0\0\0\0data", 12);
    struct Case {
        const char* name;
        std::vector<shots::RawTag> tags;
        bool expected;
    } cases[] = {
        {"8-bit copyright and P1MX", {{0x63707274, shots::textTag("Copyright Tessaro AG")}, {0x50314D58, p1mx}}, true},
        {"copyright only", {{0x63707274, shots::textTag("Copyright Tessaro AG")}}, false},
        {"P1MX with another vendor", {{0x63707274, shots::textTag("Copyright Other")}, {0x50314D58, p1mx}}, false},
        {"UTF-16 copyright and P1MX", {{0x63707274, mluc}, {0x50314D58, p1mx}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isCaptureOneProfile(shots::makeProfile(c.tags)), c.expected);
    }
    // Wired into the TIFF reader.
    QTemporaryDir dir;
    TiffSpec s;
    s.icc = shots::makeProfile(cases[0].tags);
    const QString path = dir.filePath(QStringLiteral("c1.tif"));
    ASSERT_TRUE(shots::writeTiff(path, s));
    Image img;
    ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
    EXPECT_TRUE(img._isCaptureOne);
}

TEST(TiffImageReader, ProfileTagTablesPointingOutsideAreIgnored)
{
    const QByteArray good = shots::makeProfile(
        {{0x63707274, shots::textTag("Copyright Tessaro AG")}, {0x50314D58, QByteArray("P1MX\0\0\0\0data", 12)}});
    ASSERT_TRUE(isCaptureOneProfile(good));
    const auto withWord = [&](int at, uint32_t v) {
        QByteArray p = good;
        for (int k = 0; k < 4; ++k)
            p[at + k] = char(v >> (24 - 8 * k));
        return p;
    };
    // Find the 'cprt' entry of the table.
    int cprt = -1;
    for (int e = 132; e + 12 <= good.size(); e += 12)
        if (good.mid(e, 4) == "cprt") {
            cprt = e;
            break;
        }
    ASSERT_GT(cprt, 0);
    struct Case {
        const char* name;
        QByteArray profile;
    } cases[] = {
        {"tag count past the profile", withWord(128, 0xFFFFFFFF)},
        {"cprt offset past the profile", withWord(cprt + 4, 0x7FFFFFF0)},
        {"cprt size past the profile", withWord(cprt + 8, 0xFFFFFFF0)},
        {"profile cut inside the table", good.left(140)},
        {"header only", good.left(128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(isCaptureOneProfile(c.profile));
    }
}

TEST(TiffImageReader, ExifInBothByteOrdersMatchesExiftool)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    ExifInfo seen[2];
    const char* orders[2] = {"II", "MM"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(orders[i]);
        TiffSpec s;
        s.bigEndian = i == 1;
        const QString path = dir.filePath(QStringLiteral("exif%1.tif").arg(i));
        ASSERT_TRUE(shots::writeTiff(path, s));
        const auto r = testsupport::runTool(
            exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-ExposureTime=1/125"),
                       QStringLiteral("-FNumber=8"), QStringLiteral("-ISO=400"), QStringLiteral("-FocalLength=50"),
                       QStringLiteral("-ShutterSpeedValue=1/125"), QStringLiteral("-ApertureValue=8"), path});
        ASSERT_EQ(r.exitCode, 0) << r.transcript();
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
        seen[i] = img._exifInfo;
        const auto n = testsupport::runTool(exiftool, {QStringLiteral("-n"), QStringLiteral("-s3"),
                                                       QStringLiteral("-ExposureTime"), QStringLiteral("-FNumber"),
                                                       QStringLiteral("-ISO"), QStringLiteral("-FocalLength"), path});
        const QStringList v = n.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(v.size(), 4) << n.transcript();
        const ExifInfo& e = img._exifInfo;
        EXPECT_NEAR(double(e.exposureTimeNum) / e.exposureTimeDen, v[0].toDouble(), 1e-9);
        EXPECT_NEAR(double(e.fNumberNum) / e.fNumberDen, v[1].toDouble(), 1e-9);
        EXPECT_EQ(e.isoSpeed, v[2].toInt());
        EXPECT_NEAR(double(e.focalLengthNum) / e.focalLengthDen, v[3].toDouble(), 1e-9);
        EXPECT_TRUE(ExifInfo::isRationalSet(e.shutterSpeedNum, e.shutterSpeedDen));
        EXPECT_TRUE(ExifInfo::isRationalSet(e.apertureNum, e.apertureDen));
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0].isoSpeed, 400);
}

TEST(TiffImageReader, FilesThatLieAboutThemselvesFailCleanly)
{
    QTemporaryDir dir;
    TiffSpec base;
    base.samples = 1;
    base.bits = 8;
    base.photometric = PHOTOMETRIC_MINISBLACK;
    base.rowsPerStrip = 1;
    const QString goodPath = dir.filePath(QStringLiteral("good.tif"));
    ASSERT_TRUE(shots::writeTiff(goodPath, base));
    const QByteArray good = shots::readFile(goodPath);
    TiffSpec oneStrip = base;
    oneStrip.rowsPerStrip = base.height;
    const QString oneStripPath = dir.filePath(QStringLiteral("onestrip.tif"));
    ASSERT_TRUE(shots::writeTiff(oneStripPath, oneStrip));
    const QByteArray single = shots::readFile(oneStripPath);

    const auto patched = [](QByteArray bytes, uint16_t tag, uint32_t value) {
        EXPECT_TRUE(shots::patchTiffEntry(bytes, tag, value)) << tag;
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray file;
        bool mayLoad; // libtiff may repair the file; it must never read outside a buffer
    } cases[] = {
        {"12-bit samples", patched(good, TIFFTAG_BITSPERSAMPLE, 12), false},
        {"4-bit samples", patched(good, TIFFTAG_BITSPERSAMPLE, 4), false},
        {"1-bit samples", patched(good, TIFFTAG_BITSPERSAMPLE, 1), false},
        {"32-bit integers", patched(good, TIFFTAG_BITSPERSAMPLE, 32), false},
        {"16-bit floats", patched(patched(good, TIFFTAG_BITSPERSAMPLE, 16), TIFFTAG_SAMPLEFORMAT, 3), false},
        {"width x height x samples beyond memory",
         patched(patched(patched(good, TIFFTAG_IMAGEWIDTH, 0xFFFFFFF0), TIFFTAG_IMAGELENGTH, 0xFFFFFFF0),
                 TIFFTAG_SAMPLESPERPIXEL, 0xFFFF),
         false},
        {"samples per pixel beyond the strips", patched(good, TIFFTAG_SAMPLESPERPIXEL, 200), false},
        {"zero width", patched(good, TIFFTAG_IMAGEWIDTH, 0), false},
        {"more strips than the height needs", patched(good, TIFFTAG_IMAGELENGTH, 3), true},
        {"fewer strips than the height needs", patched(good, TIFFTAG_IMAGELENGTH, 60), true},
        {"rows per strip past the height", patched(single, TIFFTAG_ROWSPERSTRIP, 1000000), true},
        {"strip byte count too small", patched(single, TIFFTAG_STRIPBYTECOUNTS, 5), true},
        {"strip offset past the file", patched(single, TIFFTAG_STRIPOFFSETS, 0x7FFFFFF0), false},
        {"cut inside the strips", good.left(20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("broken.tif"));
        ASSERT_TRUE(shots::writeFile(path, c.file));
        Image img;
        const int result = loadImageFile(img, path, false);
        if (!c.mayLoad) {
            EXPECT_NE(result, kLoadDone);
        }
        if (result == kLoadDone) {
            EXPECT_GT(img._rawImage.width(), 0u);
            EXPECT_GT(img._rawImage.height(), 0u);
        } else {
            EXPECT_EQ(img._rawImage.type(), RawImageIF::kNone);
        }
    }
}
