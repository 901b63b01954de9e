// JPEG shots: the ICC profile split over APP2 chunks, EXIF data and camera
// names from APP1 in both byte orders, and segments that lie about their
// lengths or offsets. exiftool writes the metadata; the chunk order is then
// rearranged here.
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/ImageMetadata.h"

#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Segment {
    uint8_t marker;
    QByteArray body; // without marker and length
};

// The segments up to the start of the scan, and everything from it on.
bool splitJpeg(const QByteArray& jpeg, std::vector<Segment>& segments, QByteArray& scan)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF) {
        const uint8_t marker = uint8_t(jpeg[at + 1]);
        if (marker == 0xDA) {
            scan = jpeg.mid(at);
            return true;
        }
        const int length = uint8_t(jpeg[at + 2]) << 8 | uint8_t(jpeg[at + 3]);
        segments.push_back({marker, jpeg.mid(at + 4, length - 2)});
        at += 2 + length;
    }
    return false;
}

QByteArray joinJpeg(const std::vector<Segment>& segments, const QByteArray& scan)
{
    QByteArray out("\xFF\xD8", 2);
    for (const Segment& s : segments) {
        const int length = s.body.size() + 2;
        out += char(0xFF);
        out += char(s.marker);
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += s.body;
    }
    return out + scan;
}

bool isIccChunk(const Segment& s)
{
    return s.marker == 0xE2 && s.body.startsWith(QByteArray("ICC_PROFILE\0", 12));
}

class JpegMetadata : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        // Large enough for three chunks of at most 65519 bytes.
        profile_ = shots::makeProfile({{0x74617267, shots::textTag(QByteArray(140000, 'x'))}});
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    // A JPEG with exiftool's metadata; empty (and a failure) when exiftool is missing or fails.
    QString taggedJpeg(const QString& name, const QStringList& exiftoolArgs)
    {
        const QString exiftool = testsupport::findTool(QStringLiteral("exiftool"));
        if (exiftool.isEmpty())
            return QString();
        const QString path = dir_->filePath(name);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(qRgb(180, 90, 30));
        EXPECT_TRUE(picture.save(path, "JPEG", 95));
        const auto r = testsupport::runTool(exiftool, QStringList{QStringLiteral("-overwrite_original")}
                                                          + exiftoolArgs + QStringList{path});
        EXPECT_EQ(r.exitCode, 0) << r.transcript();
        return r.exitCode == 0 ? path : QString();
    }
    QString profileFile()
    {
        const QString path = dir_->filePath(QStringLiteral("big.icc"));
        shots::writeFile(path, profile_);
        return path;
    }

    static QTemporaryDir* dir_;
    static QByteArray profile_;
};

QTemporaryDir* JpegMetadata::dir_ = nullptr;
QByteArray JpegMetadata::profile_;

} // namespace

TEST_F(JpegMetadata, ChunksJoinInSequenceOrderOrNotAtAll)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    const QString source = taggedJpeg(QStringLiteral("icc.jpg"), {QStringLiteral("-ICC_Profile<=") + profileFile()});
    ASSERT_FALSE(source.isEmpty());
    std::vector<Segment> segments;
    QByteArray scan;
    ASSERT_TRUE(splitJpeg(shots::readFile(source), segments, scan));
    std::vector<size_t> chunks;
    for (size_t i = 0; i < segments.size(); ++i)
        if (isIccChunk(segments[i]))
            chunks.push_back(i);
    ASSERT_EQ(chunks.size(), 3u);

    const auto variant = [&](auto change) {
        std::vector<Segment> s = segments;
        change(s);
        return joinJpeg(s, scan);
    };
    struct Case {
        const char* name;
        QByteArray jpeg;
        bool hasProfile;
    } cases[] = {
        {"as written", joinJpeg(segments, scan), true},
        {"stored 2, 1, 3", variant([&](std::vector<Segment>& s) { std::swap(s[chunks[0]], s[chunks[1]]); }), true},
        {"stored 3, 2, 1", variant([&](std::vector<Segment>& s) { std::swap(s[chunks[0]], s[chunks[2]]); }), true},
        {"second missing", variant([&](std::vector<Segment>& s) { s.erase(s.begin() + long(chunks[1])); }), false},
        {"first twice, second missing", variant([&](std::vector<Segment>& s) { s[chunks[1]] = s[chunks[0]]; }), false},
        {"count of chunks says four",
         variant([&](std::vector<Segment>& s) {
             for (size_t i : chunks)
                 s[i].body[13] = 4;
         }),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_->filePath(QStringLiteral("variant.jpg"));
        ASSERT_TRUE(shots::writeFile(path, c.jpeg));
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone); // the picture loads either way
        EXPECT_EQ(img._rawImage.width(), 40u);
        if (c.hasProfile) {
            EXPECT_EQ(img._iccData, profile_);
        } else {
            EXPECT_EQ(img.iccSize(), 0);
        }
    }
}

