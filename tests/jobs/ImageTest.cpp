// The image model: deep copies and swaps, the display pixmaps (stretch, CMYK
// preview, cancel), normalised values, and pictures read through Qt.
#include "jobs/ChannelPreview.h"
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"

#include "PngFixtures.h"
#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

bool cancelAfterFirstRow(void* data)
{
    int& rows = *static_cast<int*>(data);
    return ++rows >= 1;
}

void recordProgress(void* data, double fraction)
{
    static_cast<std::vector<double>*>(data)->push_back(fraction);
}

bool neverCancel(void*)
{
    return false;
}

QRgb displayPixel(const Image& image, int x, int y, bool normalized = false)
{
    return (normalized ? image._normalizedPixmap : image._pixmap).toImage().pixel(x, y);
}

} // namespace

TEST(Image, CopiesOwnTheirBytesAndKeepNoCallbacks)
{
    std::unique_ptr<Image> a = std::make_unique<Image>();
    const char icc[] = "profile bytes";
    a->setIccProfile(icc, sizeof icc);
    a->_rawImage.allocate(2, 2, 3, 8);
    a->_rawImage.set8(1, 1, 2, 42);
    a->_make = QStringLiteral("Make");
    a->_cancelCallback = neverCancel;

    Image b(*a);
    EXPECT_EQ(b._cancelCallback, nullptr);
    EXPECT_NE(b._iccData.constData(), a->_iccData.constData());
    a.reset();
    EXPECT_EQ(b.iccSize(), int(sizeof icc));
    EXPECT_EQ(b._iccData, QByteArray(icc, sizeof icc));
    EXPECT_EQ(b._rawImage.value8(1, 1, 2), 42);
    EXPECT_EQ(b._make, QStringLiteral("Make"));

    Image c;
    c._cancelCallback = neverCancel;
    c = b; // assignment keeps the object's own callbacks
    EXPECT_EQ(c._cancelCallback, neverCancel);
    EXPECT_EQ(c._rawImage.value8(1, 1, 2), 42);
}

TEST(Image, SwapLeavesCallbacksInPlace)
{
    Image loader, target;
    int datum = 0;
    loader._cancelCallback = neverCancel;
    loader._progressCallback = recordProgress;
    loader._callbackUserData = &datum;
    loader._rawImage.allocate(4, 3, 1, 16);
    loader._rawImageType = Image::kTypeGray;
    loader._isRaw = true;

    target.swap(loader);
    EXPECT_EQ(target._rawImage.width(), 4u);
    EXPECT_EQ(target._rawImageType, Image::kTypeGray);
    EXPECT_TRUE(target._isRaw);
    EXPECT_EQ(target._cancelCallback, nullptr);
    EXPECT_EQ(target._callbackUserData, nullptr);
    EXPECT_EQ(loader._cancelCallback, neverCancel);
    EXPECT_EQ(loader._callbackUserData, &datum);
    EXPECT_EQ(loader._rawImage.type(), RawImageIF::kNone);
}

TEST(Image, RawConversionIsStretched)
{
    Image img;
    img._isRaw = true;
    img._rawImageType = Image::kTypeRGB;
    img._rawImage.allocate(3, 1, 3, 16);
    const uint16_t pixels[9] = {1000, 2000, 3000, 21000, 2500, 3500, 41000, 4000, 5000};
    img._rawImage.setPixels(pixels);
    ASSERT_TRUE(img.buildPixmaps());

    EXPECT_TRUE(img._stretch.valid);
    EXPECT_EQ(img._stretch.black[0], 1000);
    EXPECT_EQ(img._stretch.white[0], 41000);
    EXPECT_DOUBLE_EQ(img._stretch.gain[0], 1.0 / 40000);
    EXPECT_DOUBLE_EQ(img._stretch.power, 0.45454545454545453);
    ASSERT_FALSE(img._normalizedPixmap.isNull());
    EXPECT_EQ(qRed(displayPixel(img, 1, 0, true)), 186); // round(0.5^(1/2.2) x 255)
    EXPECT_EQ(qRed(displayPixel(img, 0, 0, true)), 0);
    EXPECT_EQ(qRed(displayPixel(img, 2, 0, true)), 255);
    EXPECT_EQ(qRed(displayPixel(img, 1, 0)), 21000 >> 8); // the display shows high bytes

    double values[3] = {21000 / 65535.0, 0, 0};
    ASSERT_TRUE(img.normalizeValues(values, 1));
    EXPECT_NEAR(values[0], std::pow(0.5, 1 / 2.2), 1e-4);
}

