// Damaged shot files, each a whole one broken in one way: cut short, or with
// data its decoder cannot decode. The loader refuses every one with the same
// words, whatever the format, and a file that only carries something the
// decoder warns about besides its picture still loads whole. The job answers
// a damaged chart shot as unreadable and keeps no picture of it.
#include "jobs/DamagedShot.h"
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"
#include "jobs/k4_Job.h"

#include "ProfilingFixtures.h"
#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <tiffio.h>
#include <zlib.h>

namespace {

QString realChart(const char* name)
{
    return testsupport::sharedDataPath(QStringLiteral("real-charts/") + QLatin1String(name));
}

// `count` bytes turned over from `at` on.
QByteArray flipped(QByteArray bytes, int at, int count = 16)
{
    for (int i = at; i < at + count && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    return bytes;
}

// A TIFF of `spec` whose first strip has bytes turned over in its middle.
QByteArray tiffWithACorruptStrip(const QString& path, const shots::TiffSpec& spec)
{
    if (!shots::writeTiff(path, spec))
        return QByteArray();
    TIFF* tif = TIFFOpen(path.toUtf8().constData(), "r");
    if (!tif)
        return QByteArray();
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    const bool found = TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &offsets) && TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
    const int at = found ? int(offsets[0] + counts[0] / 2) : -1;
    TIFFClose(tif);
    return at < 0 ? QByteArray() : flipped(shots::readFile(path), at);
}

// A PNG chunk with its length and CRC.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    const QByteArray body = type + data;
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                          crc.data());
    return chunk + crc;
}

// A small PNG as Qt writes it.
QByteArray smallPng()
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(120, 80, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// The tag `from` of a little-endian TIFF's first directory renamed `to`.
bool renameTiffTag(QByteArray& tiff, uint16_t from, uint16_t to)
{
    const auto u16 = [&](int at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
    const int ifd = int(u16(4) | u16(6) << 16);
    for (int i = 0, count = u16(ifd); i < count; ++i) {
        const int e = ifd + 2 + 12 * i;
        if (u16(e) == from) {
            tiff[e] = char(to & 0xFF);
            tiff[e + 1] = char(to >> 8);
            return true;
        }
    }
    return false;
}

// The last strip of a little-endian TIFF's first directory moved to the
// file's last 100 bytes, so that it runs past the end, as in a file cut short
// that keeps its directory in front.
bool cutLastStrip(QByteArray& tiff)
{
    const auto u16 = [&](int at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
    const auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    const uint32_t offset = uint32_t(tiff.size() - 100);
    const int ifd = int(u32(4));
    for (int i = 0, count = u16(ifd); i < count; ++i) {
        const int e = ifd + 2 + 12 * i;
        const int size = u16(e + 2) == TIFF_LONG ? 4 : u16(e + 2) == TIFF_SHORT ? 2 : 0;
        if (u16(e) != TIFFTAG_STRIPOFFSETS || size == 0 || u32(e + 4) * size <= 4)
            continue;
        const int last = int(u32(e + 8) + size * (u32(e + 4) - 1));
        for (int k = 0; k < size; ++k)
            tiff[last + k] = char(offset >> (8 * k) & 0xFF);
        return size == 4 || offset < 0x10000;
    }
    return false;
}

// The first chunk of that type in a PNG; -1 when there is none.
int pngChunkAt(const QByteArray& png, const char* type)
{
    const int at = png.indexOf(type);
    return at < 4 ? -1 : at - 4;
}

// An "Exif" APP1 segment: a little-endian TIFF structure whose one directory
// holds Make, Model and a tag no standard knows.
QByteArray exifSegment(const QByteArray& make, const QByteArray& model)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](int v) { tiff += char(v & 0xFF); tiff += char(v >> 8 & 0xFF); };
    const auto u32 = [&](quint32 v) { for (int k = 0; k < 4; ++k) tiff += char(v >> (8 * k) & 0xFF); };
    const quint32 texts = 8 + 2 + 3 * 12 + 4;
    u16(3);
    u16(0x010F); u16(2); u32(quint32(make.size() + 1)); u32(texts);                      // Make
    u16(0x0110); u16(2); u32(quint32(model.size() + 1)); u32(texts + quint32(make.size()) + 1); // Model
    u16(0xABCD); u16(3); u32(1); u32(7);                                                  // unknown
    u32(0);
    tiff += make + '\0' + model + '\0';
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((body.size() + 2) >> 8);
    segment += char((body.size() + 2) & 0xFF);
    return segment + body;
}

QByteArray littleEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(value >> (8 * i) & 0xFF);
    return out;
}

