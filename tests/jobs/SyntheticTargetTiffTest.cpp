// Chart data drawn as a synthetic chart TIFF: layouts, kinds of data, value
// scaling, the keys of the data file, and charts asking for too much. The
// TIFFs are read back with libtiff itself; tificc judges the Lab kind.
#include "jobs/SyntheticTargetTiff.h"

#include "ShotFixtures.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tiffio.h>
#include <vector>

namespace {

// A CGATS-style chart text: `header` lines, then one data line per sample.
QByteArray chartText(const std::string& fields, int count, const std::function<std::string(int)>& row,
                     const std::string& header = "")
{
    std::string t = "CGATS.17\n" + header + "BEGIN_DATA_FORMAT\nSAMPLE_ID " + fields + "\nEND_DATA_FORMAT\n";
    t += "NUMBER_OF_SETS " + std::to_string(count) + "\nBEGIN_DATA\n";
    for (int i = 0; i < count; ++i)
        t += std::to_string(i + 1) + " " + row(i) + "\n";
    t += "END_DATA\n";
    return QByteArray::fromStdString(t);
}

std::string rgbRow(int i)
{
    return std::to_string(i) + " " + std::to_string(2 * i) + " " + std::to_string(255 - i);
}

struct Written {
    bool ok = false;
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t samples = 0, bits = 0, photometric = 0, compression = 0;
    std::string make, model, unique;
    std::vector<std::vector<uint16_t>> lines;

    // Sample c of pixel (x, y).
    uint16_t at(uint32_t x, uint32_t y, uint16_t c) const { return lines[y][size_t(x) * samples + c]; }
    int16_t signedAt(uint32_t x, uint32_t y, uint16_t c) const { return int16_t(at(x, y, c)); }
};

Written readBack(const QString& path)
{
    Written w;
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!t)
        return w;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &w.height);
    TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &w.samples);
    TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &w.bits);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &w.photometric);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &w.compression);
    TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &w.rowsPerStrip);
    const char* text = nullptr;
    if (TIFFGetField(t, TIFFTAG_MAKE, &text))
        w.make = text;
    if (TIFFGetField(t, TIFFTAG_MODEL, &text))
        w.model = text;
    if (TIFFGetField(t, TIFFTAG_UNIQUECAMERAMODEL, &text))
        w.unique = text;
    w.lines.resize(w.height);
    w.ok = true;
    for (uint32_t y = 0; y < w.height && w.ok; ++y) {
        w.lines[y].resize(size_t(w.width) * w.samples);
        w.ok = TIFFReadScanline(t, w.lines[y].data(), y, 0) == 1;
    }
    TIFFClose(t);
    return w;
}

class SyntheticTarget : public ::testing::Test {
protected:
    QString data(const QByteArray& text)
    {
        const QString path = dir_.filePath(QStringLiteral("chart.txt"));
        EXPECT_TRUE(shots::writeFile(path, text));
        return path;
    }
    QString tiff() const { return dir_.filePath(QStringLiteral("chart.tif")); }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(SyntheticTarget, RgbChartWithGivenLayout)
{
    const QString text = data(chartText("RGB_R RGB_G RGB_B", 24, rgbRow));
    ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 6, 4, 100, 0, 0, 0));
    const Written w = readBack(tiff());
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.width, 600u);
    EXPECT_EQ(w.height, 400u);
    EXPECT_EQ(w.samples, 3);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.photometric, PHOTOMETRIC_RGB);
    EXPECT_EQ(w.compression, COMPRESSION_LZW);
    EXPECT_EQ(w.rowsPerStrip, 1u);
    EXPECT_EQ(w.make, "");  // written, though empty
    EXPECT_EQ(w.unique, ""); // not written without a text
    // Square by square: the patch's values x 257, the same over all its pixels.
    for (int i : {0, 5, 6, 23}) {
        SCOPED_TRACE(i);
        const uint32_t x = uint32_t(i % 6) * 100, y = uint32_t(i / 6) * 100;
        for (uint32_t dx : {0u, 99u})
            for (uint32_t dy : {0u, 99u}) {
                EXPECT_EQ(w.at(x + dx, y + dy, 0), i * 257);
                EXPECT_EQ(w.at(x + dx, y + dy, 1), 2 * i * 257);
                EXPECT_EQ(w.at(x + dx, y + dy, 2), (255 - i) * 257);
            }
    }
}

