/*
 * Checks the Photoshop export of colour images, first byte by byte and then through exiftool.
 * Small images of several depths, channel counts and memory layouts are filled, saved and compared
 * as whole files with a header from header() plus sample planes written out by hand. A second test
 * saves to paths that cannot be written and looks at what is on disk afterwards. The last one lets
 * exiftool parse the saved header, so the layout is also judged by a reader that does not rely on
 * header().
 */
#include "framework/tSRO_ColorImage.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr tSRO_Signature kRGB = iccSignature("RGB ");

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives an empty array, so a save that wrote nothing shows up as
    // a mismatch with the expected bytes.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray bytes(std::initializer_list<int> values)
{
    // Taking ints and casting each one lets callers write values such as 0xFF in braces, which
    // would be a narrowing error for a signed char.
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The fixed 40-byte header of an uncompressed file.
QByteArray header(int channels, int height, int width, int depth, int mode)
{
    // Numbers are big-endian and only their low byte is filled in, so sizes up to 255 work. The 14
    // closing zeros are three empty section lengths of 4 bytes each and the 2-byte compression
    // code 0 for raw samples.
    return QByteArray("8BPS", 4) + bytes({0, 1, 0, 0, 0, 0, 0, 0, 0, channels}) +
           bytes({0, 0, 0, height, 0, 0, 0, width, 0, depth, 0, mode}) + QByteArray(14, '\0');
}

void setWord(tSRO_ColorImageIF& image, int r, int p, int c, uint16_t v)
{
    // The value is stored in the machine's own byte order, so the high-byte-first order expected
    // in the file has to come from the export. Copying bytes avoids any alignment demand on the
    // sample address.
    std::memcpy(image.samplePtr(r, p, c), &v, 2);
}

} // namespace

