// The road's shots as the program reads them: each format through the
// program's loader (the DNG through the real raw converter) gives the
// camera's values at every patch, the JPEG its EXIF, and the chart finder
// finds the grid outline in the picture the chart view searches.
#include "RoadShots.h"

#include "TestSupport.h"
#include "charts/ChartFinder.h"
#include "jobs/Image.h"
#include "jobs/ImageFileLoader.h"

#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

enum class Format { Tiff, Jpeg, Dng };

struct ShotCase {
    const char* name;
    Format format;
    bool sg;
};

// What the loader gives for a linear camera value, on 0..1.
double expectedSample(Format format, double linear)
{
    return format == Format::Dng ? std::clamp(linear, 0.0, 1.0) : std::pow(std::clamp(linear, 0.0, 1.0), 1 / 2.2);
}

double sampleAt(const RawImage& raw, uint32_t x, uint32_t y, uint16_t c)
{
    return raw.bitsPerSample() == 16 ? raw.value16(x, y, c) / 65535.0 : raw.value8(x, y, c) / 255.0;
}

// The chart view's search: the picture shrunk to about 500 pixels, then the
// finder; corners in pixels of the full picture.
bool findOutline(const QPixmap& pixmap, int rows, int columns, QPointF corners[4])
{
    const int w0 = pixmap.width(), h0 = pixmap.height();
    int d = std::max({w0, h0, 1}) / 500;
    if (d < 2)
        d = 1;
    QImage small = pixmap.toImage()
                       .scaled(int(std::lround(double(w0) / d)), int(std::lround(double(h0) / d)))
                       .convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pixels(size_t(small.width()) * size_t(small.height()));
    for (int y = 0; y < small.height(); ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(small.width()), small.constScanLine(y),
                    size_t(small.width()) * 4);
    double xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
    if (findChartCorners(pixels.data(), small.width(), small.height(), xs, ys, 4, rows, columns) != 0)
        return false;
    for (int i = 0; i < 4; ++i)
        corners[i] = QPointF(xs[i] * w0, ys[i] * h0);
    return true;
}

class RoadShots : public ::testing::TestWithParam<ShotCase> {};

TEST_P(RoadShots, LoadWithTheCamerasValuesAndTheChartIsFound)
{
    const ShotCase c = GetParam();
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    const road::Chart chart = c.sg ? road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")))
                                   : road::colorChecker24();
    if (!chart.isValid()) {
        if (testsupport::checkersRequired())
            FAIL() << "chart data missing (argyll-ref, ../shared/data/camera-sim)";
        GTEST_SKIP() << "chart data missing";
    }
    QTemporaryDir dir;
    road::Placement placement;
    const QString suffix = c.format == Format::Tiff ? "tif" : c.format == Format::Jpeg ? "jpg" : "dng";
    const QString path = dir.filePath(QStringLiteral("shot.") + suffix);
    switch (c.format) {
    case Format::Tiff: ASSERT_TRUE(road::writeTiff16(path, chart, placement)); break;
    case Format::Jpeg: ASSERT_TRUE(road::writeJpeg(path, chart, placement, exiftool)); break;
    case Format::Dng: ASSERT_TRUE(road::writeDng(path, chart, placement)); break;
    }

    Image image;
    ASSERT_EQ(loadImageFile(image, path, false), kLoadDone);
    ASSERT_TRUE(image.buildPixmaps());
    const RawImage& raw = image._rawImage;
    ASSERT_EQ(int(raw.width()), placement.width);
    ASSERT_EQ(int(raw.height()), placement.height);
    EXPECT_EQ(image._make, QStringLiteral("Road"));
    EXPECT_EQ(image._model, QStringLiteral("Simulated 5"));
    EXPECT_EQ(image._isRaw, c.format == Format::Dng);
    if (c.format == Format::Jpeg) {
        EXPECT_EQ(image._exifInfo.isoSpeed, 100);
        EXPECT_EQ(double(image._exifInfo.exposureTimeNum) / image._exifInfo.exposureTimeDen, 1.0 / 125);
        EXPECT_EQ(double(image._exifInfo.fNumberNum) / image._exifInfo.fNumberDen, 8.0);
    }

    // Every patch centre holds the camera's value (JPEG: within its coding).
    const road::Outline outline = road::outlineOf(chart, placement);
    QTransform toImage;
    QPolygonF unit, quad;
    unit << QPointF(0, 0) << QPointF(1, 0) << QPointF(1, 1) << QPointF(0, 1);
    quad << outline.corners[0] << outline.corners[1] << outline.corners[3] << outline.corners[2];
    ASSERT_TRUE(QTransform::quadToQuad(unit, quad, toImage));
    const double tolerance = c.format == Format::Jpeg ? 0.03 : 0.002;
    std::vector<double> got, want;
    for (int row = 0; row < chart.rows; ++row) {
        for (int column = 0; column < chart.columns; ++column) {
            const QPointF at =
                toImage.map(QPointF((column + 0.5) / chart.columns, (row + 0.5) / chart.rows));
            for (uint16_t ch = 0; ch < 3; ++ch) {
                got.push_back(sampleAt(raw, uint32_t(at.x()), uint32_t(at.y()), ch));
                want.push_back(expectedSample(c.format, chart.camera[size_t(row * chart.columns + column)][ch]));
            }
        }
    }
    // The raw converter brings the brightest value to full scale: one gain
    // for all channels.
    double gain = 1.0;
    if (c.format == Format::Dng) {
        const size_t brightest = size_t(std::max_element(want.begin(), want.end()) - want.begin());
        gain = got[brightest] / want[brightest];
        EXPECT_NEAR(gain, 1.0 / want[brightest], 0.01);
    }
    double worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - gain * want[i]));
    EXPECT_LT(worst, tolerance);

    QPointF found[4];
    const QPixmap& searched = image._normalizedPixmap.isNull() ? image._pixmap : image._normalizedPixmap;
    ASSERT_TRUE(findOutline(searched, chart.rows, chart.columns, found));
    const double pitch = QLineF(outline.corners[0], outline.corners[1]).length() / chart.columns;
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(QLineF(found[i], outline.corners[i]).length(), 0.25 * pitch)
            << "corner " << i << " found at " << found[i].x() << "," << found[i].y() << " drawn at "
            << outline.corners[i].x() << "," << outline.corners[i].y();
}

INSTANTIATE_TEST_SUITE_P(Formats, RoadShots,
                         ::testing::Values(ShotCase{"Tiff24", Format::Tiff, false},
                                           ShotCase{"Jpeg24", Format::Jpeg, false},
                                           ShotCase{"Dng24", Format::Dng, false},
                                           ShotCase{"TiffSG", Format::Tiff, true},
                                           ShotCase{"JpegSG", Format::Jpeg, true},
                                           ShotCase{"DngSG", Format::Dng, true}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) { return info.param.name; });

} // namespace