// A picture as Qt writes it in `format`.
QByteArray written(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return picture.save(&buffer, format) ? bytes : QByteArray();
}

QImage stripes(QImage::Format format)
{
    QImage picture(32, 24, format);
    if (format == QImage::Format_Indexed8)
        picture.setColorTable({qRgb(30, 60, 90), qRgb(200, 150, 100)});
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            if (format == QImage::Format_Indexed8)
                picture.setPixel(x, y, uint((x / 4 + y) % 2));
            else
                picture.setPixel(x, y, qRgb(x * 8, y * 10, (x * y) % 256));
        }
    return picture;
}

// A BMP of 4 x 2 pixels of 8 bits whose rows are coded in runs (Qt writes no
// such BMP); whole: a run of four white, the end of the line, a run of four
// black, the end of the picture.
const QByteArray kWholeRuns("\4\1\0\0\4\0\0\1", 8);

QByteArray runLengthBmp(const QByteArray& runs = kWholeRuns)
{
    const quint32 offset = 14 + 40 + 2 * 4;
    QByteArray bmp = "BM" + littleEndian(offset + quint32(runs.size()), 4) + littleEndian(0, 4)
                     + littleEndian(offset, 4);
    bmp += littleEndian(40, 4) + littleEndian(4, 4) + littleEndian(2, 4) + littleEndian(1, 2) + littleEndian(8, 2)
           + littleEndian(1, 4) /* 8-bit runs */ + littleEndian(quint32(runs.size()), 4) + littleEndian(2835, 4)
           + littleEndian(2835, 4) + littleEndian(2, 4) + littleEndian(0, 4);
    bmp += QByteArray("\0\0\0\0\xFF\xFF\xFF\0", 8); // black, white
    return bmp + runs;
}

// A GIF of 32 x 24 pixels in two colours (Qt writes none). Its codes are
// three bits wide: the table is cleared before every pair of pixels, so it
// never grows to need a fourth.
QByteArray stripedGif()
{
    QByteArray gif("GIF89a", 6);
    gif += littleEndian(32, 2) + littleEndian(24, 2) + QByteArray("\x80\0\0", 3);
    gif += QByteArray("\x1E\x3C\x5A\xC8\x96\x64", 6);
    gif += QByteArray("\x2C", 1) + littleEndian(0, 4) + littleEndian(32, 2) + littleEndian(24, 2) + QByteArray(1, '\0');
    gif += char(2); // code size: clear 4, end 5
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](quint32 code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            codes += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < 32 * 24; i += 2) {
        put(4);
        put(quint32((i % 32 / 4 + i / 32) % 2));
        put(quint32(((i + 1) % 32 / 4 + i / 32) % 2));
    }
    put(5);
    if (count > 0)
        codes += char(bits & 0xFF);
    for (int at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        gif += char(block.size()) + block;
    }
    return gif + QByteArray("\0\x3B", 2); // the last block, then the end of the file
}

// A PNG whose header claims `width` x `height` pixels over the data of its picture.
QByteArray pngClaiming(QByteArray png, quint32 width, quint32 height)
{
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    const QByteArray header = png.mid(12, 17); // "IHDR" and its 13 bytes
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(header.constData()), uInt(header.size()))),
                          png.data() + 29);
    return png;
}