TEST_F(JpegMetadata, ExifInBothByteOrdersAndCameraNames)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    ExifInfo seen[2];
    for (int i = 0; i < 2; ++i) {
        const QString order = i == 0 ? QStringLiteral("II") : QStringLiteral("MM");
        SCOPED_TRACE(order.toStdString());
        const QString path = taggedJpeg(QStringLiteral("exif.jpg"),
                                        {QStringLiteral("-ExifByteOrder=") + order, QStringLiteral("-Make=Canon"),
                                         QStringLiteral("-Model=Canon EOS 5D "), QStringLiteral("-ExposureTime=1/125"),
                                         QStringLiteral("-FNumber=5.6"), QStringLiteral("-ISO=1600"),
                                         QStringLiteral("-FocalLength=35"), QStringLiteral("-ShutterSpeedValue=1/125"),
                                         QStringLiteral("-ApertureValue=5.6")});
        ASSERT_FALSE(path.isEmpty());
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone);
        EXPECT_EQ(img._make, QStringLiteral("Canon"));
        EXPECT_EQ(img._model, QStringLiteral("EOS 5D"));
        seen[i] = img._exifInfo;
        const ExifInfo& e = img._exifInfo;
        EXPECT_EQ(e.isoSpeed, 1600);
        EXPECT_DOUBLE_EQ(double(e.exposureTimeNum) / e.exposureTimeDen, 1.0 / 125);
        EXPECT_DOUBLE_EQ(double(e.fNumberNum) / e.fNumberDen, 5.6);
        EXPECT_DOUBLE_EQ(double(e.focalLengthNum) / e.focalLengthDen, 35);
        EXPECT_TRUE(ExifInfo::isRationalSet(e.shutterSpeedNum, e.shutterSpeedDen));
        EXPECT_TRUE(ExifInfo::isRationalSet(e.apertureNum, e.apertureDen));
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(JpegMetadata, LyingSegmentsAndOffsetsFailCleanly)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    const QString source = taggedJpeg(QStringLiteral("lies.jpg"),
                                      {QStringLiteral("-ExifByteOrder=II"), QStringLiteral("-ISO=200"),
                                       QStringLiteral("-ExposureTime=1/60"), QStringLiteral("-Make=Maker"),
                                       QStringLiteral("-Model=A rather long model name")});
    ASSERT_FALSE(source.isEmpty());
    const QByteArray jpeg = shots::readFile(source);
    std::vector<Segment> segments;
    QByteArray scan;
    ASSERT_TRUE(splitJpeg(jpeg, segments, scan));
    size_t app1 = segments.size();
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].marker == 0xE1 && segments[i].body.startsWith(QByteArray("Exif\0", 5)))
            app1 = i;
    ASSERT_LT(app1, segments.size());

    // Rewrites every 32-bit value of a given tag's entries in the EXIF structure (little-endian).
    const auto withEntryValue = [&](uint16_t tag, uint32_t value) {
        std::vector<Segment> s = segments;
        QByteArray& tiff = s[app1].body;
        for (int e = 6 + 8; e + 12 <= tiff.size(); ++e) {
            if (uint8_t(tiff[e]) == (tag & 0xFF) && uint8_t(tiff[e + 1]) == tag >> 8 && uint8_t(tiff[e + 5]) == 0
                && uint8_t(tiff[e + 4]) == 1) { // count 1 ...
                for (int k = 0; k < 4; ++k)
                    tiff[e + 8 + k] = char(value >> (8 * k));
            }
        }
        return joinJpeg(s, scan);
    };
    QByteArray cutSegment = jpeg.left(jpeg.indexOf(QByteArray("Exif\0", 5)) + 40); // a length past the end
    QByteArray shortLength = joinJpeg(segments, scan);
    shortLength[4] = 0; // first segment's length 1: below its own two bytes
    shortLength[5] = 1;

    struct Case {
        const char* name;
        QByteArray jpeg;
        bool loads;
    } cases[] = {
        {"ExifIFD past the segment", withEntryValue(34665, 0x7FFFFFF0), true},
        {"ExposureTime past the segment", withEntryValue(33434, 0xFFFFFFF8), true},
        {"segment length past the file", cutSegment, false},
        {"segment length below 2", shortLength, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir_->filePath(QStringLiteral("lie.jpg"));
        ASSERT_TRUE(shots::writeFile(path, c.jpeg));
        Image img;
        const int result = loadImageFile(img, path, false);
        if (c.loads) {
            EXPECT_EQ(result, kLoadDone);
        }
        EXPECT_EQ(img._exifInfo.exposureTimeDen, 0); // nothing read from beyond the data
        QByteArray icc;
        ExifInfo info;
        QString make, model;
        EXPECT_FALSE(readJpegMetadata(path, icc, info, make, model));
    }
    // The direct structure reader refuses what is not TIFF.
    ExifInfo info;
    QString make, model;
    EXPECT_FALSE(readExifTiffStructure(QByteArray("XX*\0\0\0\0\0", 8), info, make, model));
    EXPECT_FALSE(readExifTiffStructure(QByteArray("II", 2), info, make, model));
}