TEST_F(SyntheticTarget, Layouts)
{
    struct Case {
        const char* name;
        int count, columns, rows;
        std::string header;
        uint32_t width, height;
    } cases[] = {
        {"7 patches laid out automatically", 7, 0, 0, "", 2, 4},
        {"24 patches laid out automatically", 24, 0, 0, "", 6, 4},
        {"13 patches (a prime)", 13, 0, 0, "", 3, 5},
        {"2 patches", 2, 0, 0, "", 1, 2},
        {"864 patches", 864, 0, 0, "", 36, 24},
        {"more patches than the grid", 27, 6, 4, "", 6, 4},
        {"fewer patches than columns", 3, 6, 4, "", 6, 1},
        {"column count from the comment", 24, 6, 4, "BEGIN_COMMENT\n5\nEND_COMMENT\n", 5, 5},
        {"comment column count past the patches", 24, 0, 0, "BEGIN_COMMENT\n1000000\nEND_COMMENT\n", 24, 1},
        {"comment that is not a number", 24, 0, 0, "BEGIN_COMMENT\nchart\nEND_COMMENT\n", 6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = data(chartText("RGB_R RGB_G RGB_B", c.count, rgbRow, c.header));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), c.columns, c.rows, 2, 0, 0, 0));
        const Written w = readBack(tiff());
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.width, c.width * 2);
        EXPECT_EQ(w.height, c.height * 2);
        // Cells past the last patch repeat it (red = the patch's index, clamped).
        const uint32_t last = std::min<uint32_t>(c.width * c.height, uint32_t(c.count)) - 1;
        EXPECT_EQ(w.at(w.width - 1, w.height - 1, 0), std::min<uint32_t>(last * 257, 65535));
    }
    // One patch takes its own size; a border surrounds the squares.
    const QString one = data(chartText("RGB_R RGB_G RGB_B", 1, rgbRow));
    ASSERT_TRUE(writeSyntheticTargetTiff(one, tiff(), 0, 0, 100, 30, 5, 255));
    const Written w = readBack(tiff());
    EXPECT_EQ(w.width, 40u);
    EXPECT_EQ(w.at(0, 0, 1), 65535);
    EXPECT_EQ(w.at(5, 5, 2), 255 * 257);
    EXPECT_EQ(w.at(34, 34, 2), 255 * 257);
    EXPECT_EQ(w.at(35, 20, 0), 65535);
}

TEST_F(SyntheticTarget, ColumnListsAreReorderedIntoRows)
{
    const QString text = data(chartText("RGB_R RGB_G RGB_B", 6, rgbRow, "LAYOUT \"TOP_LEFT BY_COLUMNS\"\n"));
    ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 3, 2, 1, 0, 0, 0));
    const Written w = readBack(tiff());
    ASSERT_TRUE(w.ok);
    const int expected[2][3] = {{0, 2, 4}, {1, 3, 5}};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(w.at(x, y, 0), expected[y][x] * 257) << x << "," << y;
}

TEST_F(SyntheticTarget, ValueScalingKeysAndCameraNames)
{
    const auto row = [](int i) {
        const int values[4] = {100, 65535, 300, -5};
        return std::to_string(values[i]) + " 0 0";
    };
    struct Case {
        const char* name;
        std::string header;
        uint16_t expected[4];
    } cases[] = {
        {"default maximum 255, clamped", "", {25700, 65535, 65535, 0}},
        {"DataRange", "DataRange=65535\n", {100, 65535, 300, 0}},
        {"MaxValue raised to 255", "MaxValue=100\n", {25700, 65535, 65535, 0}},
        {"DataRange of zero", "DataRange=0\n", {25700, 65535, 65535, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = data(chartText("RGB_R RGB_G RGB_B", 4, row, c.header));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 4, 1, 1, 0, 0, 0));
        const Written w = readBack(tiff());
        ASSERT_TRUE(w.ok);
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(w.at(x, 0, 0), c.expected[x]) << x;
    }
    const QString named = data(chartText(
        "RGB_R RGB_G RGB_B", 4, rgbRow,
        "CameraMake='Maker'\nCameraModel='Model X'\nUniqueCameraModel='Maker Model X'\n"));
    ASSERT_TRUE(writeSyntheticTargetTiff(named, tiff(), 4, 1, 1, 0, 0, 0));
    const Written w = readBack(tiff());
    EXPECT_EQ(w.make, "Maker");
    EXPECT_EQ(w.model, "Model X");
    EXPECT_EQ(w.unique, "Maker Model X");
}