TEST(ColorImagePhotoshop, HeaderAndBigEndianPlanes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // 2 x 1, three 16-bit channels: planes R, G, B, each high byte first.
    std::unique_ptr<tSRO_ColorImage> rgb16(tSRO_createImage(2, 1, kRGB, 16, 3, 0, false));
    // Indexed by pixel, then channel. The file wants the channels one after another, so the first
    // plane is 0x0102 followed by 0xA1A2.
    const uint16_t values[2][3] = {{0x0102, 0x0304, 0x0506}, {0xA1A2, 0xB1B2, 0xC1C2}};
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c)
            setWord(*rgb16, 0, p, c, values[p][c]);
    const QByteArray rgbPlanes =
        bytes({0x01, 0x02, 0xA1, 0xA2, 0x03, 0x04, 0xB1, 0xB2, 0x05, 0x06, 0xC1, 0xC2});

    // 1 x 2, two 12-bit channels: samples are moved to the top of the 16 bits.
    std::unique_ptr<tSRO_ColorImage> two12(tSRO_createImage(1, 2, kRGB, 12, 2, 0, false));
    // Moving up by 4 bits turns 0x0FFF into FF F0 and 0x0123 into 12 30. These two are rows 0 and
    // 1 of channel 0, so they precede both samples of channel 1.
    setWord(*two12, 0, 0, 0, 0x0FFF);
    setWord(*two12, 0, 0, 1, 0x0001);
    setWord(*two12, 1, 0, 0, 0x0123);
    setWord(*two12, 1, 0, 1, 0x0800);

    // 3 x 1 grey, 8 bits.
    std::unique_ptr<tSRO_ColorImage> grey(tSRO_createImage(3, 1, iccSignature("GRAY"), 8, 1, 0, false));
    for (int p = 0; p < 3; ++p)
        *grey->samplePtr(0, p, 0) = uint8_t(10 * (p + 1));

    // 2 x 1 CMYK, 8 bits, in reversed order with an extra sample between the
    // pixels: exported through its steps.
    std::unique_ptr<tSRO_ColorImage> cmyk(tSRO_createImage(2, 1, iccSignature("CMYK"), 8, 4, 1, true));
    // Pixel 0 holds 1 to 4 and pixel 1 holds 11 to 14, which gives the planes 1 11, 2 12, 3 13 and
    // 4 14. In reversed order channel 3 has the lowest address of the four, so the sample just
    // before it is the extra one; its 0xEE must not reach the file.
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 4; ++c)
            *cmyk->samplePtr(0, p, c) = uint8_t(10 * p + c + 1);
    *(cmyk->samplePtr(0, 1, 3) - 1) = 0xEE;

    // 1 x 1 float RGB: written at depth 16, limited to 0..1.
    std::unique_ptr<tSRO_ColorImage> floats(tSRO_createImage(1, 1, kRGB, 32, 3, 0, false));
    // One value inside the range and one beyond each end: 0.5 becomes 80 00, 1.5 is held at FF FF
    // and -0.25 at 00 00.
    const float f[3] = {0.5f, 1.5f, -0.25f};
    for (int c = 0; c < 3; ++c)
        std::memcpy(floats->samplePtr(0, 0, c), &f[c], 4);

    struct Case {
        const char* name;
        const tSRO_ColorImage* image;
        QByteArray expected;
    };
    // The last header argument is the colour mode: 3 for RGB, 1 for grey, 4 for CMYK. Two channels
    // are too few for RGB, so that image is expected as mode 0 although its space is RGB.
    const Case cases[] = {
        {"16-bit RGB", rgb16.get(), header(3, 1, 2, 16, 3) + rgbPlanes},
        {"12-bit, two channels", two12.get(),
         header(2, 2, 1, 16, 0) + bytes({0xFF, 0xF0, 0x12, 0x30, 0x00, 0x10, 0x80, 0x00})},
        {"8-bit grey", grey.get(), header(1, 1, 3, 8, 1) + bytes({10, 20, 30})},
        {"reversed CMYK with an extra sample", cmyk.get(), header(4, 1, 2, 8, 4) + bytes({1, 11, 2, 12, 3, 13, 4, 14})},
        {"float RGB", floats.get(), header(3, 1, 1, 16, 3) + bytes({0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name holds spaces and a non-ASCII letter, so the path handling of the export is
        // exercised as well.
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(" é.psd"));
        c.image->saveAsPhotoshop(path);
        EXPECT_EQ(readFile(path).toHex().toStdString(), c.expected.toHex().toStdString());
    }
}

TEST(ColorImagePhotoshop, UnwritablePathsWriteNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<tSRO_ColorImage> image(tSRO_createImage(2, 2, kRGB, 8, 3, 0, false));
    // A path inside a missing folder cannot be written: nothing appears there.
    const QString missing = dir.filePath("no such folder/out.psd");
    image->saveAsPhotoshop(missing);
    EXPECT_FALSE(QFileInfo::exists(missing));
    // An existing file under the path of a folder is not replaced by a half-written one.
    const QString folder = dir.filePath("folder.psd");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.psd"));
    image->saveAsPhotoshop(folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST(ColorImagePhotoshop, ExiftoolReadsTheHeader)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        int bits, channels;
        tSRO_Signature space;
        int depth;
        QString mode;
    };
    const Case cases[] = {
        {"rgb16", 16, 3, kRGB, 16, "RGB"},
        {"cmyk8", 8, 4, iccSignature("CMYK"), 8, "CMYK"},
        {"grey12", 12, 1, iccSignature("GRAY"), 16, "Grayscale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The samples are left unset because only header fields are compared. Width 7 and height 5
        // differ so that swapped fields would be noticed.
        std::unique_ptr<tSRO_ColorImage> image(tSRO_createImage(7, 5, c.space, c.bits, c.channels, 0, false));
        const QString path = dir.filePath(QString::fromUtf8(c.name) + ".psd");
        image->saveAsPhotoshop(path);
        const auto run = testsupport::runTool(
            exiftool, {"-j", "-NumChannels", "-ImageHeight", "-ImageWidth", "-BitDepth", "-ColorMode", path});
        ASSERT_EQ(run.exitCode, 0) << run.transcript();
        // With -j exiftool prints an array with one object per file. Output that does not parse
        // ends as an empty object, whose values read as 0 or an empty string and fail the checks
        // below.
        const QJsonObject tags = QJsonDocument::fromJson(run.out.toUtf8()).array().at(0).toObject();
        EXPECT_EQ(tags.value("NumChannels").toInt(), c.channels);
        EXPECT_EQ(tags.value("ImageHeight").toInt(), 5);
        EXPECT_EQ(tags.value("ImageWidth").toInt(), 7);
        EXPECT_EQ(tags.value("BitDepth").toInt(), c.depth);
        EXPECT_EQ(tags.value("ColorMode").toString(), c.mode);
    }
}