class DamagedShot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(realChart("pierrre_input.jpg"))) {
            if (testsupport::checkersRequired())
                FAIL() << "real photographs missing (../shared/data/real-charts)";
            GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
        }
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(shots::writeFile(path, bytes)) << name.toStdString();
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(DamagedShot, EachFormatCutShortOrCorruptIsRefusedAsDamaged)
{
    const QByteArray largeJpeg = shots::readFile(realChart("jarrelscy_IMG_20140613_203438.jpg"));
    const QByteArray smallJpeg = shots::readFile(realChart("pierrre_input.jpg"));
    ASSERT_GT(largeJpeg.size(), 1000000);

    shots::TiffSpec lzw;
    lzw.width = 64;
    lzw.height = 48;
    lzw.bits = 8;
    lzw.rowsPerStrip = 16;
    lzw.compression = COMPRESSION_LZW;
    shots::TiffSpec deflate = lzw;
    deflate.compression = COMPRESSION_ADOBE_DEFLATE;
    shots::TiffSpec jpegStrips = lzw;
    jpegStrips.compression = COMPRESSION_JPEG;
    jpegStrips.photometric = PHOTOMETRIC_YCBCR;
    shots::TiffSpec plain = lzw;
    plain.compression = COMPRESSION_NONE;
    plain.value = [](uint32_t x, uint32_t y, uint16_t c) { return double((x * 7 + y * 13 + c * 101) % 256); };
    ASSERT_TRUE(shots::writeTiff(dir.filePath(QStringLiteral("plain.tif")), plain));
    const QByteArray plainTiff = shots::readFile(dir.filePath(QStringLiteral("plain.tif")));
    QByteArray stripCut = plainTiff;
    ASSERT_TRUE(cutLastStrip(stripCut));

    const QByteArray png = smallPng();
    const int idat = pngChunkAt(png, "IDAT");
    const int iend = pngChunkAt(png, "IEND");
    ASSERT_GT(idat, 0);
    ASSERT_GT(iend, idat);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut.jpg", largeJpeg.left(400000)},
        {"cut-small.jpg", smallJpeg.left(3000)},
        {"corrupt.jpg", flipped(smallJpeg, smallJpeg.size() / 2)},
        {"cut.tif", plainTiff.left(plainTiff.size() / 2)}, // the directory at its end is gone
        {"strip cut.tif", stripCut},
        {"corrupt-lzw.tif", tiffWithACorruptStrip(dir.filePath(QStringLiteral("lzw.tif")), lzw)},
        {"corrupt-deflate.tif", tiffWithACorruptStrip(dir.filePath(QStringLiteral("deflate.tif")), deflate)},
        {"corrupt-jpeg-strips.tif", tiffWithACorruptStrip(dir.filePath(QStringLiteral("jpeg.tif")), jpegStrips)},
        {"bad-crc.png", flipped(png, iend - 1, 1)}, // the last byte of the IDAT chunk's CRC
        {"corrupt.png", flipped(png, idat + 8 + 6, 4)},
        {"cut.png", png.left(idat + 20)},
        {"no-end.png", png.left(iend)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        Image image;
        EXPECT_NE(loadImageFile(image, write(QLatin1String(c.name), c.bytes), false), kLoadDone);
        EXPECT_EQ(image._loadProblem, damagedShotProblem());
        EXPECT_EQ(image._rawImage.type(), RawImageIF::kNone);
    }

    // Strips of a compression libtiff does not decode are no damage: the file is said to be of that kind.
    QByteArray unknownCompression = plainTiff;
    ASSERT_TRUE(shots::patchTiffEntry(unknownCompression, TIFFTAG_COMPRESSION, 50999));
    Image image;
    EXPECT_NE(loadImageFile(image, write(QStringLiteral("other compression.tif"), unknownCompression), false),
              kLoadDone);
    EXPECT_EQ(image._loadProblem.toStdString(),
              "it is a TIFF of a compression the program does not read (50999)");
}