TEST_F(SyntheticTarget, KindsOfData)
{
    {
        SCOPED_TRACE("CMYK");
        const QString text = data(chartText("CMYK_C CMYK_M CMYK_Y CMYK_K", 2,
                                            [](int i) { return i == 0 ? "255 0 0 0" : "0 0 0 127.5"; }));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 2, 1, 1, 0, 0, 0));
        const Written w = readBack(tiff());
        EXPECT_EQ(w.photometric, PHOTOMETRIC_SEPARATED);
        ASSERT_EQ(w.samples, 4);
        EXPECT_EQ(w.at(0, 0, 0), 65535);
        EXPECT_EQ(w.at(1, 0, 3), 32767); // truncated, not rounded
    }
    {
        SCOPED_TRACE("Lab");
        const QString text = data(chartText("LAB_L LAB_A LAB_B", 2,
                                            [](int i) { return i == 0 ? "50 20.5 -30.25" : "100 -200 200"; }));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 2, 1, 1, 0, 0, 0));
        const Written w = readBack(tiff());
        EXPECT_EQ(w.photometric, PHOTOMETRIC_CIELAB);
        EXPECT_EQ(w.at(0, 0, 0), 32767); // 50 x 655.35 truncated
        EXPECT_EQ(w.signedAt(0, 0, 1), 5248);
        EXPECT_EQ(w.signedAt(0, 0, 2), -7744);
        EXPECT_EQ(w.at(1, 0, 0), 65535);
        EXPECT_EQ(w.signedAt(1, 0, 1), -32768); // clamped, not wrapped
        EXPECT_EQ(w.signedAt(1, 0, 2), 32767);
    }
    {
        SCOPED_TRACE("XYZ relative to the first sample");
        const QString text = data(chartText("XYZ_X XYZ_Y XYZ_Z", 2,
                                            [](int i) { return i == 0 ? "80 84 70" : "40 42 35"; }));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 2, 1, 1, 0, 0, 0));
        const Written w = readBack(tiff());
        EXPECT_EQ(w.photometric, PHOTOMETRIC_CIELAB);
        EXPECT_EQ(w.at(0, 0, 0), 65535);        // the first sample is white
        EXPECT_NEAR(w.at(1, 0, 0), 49852, 2);    // half its Y: L* 116 x 0.5^(1/3) - 16
        EXPECT_NEAR(w.signedAt(1, 0, 1), 0, 1);
    }
    {
        SCOPED_TRACE("spectra");
        std::string fields;
        for (int nm = 380; nm <= 730; nm += 10)
            fields += "SPECTRAL_NM" + std::to_string(nm) + " ";
        const QString text = data(chartText(fields, 2, [](int i) {
            std::string r;
            for (int nm = 380; nm <= 730; nm += 10)
                r += std::to_string(i == 0 ? 50 : (nm - 380) / 10) + " ";
            return r;
        }));
        ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 2, 1, 1, 0, 0, 0));
        const Written w = readBack(tiff());
        EXPECT_EQ(w.photometric, PHOTOMETRIC_RGB);
        ASSERT_EQ(w.samples, 31);
        EXPECT_EQ(w.at(0, 0, 0), 32767);    // 50 % x 655.35
        EXPECT_EQ(w.at(1, 0, 0), 2 * 655);  // 400 nm: 2 %
        EXPECT_EQ(w.at(1, 0, 30), 32 * 655 + 11); // 700 nm: 32 %
    }
}

// XYZ is drawn relative to its first sample: a first sample without
// brightness in every component (a fuzzer's find: no X or Z at all) is no
// white, and XYZ far beyond a faint white gives no number for a* and b*.
TEST_F(SyntheticTarget, XyzNeedsAWhiteAndValuesThatAreNumbers)
{
    const QString found = testsupport::testDataPath(QStringLiteral("jobs/found-inputs/chart-data-xyz-without-white.txt"));
    for (const QString& path :
         {found, data(chartText("XYZ_X XYZ_Y XYZ_Z", 2, [](int i) { return i == 0 ? "80 0 70" : "40 42 35"; }))}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(writeSyntheticTargetTiff(path, tiff(), 0, 0, 2, 0, 0, 0));
        EXPECT_FALSE(QFile::exists(tiff()));
    }

    const QString text = data(chartText("XYZ_X XYZ_Y XYZ_Z", 2, [](int i) {
        return i == 0 ? "1e-30 1e-30 1e-30" : "1e38 1e38 1e38";
    }));
    ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 2, 1, 1, 0, 0, 0));
    const Written w = readBack(tiff());
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.at(1, 0, 0), 65535);
    EXPECT_EQ(w.signedAt(1, 0, 1), 0);
    EXPECT_EQ(w.signedAt(1, 0, 2), 0);
}

