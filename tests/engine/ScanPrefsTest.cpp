#include "engine/IlluminantSubsampling.h"
#include "engine/ScanPrefs.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Every switch 7 and the degree 9, so that any field the reader touches shows.
ScanPrefs sentinelPrefs()
{
    ScanPrefs p;
    std::memset(&p, 7, sizeof p);
    p.poly_quality = 9;
    std::strcpy(p.added_point_file, "before");
    return p;
}

void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string dataBlock(const std::string& lines)
{
    return "ScanPrefs\r\nBEGIN_DATA\r\n" + lines + "END_DATA\r\n";
}

} // namespace

TEST(ScanPrefsReader, DataLines)
{
    using Get = std::function<int(const ScanPrefs&)>;
    const Get xyz = [](const ScanPrefs& p) { return int(p.map_in_XYZ); };
    const Get degree = [](const ScanPrefs& p) { return int(p.poly_quality); };
    const Get basic = [](const ScanPrefs& p) { return int(p.iterate_on_gamma_basic); };
    const Get gamma = [](const ScanPrefs& p) { return int(p.iterate_on_gamma); };
    const Get lab = [](const ScanPrefs& p) { return int(p.map_in_LAB); };
    struct Case {
        const char* name;
        std::string text;
        Get field;
        int expected;
    };
    const Case cases[] = {
        {"basic key sets only itself", dataBlock("iterate_on_gamma_basic 0\r\n"), basic, 0},
        {"... and not the key it contains", dataBlock("iterate_on_gamma_basic 0\r\n"), gamma, 7},
        {"the shorter key alone", dataBlock("iterate_on_gamma 0\r\n"), gamma, 0},
        {"the shorter key leaves the longer", dataBlock("iterate_on_gamma 0\r\n"), basic, 7},
        {"degree rounds up from .6", dataBlock("poly_quality 2.6\r\n"), degree, 3},
        {"degree rounds down from .4", dataBlock("poly_quality 2.4\r\n"), degree, 2},
        {"degree that is not a number stays", dataBlock("poly_quality many\r\n"), degree, 9},
        {"degree of infinity stays", dataBlock("poly_quality 1e99\r\n"), degree, 9},
        {"switch 0.0", dataBlock("map_in_XYZ 0.0\r\n"), xyz, 0},
        {"switch 0.5", dataBlock("map_in_XYZ 0.5\r\n"), xyz, 1},
        {"switch that is not a number", dataBlock("map_in_XYZ abc\r\n"), xyz, 1},
        {"switch nan", dataBlock("map_in_XYZ nan\r\n"), xyz, 1},
        {"switch without a value", dataBlock("map_in_XYZ\r\n"), xyz, 1},
        {"key contained in a longer name", dataBlock("old_map_in_XYZ_setting\t0\r\n"), xyz, 0},
        {"comma and blanks as separator", dataBlock("map_in_XYZ , 0\r\n"), xyz, 0},
        {"leading blanks before the name", dataBlock("   map_in_XYZ 0\r\n"), xyz, 0},
        {"comment line", dataBlock("#map_in_XYZ 0\r\n"), xyz, 7},
        {"unknown name", dataBlock("map_in_XY 0\r\n"), xyz, 7},
        {"before BEGIN_DATA", "map_in_XYZ 0\r\nBEGIN_DATA\r\nEND_DATA\r\n", xyz, 7},
        {"after END_DATA", dataBlock("") + "map_in_XYZ 0\r\n", xyz, 7},
        {"on the BEGIN_DATA line", "BEGIN_DATA map_in_XYZ 0\r\nEND_DATA\r\n", xyz, 7},
        {"without END_DATA the block runs to the end", "BEGIN_DATA\r\nmap_in_XYZ 0", xyz, 0},
        {"LF endings", "BEGIN_DATA\nmap_in_XYZ 0\npoly_quality 3\nEND_DATA\nmap_in_LAB 0\n", xyz, 0},
        {"LF endings: second line", "BEGIN_DATA\nmap_in_XYZ 0\npoly_quality 3\nEND_DATA\n", degree, 3},
        {"LF endings: END_DATA closes", "BEGIN_DATA\nEND_DATA\nmap_in_LAB 0\n", lab, 7},
        {"CR endings", "BEGIN_DATA\rmap_in_XYZ 0\rpoly_quality 3\rEND_DATA\rmap_in_LAB 0\r", degree, 3},
        {"CR endings: END_DATA closes", "BEGIN_DATA\rEND_DATA\rmap_in_LAB 0\r", lab, 7},
        {"CR CR LF endings", "BEGIN_DATA\r\r\nmap_in_XYZ 0\r\r\npoly_quality 3\r\r\nEND_DATA\r\r\n", degree, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanPrefs prefs = sentinelPrefs();
        parseScanPrefs(c.text, prefs);
        EXPECT_EQ(c.field(prefs), c.expected);
    }
}

TEST(ScanPrefsReader, AddedPointFileIsBounded)
{
    ScanPrefs prefs = sentinelPrefs();
    parseScanPrefs(dataBlock("added_point_file extra points.txt\r\n"), prefs);
    EXPECT_STREQ(prefs.added_point_file, "extra");

    const std::string longName(400, 'n');
    parseScanPrefs(dataBlock("added_point_file " + longName + "\r\n"), prefs);
    EXPECT_EQ(std::string(prefs.added_point_file), longName.substr(0, 255));
}

TEST(ScanPrefsReader, FileOfTheSizeLimitIsIgnoredWhole)
{
    QTemporaryDir dir;
    const std::string block = dataBlock("poly_quality 3\r\n");
    struct Case {
        const char* name;
        size_t size;
        int expected;
    };
    const Case cases[] = {
        {"one byte below the limit is read", kScanPrefsMaxFileBytes - 1, 3},
        {"at the limit", kScanPrefsMaxFileBytes, 9},
        {"missing file", 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.filePath("ScanPrefs").toStdString();
        std::remove(path.c_str());
        if (c.size > 0) // padding before the block keeps the data lines the same
            writeFile(path, std::string(c.size - block.size(), ' ') + "\r\n" + block.substr(2));
        defaultScanPrefs = sentinelPrefs();
        ReadScanPrefs(path.c_str());
        EXPECT_EQ(defaultScanPrefs.poly_quality, c.expected);
    }
    defaultScanPrefs = ScanPrefs{};
}

TEST(ScanPrefsDefaults, FileRunAndQuickValues)
{
    defaultScanPrefs = sentinelPrefs();
    SetDefaultScanPrefs();
    EXPECT_EQ(defaultScanPrefs.whiteLightness, 98.0f);
    EXPECT_EQ(defaultScanPrefs.whiteLevels[2], 255.0f);
    EXPECT_EQ(defaultScanPrefs.poly_quality, 5);
    EXPECT_EQ(defaultScanPrefs.map_in_XYZ, 1);
    EXPECT_EQ(defaultScanPrefs.map_in_LAB, 0);
    EXPECT_STREQ(defaultScanPrefs.added_point_file, "");
    EXPECT_EQ(defaultScanPrefs.map_relative, 7) << "fields without a file default keep their values";
    EXPECT_EQ(defaultScanPrefs.neutralAxis, 7);
    defaultScanPrefs = ScanPrefs{};

    ScanPrefs run = sentinelPrefs();
    setRunScanPrefs(run);
    EXPECT_EQ(run.whiteLightness, 100.0f);
    EXPECT_EQ(run.neutralAxis, 1);
    EXPECT_EQ(run.map_relative, 0);

    ScanPrefs quick = sentinelPrefs(), linear = sentinelPrefs();
    setQuickScanPrefs(quick, false);
    setQuickScanPrefs(linear, true);
    EXPECT_EQ(quick.whiteLightness, 0.0f);
    EXPECT_EQ(quick.whiteLevels[0], 1.0f);
    EXPECT_EQ(quick.map_in_XYZ, 0);
    EXPECT_EQ(quick.poly_quality, 5);
    EXPECT_EQ(quick.merge_transform_with_alt, 1);
    EXPECT_EQ(linear.poly_quality, 1);
    EXPECT_EQ(linear.merge_transform_with_alt, 0);
}

TEST(ScanPrefsDefaults, RunsWithoutARecordFallBackOnTheDefaultRecord)
{
    QTemporaryDir dir;
    const std::string options = dir.filePath("ScanPrefs").toStdString();
    writeFile(options, dataBlock("poly_quality 3\r\nadded_point_file points.txt\r\n"));

    ScanPrefs given{};
    EXPECT_EQ(effectiveScanPrefs(&given, ScanPrefsRun::Camera, options.c_str()), &given);

    defaultScanPrefs = sentinelPrefs();
    defaultScanPrefsPrepared = false;
    ScanPrefs* scanner = effectiveScanPrefs(nullptr, ScanPrefsRun::Scanner, options.c_str());
    EXPECT_EQ(scanner, &defaultScanPrefs);
    EXPECT_EQ(scanner->poly_quality, 3);
    EXPECT_EQ(scanner->whiteLightness, 98.0f);
    EXPECT_EQ(std::string(scanner->added_point_file), dir.filePath("points.txt").toStdString());

    // The camera run rereads the file on every call: a changed file shows.
    writeFile(options, dataBlock("poly_quality 4\r\n"));
    EXPECT_EQ(effectiveScanPrefs(nullptr, ScanPrefsRun::Camera, options.c_str())->poly_quality, 4);
    EXPECT_FALSE(defaultScanPrefsPrepared);

    // The gray run prepares the record once; after it nobody rereads the file.
    ScanPrefs* gray = effectiveScanPrefs(nullptr, ScanPrefsRun::Gray, options.c_str());
    EXPECT_TRUE(defaultScanPrefsPrepared);
    EXPECT_EQ(gray->map_white_maintain_hue, 0);
    writeFile(options, dataBlock("poly_quality 2\r\n"));
    EXPECT_EQ(effectiveScanPrefs(nullptr, ScanPrefsRun::Camera, options.c_str())->poly_quality, 4);

    defaultScanPrefs = ScanPrefs{};
    defaultScanPrefsPrepared = false;
}

TEST(IlluminantSubsampling, KeepsEveryKthSampleUpToTheBlockSize)
{
    struct Case {
        uint32_t count;
        int32_t step;
        uint32_t kept;
        int32_t keptStep;
    };
    const Case cases[] = {
        {401, 1, 81, 5},  // 380..780 by 1 nm -> by 5 nm
        {121, 1, 25, 5},
        {120, 1, 120, 1}, // fits: unchanged
        {1000, 1, 100, 10},
        {2401, 2, 61, 80}, // 121 samples at k = 20 are one too many: k = 40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<float> samples(c.count);
        for (uint32_t i = 0; i < c.count; ++i)
            samples[i] = float(i);
        SpectralData out;
        subsampleIlluminantSpectrum(samples.data(), c.count, 380, c.step, out);
        const int32_t k = c.keptStep / c.step;
        EXPECT_EQ(out.start, 380);
        EXPECT_EQ(out.step, c.keptStep);
        EXPECT_EQ(out.end, 380 + c.keptStep * int32_t(c.kept - 1));
        EXPECT_EQ(out.values[c.kept - 1], double((c.kept - 1) * uint32_t(k)));
        EXPECT_EQ(out.values[1], double(k));
        if (c.kept < uint32_t(kSpectralValueCount)) {
            EXPECT_EQ(out.values[c.kept], 0.0);
        }
    }
}