// A BMP, GIF, PNG or icon whose data is shorter than its headers declare -
// cut short, or with a header claiming more pixels than the file holds - is
// refused as damaged, from its headers alone, before a pixel is allocated
// (Qt would hand out a cut BMP or GIF blank where data is missing, and
// allocate what a header claims). GIFs and icons come in by their content,
// under the name of a picture the program reads. Whole files of each kind still load, among
// them run-coded BMPs with and without their end code and rows top down.
TEST_F(DamagedShot, PicturesShorterThanTheirHeadersDeclareAreRefusedBeforeDecoding)
{
    const QByteArray bmp = written(stripes(QImage::Format_RGB32), "BMP");
    const QByteArray palette = written(stripes(QImage::Format_Indexed8), "BMP");
    const QByteArray icon = written(stripes(QImage::Format_ARGB32), "ICO");
    const QByteArray gif = stripedGif();
    ASSERT_EQ(bmp.size(), 2358);
    ASSERT_FALSE(palette.isEmpty());
    ASSERT_FALSE(icon.isEmpty());
    QByteArray topDown = bmp;
    topDown.replace(22, 4, littleEndian(quint32(-24), 4));
    QByteArray wide = bmp;
    wide.replace(18, 4, littleEndian(2359328, 4));

    const struct {
        const char* name;
        QByteArray bytes;
        bool damaged;
    } cases[] = {
        {"found cut.bmp", shots::readFile(testsupport::sharedDataPath(
                              QStringLiteral("found-inputs/shot-bmp-cut-60-of-2358-bytes.bmp"))), true},
        {"found claiming.bmp", shots::readFile(testsupport::sharedDataPath(
                                   QStringLiteral("found-inputs/shot-bmp-174-bytes-claims-2359328x24.bmp"))), true},
        {"cut in its header.bmp", bmp.left(30), true},
        {"cut at 60.bmp", bmp.left(60), true},
        {"cut at 1000.bmp", bmp.left(1000), true},
        {"one byte short.bmp", bmp.left(bmp.size() - 1), true},
        {"claiming a wide picture.bmp", wide, true},
        {"palette cut.bmp", palette.left(palette.size() / 2), true},
        {"runs cut.bmp", runLengthBmp(kWholeRuns.left(4)), true},
        {"runs cut in literal pixels.bmp", runLengthBmp(QByteArray("\0\4\1\1", 4)), true},
        {"a GIF cut.png", gif.left(gif.size() / 2), true},
        {"a GIF with blocks unended.png", gif.left(gif.size() - 2), true},
        {"an icon cut.png", icon.left(icon.size() - 10), true},
        {"claiming 180 megapixels.png", pngClaiming(smallPng(), 30000, 6000), true},
        {"whole.bmp", bmp, false},
        {"top down.bmp", topDown, false},
        {"palette.bmp", palette, false},
        {"runs.bmp", runLengthBmp(), false},
        {"runs up to the last row.bmp", runLengthBmp(kWholeRuns.left(6)), false},
        {"a GIF.png", gif, false},
        {"an icon.png", icon, false},
        {"whole.png", smallPng(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = write(QLatin1String(c.name), c.bytes);
        EXPECT_EQ(pictureDataCutShort(path), c.damaged);
        Image image;
        const int result = loadImageFile(image, path, false);
        if (c.damaged) {
            EXPECT_NE(result, kLoadDone);
            EXPECT_EQ(image._loadProblem, damagedShotProblem());
            EXPECT_EQ(image._rawImage.type(), RawImageIF::kNone);
        } else {
            EXPECT_EQ(result, kLoadDone) << image._loadProblem.toStdString();
            EXPECT_TRUE(image._loadProblem.isEmpty());
        }
    }
    // The pixels of a run-coded BMP, bottom row first.
    Image runs;
    ASSERT_EQ(loadImageFile(runs, write(QStringLiteral("runs again.bmp"), runLengthBmp()), false), kLoadDone);
    EXPECT_EQ(runs._rawImage.value8(0, 1, 0), 255);
    EXPECT_EQ(runs._rawImage.value8(3, 0, 0), 0);
}

// What the decoders warn about besides the picture: a JPEG with a tag no
// standard knows in its EXIF data and a byte after its end marker, a PNG
// whose text chunk fails its check (libpng drops the chunk), a TIFF with a
// tag libtiff does not know. Each loads, with the same pixels as without.
TEST_F(DamagedShot, WarningsBesideThePictureDoNotCount)
{
    const QByteArray jpeg = shots::readFile(realChart("pierrre_input.jpg"));
    const QByteArray withExif =
        jpeg.left(2) + exifSegment("TestMake", "TestModel") + jpeg.mid(2) + QByteArray("\0", 1);

    const QByteArray png = smallPng();
    QByteArray text = pngChunk("tEXt", QByteArray("Comment\0damaged", 15));
    text[text.size() - 1] = char(text[text.size() - 1] ^ 1);
    const int idat = pngChunkAt(png, "IDAT");
    ASSERT_GT(idat, 0);
    const QByteArray pngWithBadText = png.left(idat) + text + png.mid(idat);

    shots::TiffSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.bits = 8;
    spec.rowsPerStrip = 16;
    spec.make = "TestMake";
    const QString tiff = dir.filePath(QStringLiteral("whole.tif"));
    ASSERT_TRUE(shots::writeTiff(tiff, spec));
    QByteArray unknownTag = shots::readFile(tiff);
    ASSERT_TRUE(renameTiffTag(unknownTag, TIFFTAG_MAKE, 0xC0DE)); // a number no standard gives a tag

    const struct {
        const char* name;
        QByteArray whole;
        QByteArray warned;
    } cases[] = {
        {"exif.jpg", jpeg, withExif},
        {"text.png", png, pngWithBadText},
        {"tag.tif", shots::readFile(tiff), unknownTag},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image whole, warned;
        ASSERT_EQ(loadImageFile(whole, write(QStringLiteral("whole-") + QLatin1String(c.name), c.whole), false),
                  kLoadDone);
        ASSERT_EQ(loadImageFile(warned, write(QLatin1String(c.name), c.warned), false), kLoadDone)
            << warned._loadProblem.toStdString();
        EXPECT_TRUE(warned._loadProblem.isEmpty());
        ASSERT_EQ(warned._rawImage.width(), whole._rawImage.width());
        ASSERT_EQ(warned._rawImage.height(), whole._rawImage.height());
        const RawImage& a = whole._rawImage;
        const RawImage& b = warned._rawImage;
        for (uint32_t y = 0; y < a.height(); y += 7)
            for (uint32_t x = 0; x < a.width(); x += 7)
                ASSERT_EQ(a.value8(x, y, 1), b.value8(x, y, 1)) << x << "," << y;
    }
}

// Dropped on a job: the job says the shot could not be read and why, and
// keeps no picture of it.
TEST_F(DamagedShot, TheJobAnswersADamagedShotAndKeepsNoPicture)
{
    const QByteArray jpeg = shots::readFile(realChart("pierrre_input.jpg"));
    QTemporaryDir jobDir;
    k4_Job job(jobDir.filePath(QStringLiteral("Film Curves")), jobDir.filePath(QStringLiteral("tmp")));
    const QByteArray png = smallPng();
    shots::TiffSpec spec;
    spec.bits = 8;
    spec.width = 64;
    spec.height = 48;
    spec.rowsPerStrip = 16;
    ASSERT_TRUE(shots::writeTiff(dir.filePath(QStringLiteral("whole.tif")), spec));
    QByteArray stripCut = shots::readFile(dir.filePath(QStringLiteral("whole.tif")));
    ASSERT_TRUE(cutLastStrip(stripCut));
    for (const QString& path : {write(QStringLiteral("cut.jpg"), jpeg.left(jpeg.size() / 2)),
                                write(QStringLiteral("strip cut.tif"), stripCut),
                                write(QStringLiteral("cut.png"), png.left(png.size() / 2))}) {
        SCOPED_TRACE(path.toStdString());
        QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
        QSignalSpy unreadable(&job, &k4_JobIF::chartImageUnreadable);
        job.setChartImagePath(path);
        ASSERT_TRUE(profiling::waitFor(unreadable));
        ASSERT_EQ(loaded.count(), 1);
        EXPECT_FALSE(loaded.at(0).at(0).toBool());
        EXPECT_EQ(unreadable.at(0).at(0).toString(), path);
        EXPECT_EQ(unreadable.at(0).at(1).toString(), damagedShotProblem());
        EXPECT_EQ(job.chartRawImage()->type(), RawImageIF::kNone);
    }
}

} // namespace