TEST_F(SyntheticTarget, Chart288IsRebuiltWithNeutralFrame)
{
    const QString text = data(chartText("LAB_L LAB_A LAB_B", 288, [](int i) {
        return std::to_string(10 + i % 80) + " " + std::to_string(i % 50) + " " + std::to_string(-(i % 40));
    }));
    ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 0, 0, 2, 0, 0, 0));
    const Written w = readBack(tiff());
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.width, 48u);
    EXPECT_EQ(w.height, 32u);
    EXPECT_EQ(w.photometric, PHOTOMETRIC_CIELAB);
    const auto cellL = [&](int column, int row) { return w.at(uint32_t(column * 2), uint32_t(row * 2), 0); };
    const auto lOf = [](int i) { return uint16_t((10 + i % 80) * 655.35); };
    for (int column = 0; column < 24; ++column)
        EXPECT_EQ(cellL(column, 0), 32767); // L* 50 neutral
    EXPECT_EQ(w.signedAt(0, 0, 1), 0);
    EXPECT_EQ(cellL(0, 1), 32767);
    EXPECT_EQ(cellL(23, 12), 32767);
    EXPECT_EQ(cellL(1, 1), lOf(0));
    EXPECT_EQ(cellL(22, 12), lOf(263));
    EXPECT_EQ(cellL(5, 13), 32767);
    EXPECT_EQ(cellL(0, 14), lOf(264));
    EXPECT_EQ(cellL(23, 15), lOf(287));
}

TEST_F(SyntheticTarget, LabChartReadsThroughTificc)
{
    OMBREL_NEED_TOOL(tificc, "tificc", "liblcms2-utils");
    const QString srgb = QStringLiteral("/usr/share/color/argyll/ref/sRGB.icm");
    const QString reference = QStringLiteral("/usr/share/color/argyll/ref/ColorChecker.cie");
    if (!QFile::exists(srgb) || !QFile::exists(reference)) {
        if (testsupport::checkersRequired())
            FAIL() << "argyll reference files missing (Debian package argyll)";
        GTEST_SKIP() << "argyll reference files missing (Debian package argyll)";
    }
    const QString text = data(shots::readFile(reference));
    ASSERT_TRUE(writeSyntheticTargetTiff(text, tiff(), 6, 4, 100, 0, 0, 0));
    const Written ours = readBack(tiff());
    EXPECT_EQ(ours.width, 600u);
    EXPECT_EQ(ours.height, 400u);
    EXPECT_EQ(ours.photometric, PHOTOMETRIC_CIELAB);

    const QString out = dir_.filePath(QStringLiteral("srgb.tif"));
    const auto r = testsupport::runTool(tificc, {QStringLiteral("-i"), QStringLiteral("*Lab"), QStringLiteral("-o"), srgb,
                                                 QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-w"),
                                                 QStringLiteral("8"), tiff(), out});
    ASSERT_EQ(r.exitCode, 0) << r.transcript();
    TIFF* t = TIFFOpen(QFile::encodeName(out).constData(), "r");
    ASSERT_TRUE(t);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(t)));
    ASSERT_EQ(TIFFReadScanline(t, line.data(), 50, 0), 1);
    TIFFClose(t);
    // Lab (37.99, 13.56, 14.06) in sRGB.
    EXPECT_NEAR(line[150], 115, 2);
    EXPECT_NEAR(line[151], 81, 2);
    EXPECT_NEAR(line[152], 68, 2);
}

TEST_F(SyntheticTarget, RefusesWhatItCannotDraw)
{
    struct Case {
        const char* name;
        QByteArray text;
        int columns, rows;
    } cases[] = {
        {"50,000 patches at 100 pixels", chartText("RGB_R RGB_G RGB_B", 50000, rgbRow), 0, 0},
        {"one column of 1,000 patches", chartText("RGB_R RGB_G RGB_B", 1000, rgbRow), 1, 1000},
        {"not chart data", QByteArray("hello\n"), 0, 0},
        {"empty file", QByteArray(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = data(c.text);
        EXPECT_FALSE(writeSyntheticTargetTiff(text, tiff(), c.columns, c.rows, 100, 0, 0, 0));
        EXPECT_FALSE(QFile::exists(tiff()));
    }
    const QString text = data(chartText("RGB_R RGB_G RGB_B", 4, rgbRow));
    EXPECT_FALSE(writeSyntheticTargetTiff(text, dir_.filePath(QStringLiteral("no/such/folder/x.tif")), 2, 2, 10, 0, 0, 0));
}