TEST(Image, NormalizeValuesRefusals)
{
    Image img;
    double values[4] = {0.5, 0.5, 0.5, 0.5};
    EXPECT_FALSE(img.normalizeValues(values, 1)); // no stretch yet
    img._isRaw = true;
    img._rawImageType = Image::kTypeGray;
    img._rawImage.allocate(2, 1, 1, 16);
    img._rawImage.set16(1, 0, 0, 1000);
    ASSERT_TRUE(img.buildPixmaps());
    EXPECT_FALSE(img.normalizeValues(nullptr, 1));
    EXPECT_FALSE(img.normalizeValues(values, 4));
    EXPECT_FALSE(img.normalizeValues(values, 2)); // more than the channels
    EXPECT_DOUBLE_EQ(values[0], 0.5);
    EXPECT_TRUE(img.normalizeValues(values, 1));
}

TEST(Image, FlatRawChannelGivesNoNaN)
{
    Image img;
    img._isRaw = true;
    img._rawImageType = Image::kTypeRGB;
    img._rawImage.allocate(2, 2, 3, 16); // all zero: white equals black
    ASSERT_TRUE(img.buildPixmaps());
    double values[3] = {0.25, 0.5, 1.0};
    ASSERT_TRUE(img.normalizeValues(values, 3));
    for (double v : values)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(Image, PlainSixteenBitImageHasNoNormalizedPixmap)
{
    Image img;
    img._rawImageType = Image::kTypeRGB;
    img._rawImage.allocate(2, 1, 3, 16);
    img._rawImage.set16(0, 0, 0, 0xAB12);
    ASSERT_TRUE(img.buildPixmaps());
    EXPECT_TRUE(img._normalizedPixmap.isNull());
    EXPECT_FALSE(img._stretch.valid);
    EXPECT_EQ(qRed(displayPixel(img, 0, 0)), 0xAB);
}

TEST(Image, CmykPreviewGoldens)
{
    struct Case {
        const char* name;
        uint8_t c, m, y, k;
        int r, g, b;
    } cases[] = {
        {"paper", 0, 0, 0, 0, 255, 252, 255},
        {"cyan", 255, 0, 0, 0, 0, 255, 255},
        {"black", 0, 0, 0, 255, 40, 40, 40},
        {"all inks", 255, 255, 255, 255, 23, 11, 3},
    };
    Image img;
    img._rawImageType = Image::kTypeCMYK;
    img._rawImage.allocate(4, 1, 4, 8);
    for (int i = 0; i < 4; ++i) {
        img._rawImage.set8(uint32_t(i), 0, 0, cases[i].c);
        img._rawImage.set8(uint32_t(i), 0, 1, cases[i].m);
        img._rawImage.set8(uint32_t(i), 0, 2, cases[i].y);
        img._rawImage.set8(uint32_t(i), 0, 3, cases[i].k);
    }
    ASSERT_TRUE(img.buildPixmaps());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].name);
        const QRgb p = displayPixel(img, i, 0);
        EXPECT_EQ(qRed(p), cases[i].r);
        EXPECT_EQ(qGreen(p), cases[i].g);
        EXPECT_EQ(qBlue(p), cases[i].b);
    }
}

TEST(ChannelPreview, DefaultFiltersAndIgnoredIndex)
{
    ChannelPreview p(6);
    EXPECT_DOUBLE_EQ(p.x(0), 0.8);
    EXPECT_DOUBLE_EQ(p.y(3), 0.08);
    EXPECT_DOUBLE_EQ(p.z(5), 1.0);
    p.setColor(6, 0, 0, 0); // no such channel
    p.setColor(-1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(p.z(5), 1.0);
    p.setColor(5, 255, 255, 255);
    EXPECT_NEAR(p.y(5), 0.223 + 0.7162 + 0.0604, 1e-12);
}

TEST(Image, ProgressRunsOverTheRangePerRow)
{
    std::vector<double> progress;
    Image img;
    img._rawImageType = Image::kTypeRGB;
    img._rawImage.allocate(2, 4, 3, 8);
    img._progressStart = 0.9;
    img._progressEnd = 1.0;
    img._progressCallback = recordProgress;
    img._callbackUserData = &progress;
    ASSERT_TRUE(img.buildPixmaps());
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_DOUBLE_EQ(progress.front(), 0.925);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(Image, CancelAfterFirstRowKeepsPixmaps)
{
    Image img;
    img._rawImageType = Image::kTypeRGB;
    img._rawImage.allocate(2, 3, 3, 8);
    ASSERT_TRUE(img.buildPixmaps());
    const qint64 before = img._pixmap.cacheKey();

    img._rawImage.set8(0, 0, 0, 200);
    int rows = 0;
    img._cancelCallback = cancelAfterFirstRow;
    img._callbackUserData = &rows;
    EXPECT_FALSE(img.buildPixmaps());
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(img._pixmap.cacheKey(), before);
    EXPECT_TRUE(img._normalizedPixmap.isNull());
}

TEST(Image, TypesWithoutPreviewStayBlackAndLogOnce)
{
    shots::CapturedMessages log;
    Image img;
    img._rawImageType = Image::kTypeLab;
    img._rawImage.allocate(3, 3, 3, 16);
    img._rawImage.set16(1, 1, 0, 0xFFFF);
    ASSERT_TRUE(img.buildPixmaps());
    EXPECT_EQ(displayPixel(img, 1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(log.lines().count(QStringLiteral("wrong _rawImageType!")), 1);
}

TEST(Image, LoadImageThroughQt)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QImage::Format format;
        int type, channels;
    } cases[] = {
        {"rgb.png", QImage::Format_RGB32, Image::kTypeRGB, 3},
        {"rgba.png", QImage::Format_ARGB32, Image::kTypeRGB, 3},
        {"gray.png", QImage::Format_Grayscale8, Image::kTypeGray, 1},
        {"palette.png", QImage::Format_Indexed8, Image::kTypeRGB, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source(5, 4, c.format);
        if (c.format == QImage::Format_Indexed8) {
            source.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
            source.fill(1);
        } else {
            source.fill(qRgb(200, 100, 50));
        }
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(source.save(path));
        Image img;
        ASSERT_TRUE(img.loadImage(path));
        EXPECT_EQ(img._rawImageType, c.type);
        EXPECT_EQ(img._rawImage.channels(), c.channels);
        EXPECT_EQ(img._rawImage.width(), 5u);
        EXPECT_EQ(img._rawImage.fullHeight(), 4u);
        if (c.channels == 3) {
            // A palette picture shows its colour, not its palette index.
            EXPECT_EQ(img._rawImage.value8(4, 3, 0), 200);
            EXPECT_EQ(img._rawImage.value8(4, 3, 2), 50);
        }
    }
    shots::CapturedMessages log;
    Image img;
    EXPECT_FALSE(img.loadImage(dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(log.contains(QStringLiteral("Image::loadImage(): image not loaded!")));
}

// A 16-bit PNG, as raw developers export it, keeps its 16 bits as a 16-bit
// TIFF does: gray as one channel, colours as three, alpha left out (gray
// with alpha comes as three equal channels, as an 8-bit one does). Its gamma
// and profile chunks leave the samples as they are and give what they give
// an 8-bit PNG.
TEST(Image, SixteenBitPngKeepsItsSixteenBits)
{
    QTemporaryDir dir;
    const QByteArray profile = shots::makeProfile();
    struct Case {
        const char* name;
        int colourType;
        uint32_t width, height;
        bool chunks; // gAMA and iCCP
        int type, channels;
    } cases[] = {
        {"rgb.png", 2, 24, 16, false, Image::kTypeRGB, 3},
        {"rgba.png", 6, 24, 16, false, Image::kTypeRGB, 3},
        {"gray.png", 0, 24, 16, false, Image::kTypeGray, 1},
        {"gray-alpha.png", 4, 24, 16, false, Image::kTypeRGB, 3},
        {"raw developer.png", 2, 1024, 768, true, Image::kTypeRGB, 3},
        {"rgba with profile.png", 6, 24, 16, true, Image::kTypeRGB, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shots::Png16Spec spec;
        spec.colourType = c.colourType;
        spec.width = c.width;
        spec.height = c.height;
        if (c.chunks)
            spec.icc = profile;
        const QString path = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(shots::writePng16(path, spec));
        Image img;
        ASSERT_EQ(loadImageFile(img, path, false), kLoadDone) << img._loadProblem.toStdString();
        const RawImage& raw = img._rawImage;
        EXPECT_EQ(img._rawImageType, c.type);
        ASSERT_EQ(raw.type(), RawImageIF::kUInt16);
        ASSERT_EQ(raw.channels(), c.channels);
        ASSERT_EQ(raw.width(), c.width);
        ASSERT_EQ(raw.height(), c.height);
        const bool fromGray = c.colourType == 0 || c.colourType == 4;
        int wrong = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x)
                for (uint16_t ch = 0; ch < c.channels; ++ch)
                    if (raw.value16(x, y, ch) != spec.value(x, y, fromGray ? 0 : ch) && ++wrong <= 3)
                        ADD_FAILURE() << "sample " << ch << " at " << x << "," << y << ": " << raw.value16(x, y, ch)
                                      << " where the file holds " << spec.value(x, y, fromGray ? 0 : ch);
        EXPECT_EQ(wrong, 0);
        // Shown by its high bytes, as a 16-bit TIFF is.
        ASSERT_TRUE(img.buildPixmaps());
        EXPECT_EQ(qRed(displayPixel(img, 5, 3)), spec.value(5, 3, 0) >> 8);

        shots::Png16Spec eightBits = spec;
        eightBits.bits = 8;
        eightBits.width = eightBits.height = 4;
        const QString twin = dir.filePath(QStringLiteral("8-bit ") + QLatin1String(c.name));
        ASSERT_TRUE(shots::writePng16(twin, eightBits));
        Image eight;
        ASSERT_EQ(loadImageFile(eight, twin, false), kLoadDone);
        EXPECT_EQ(img._iccData, eight._iccData);
        EXPECT_EQ(img._transferFunction.channelCount(), eight._transferFunction.channelCount());
        EXPECT_EQ(img._rawImageType, eight._rawImageType);
    }
}

TEST(Image, PictureDeclaringTooManyPixelsIsRefusedBeforeDecoding)
{
    // A few hundred bytes of JPEG whose frame header claims 20000 x 20000
    // pixels: decoding it would take gigabytes for a picture of nothing.
    QImage source(8, 8, QImage::Format_RGB32);
    source.fill(qRgb(200, 100, 50));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, "JPEG"));
    }
    const int frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    for (int at : {frame + 5, frame + 7}) { // height, then width, big-endian
        jpeg[at] = char(20000 >> 8);
        jpeg[at + 1] = char(20000 & 0xFF);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    shots::CapturedMessages log;
    Image img;
    EXPECT_FALSE(img.loadImage(path));
    EXPECT_TRUE(log.contains(QStringLiteral("Image::loadImage(): image too large:")));
    EXPECT_EQ(img._rawImage.width(), 0u);

    // The same claim from a fuzzer's JPEG with EXIF and an ICC chunk.
    Image found;
    EXPECT_FALSE(found.loadImage(testsupport::testDataPath(QStringLiteral("jobs/found-inputs/jpeg-declaring-400-megapixels.jpg"))));
}
