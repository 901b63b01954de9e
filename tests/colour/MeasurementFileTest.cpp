#include "colour/ColourConversions.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "colour/SpectralWeighting.h"

#include "ColourTestHelpers.h"
#include "MeasurementTestSets.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <algorithm>
#include <fstream>
#include <lcms2.h>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace {

std::string tempFile(const QTemporaryDir& dir, const char* name)
{
    return (dir.path() + "/" + name).toStdString();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// XYZ of a stored spectrum under D50 and the 2 degree observer, as the reader computes it.
void d50XYZ(const SpectralData& spectrum, float xyz[3])
{
    spectrumToXYZ(spectrum, xyz, builtInIlluminants(), illumD50, builtInObservers(), observer2Degree);
}

// Lines of a text with CR LF, LF or CR ends replaced by the given end.
std::string withLineEnds(const std::string& lfText, const std::string& end)
{
    std::string out;
    for (char c : lfText) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

struct Lcms2Table {
    using Handle = std::unique_ptr<void, decltype(&cmsIT8Free)>;
    Handle handle{nullptr, &cmsIT8Free};
    std::vector<std::string> columns;
    int rows = 0;
    std::string errors;

    bool load(const std::string& path);
    double number(int row, int column) const { return cmsIT8GetDataRowColDbl(handle.get(), row, column); }
    std::string text(int row, int column) const
    {
        const char* s = cmsIT8GetDataRowCol(handle.get(), row, column);
        return s ? s : "";
    }
};

std::string* g_lcmsErrors = nullptr;

void collectLcmsError(cmsContext, cmsUInt32Number, const char* text)
{
    if (g_lcmsErrors)
        *g_lcmsErrors += std::string(text) + "\n";
}

bool Lcms2Table::load(const std::string& path)
{
    g_lcmsErrors = &errors;
    cmsSetLogErrorHandler(collectLcmsError);
    handle.reset(cmsIT8LoadFromFile(nullptr, path.c_str()));
    cmsSetLogErrorHandler(nullptr);
    g_lcmsErrors = nullptr;
    if (!handle || cmsIT8TableCount(handle.get()) != 1)
        return false;
    char** names = nullptr;
    const int n = cmsIT8EnumDataFormat(handle.get(), &names);
    for (int i = 0; i < n; ++i)
        columns.emplace_back(names[i]);
    rows = static_cast<int>(cmsIT8GetPropertyDbl(handle.get(), "NUMBER_OF_SETS"));
    return true;
}

// lcms2 insists on a sheet type of at most two words on the first line and on
// NUMBER_OF_FIELDS / NUMBER_OF_SETS ahead of the table. Our files carry
// neither, so lcms2 gets a copy with exactly those two changes; everything
// else (keywords, data rows, line ends) it reads as written.
std::string lcms2Copy(const std::string& ours)
{
    std::string text = readText(ours);
    text.replace(0, text.find('\r'), "CGATS.17");
    const size_t format = text.find("BEGIN_DATA_FORMAT");
    const size_t names = text.find('\n', format) + 1;
    const std::string formatLine = text.substr(names, text.find('\r', names) - names);
    int fields = 0;
    std::istringstream in(formatLine);
    for (std::string t; in >> t;)
        ++fields;
    int rows = 0;
    for (size_t p = text.find("BEGIN_DATA\r\n"); (p = text.find("\r\n", p + 2)) != std::string::npos;)
        if (text.compare(p + 2, 8, "END_DATA") == 0)
            break;
        else
            ++rows;
    text.insert(format, "NUMBER_OF_FIELDS " + std::to_string(fields) + "\r\nNUMBER_OF_SETS " + std::to_string(rows) +
                            "\r\n");
    const std::string copy = ours + ".lcms2";
    writeText(copy, text);
    return copy;
}

// What our set holds for a column lcms2 read, by the column's name; NAN when
// the set does not keep that column as a number. `tolerance` is widened where
// the reader derives the value: a table with both Lab and XYZ keeps the XYZ
// computed from its Lab, which such files round to two decimals.
double ourNumber(const MeasurementSet& set, int i, const std::string& column, double& tolerance)
{
    tolerance = 1e-4;
    const MeasurementSample& s = set.samples[i];
    static const std::map<std::string, std::pair<int, int>> kFields = {
        {"RGB_R", {0, 0}},  {"RGB_G", {0, 1}},  {"RGB_B", {0, 2}},  {"CMYK_C", {0, 0}}, {"CMYK_M", {0, 1}},
        {"CMYK_Y", {0, 2}}, {"CMYK_K", {0, 3}}, {"CMY_C", {0, 0}},  {"CMY_M", {0, 1}},  {"CMY_Y", {0, 2}},
        {"XYZ_X", {1, 0}},  {"XYZ_Y", {1, 1}},  {"XYZ_Z", {1, 2}},  {"LAB_L", {2, 0}},  {"LAB_A", {2, 1}},
        {"LAB_B", {2, 2}}};
    const auto f = kFields.find(column);
    if (f != kFields.end()) {
        const int group = f->second.first, c = f->second.second;
        if (group == 0)
            return s.device[c];
        if (set.hasSpectra)
            return NAN;
        if (group == 1 && set.deviceSpace == sigLab)
            tolerance = 0.05;
        return group == 1 ? s.XYZ[c] : s.Lab[c];
    }
    if (column.compare(0, 2, "R_") == 0 && set.hasSpectra) {
        const int nm = std::stoi(column.substr(2));
        return s.spectrum.values[(nm - s.spectrum.start) / s.spectrum.step];
    }
    for (int c = 0; c < set.deviceChannels && c < kDeviceValueCount; ++c)
        if (column == set.channelNames[c])
            return s.device[c];
    return NAN;
}

bool sameNumber(const std::string& a, const std::string& b)
{
    char* endA = nullptr;
    char* endB = nullptr;
    const double x = std::strtod(a.c_str(), &endA);
    const double y = std::strtod(b.c_str(), &endB);
    return !a.empty() && !b.empty() && *endA == '\0' && *endB == '\0' && x == y;
}

// Compares every sample lcms2 reads with ours: count, numbers and texts.
testing::AssertionResult agreesWithLcms2(const MeasurementSet& set, const Lcms2Table& table)
{
    if (set.sampleCount != table.rows)
        return testing::AssertionFailure() << "samples " << set.sampleCount << ", lcms2 " << table.rows;
    int compared = 0;
    for (int i = 0; i < table.rows; ++i) {
        for (int c = 0; c < int(table.columns.size()); ++c) {
            const std::string& column = table.columns[c];
            const bool idBeforeLoc = column == "SAMPLE_ID" && c + 1 < int(table.columns.size()) &&
                                     table.columns[c + 1] == "SAMPLE_LOC";
            std::string expectedText;
            if (column == "SAMPLE_LOC" || (column == "SAMPLE_ID" && !idBeforeLoc))
                expectedText = set.samples[i].name;
            else if (column == "CONTROL")
                expectedText = set.samples[i].control;
            if (!expectedText.empty() || column == "SAMPLE_LOC") {
                const std::string theirs = table.text(i, c).substr(0, kSampleNameSize - 1);
                const bool same = theirs == expectedText || (column == "SAMPLE_ID" && sameNumber(theirs, expectedText));
                if (!same)
                    return testing::AssertionFailure() << "row " << i << " " << column << ": ours '" << expectedText
                                                       << "', lcms2 '" << theirs << "'";
                ++compared;
                continue;
            }
            double tolerance = 0;
            const double ours = ourNumber(set, i, column, tolerance);
            if (std::isnan(ours))
                continue;
            const double theirs = table.number(i, c);
            if (!(std::fabs(ours - theirs) <= tolerance + 1e-6 * std::fabs(theirs)))
                return testing::AssertionFailure() << "row " << i << " " << column << ": ours " << ours << ", lcms2 "
                                                   << theirs;
            ++compared;
        }
    }
    if (compared == 0)
        return testing::AssertionFailure() << "no column compared";
    return testing::AssertionSuccess();
}

// Four samples with everything a writer may select: names (one empty),
// controls (one empty), RGB, XYZ, Lab and spectra of 36 bands in percent.
void fillRichSet(TestSet& set)
{
    ASSERT_EQ(allocSamples(set.get(), 4), resultSuccess);
    set->deviceSpace = sigRGB;
    set->measurementSpace = sigXYZ;
    set->deviceChannels = 3;
    set->measurementChannels = 3;
    set->hasSpectra = true;
    const char* names[4] = {"A1", "", "B12", "C3"};
    const char* controls[4] = {"LC", "", "GB", "PR"};
    for (int i = 0; i < 4; ++i) {
        MeasurementSample& s = set[i];
        std::snprintf(s.name, kSampleNameSize, "%s", names[i]);
        std::snprintf(s.control, kSampleControlSize, "%s", controls[i]);
        s.sampleId = i;
        for (int c = 0; c < 3; ++c)
            s.device[c] = 12.5f * (i + 1) + 40.25f * c;
        const float lab[3] = {90.0f - 20.0f * i, 10.0f - 7.5f * i, -20.0f + 11.25f * i};
        std::memcpy(s.Lab, lab, sizeof lab);
        labToXYZ(s.Lab, s.XYZ);
        s.spectrum.start = 380;
        s.spectrum.end = 730;
        s.spectrum.step = 10;
        for (int b = 0; b < 36; ++b)
            s.spectrum.values[b] = 5.0 + 2.5 * i + 0.125 * b;
    }
}

struct RoundTrip {
    uint16_t flags;
    const char* text;
    uint32_t deviceSpace;
    uint32_t measurementSpace;
};

const RoundTrip kRoundTrips[] = {
    {0x0080, nullptr, sigRGB, sigNone},
    {0x1006, nullptr, sigLab, sigNone},
    {0x1042, nullptr, sigLab, sigNone},
    {0x1089, "DESCRIPTOR\t\"UniqueCameraModel='Cam One'\"", sigRGB, sigXYZ},
    {0x10C1, "DESCRIPTOR\t\"UniqueCameraModel='Cam One'\"", sigRGB, sigLab},
};

// Writes and reads back every flag set in use in the current locale; returns
// the files written, for the independent reader.
std::vector<std::string> checkRoundTrips(const QTemporaryDir& dir)
{
    std::vector<std::string> files;
    TestSet written;
    fillRichSet(written);
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const std::string path = tempFile(dir, ("roundtrip-" + std::to_string(c.flags) + ".txt").c_str());
        files.push_back(path);
        EXPECT_EQ(writeMeasurementFile(written.get(), path.c_str(), c.flags, 0, c.text), resultSuccess);
        TestSet read;
        EXPECT_EQ(readMeasurementFile(path.c_str(), read.get()), resultSuccess);
        if (read->sampleCount != 4) {
            ADD_FAILURE() << "read " << read->sampleCount << " samples";
            continue;
        }
        EXPECT_EQ(read->deviceSpace, c.deviceSpace);
        EXPECT_EQ(read->measurementSpace, c.measurementSpace);
        EXPECT_EQ(read->hasSpectra, (c.flags & kWriteSpectrum) != 0);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const MeasurementSample& w = written[i];
            const MeasurementSample& r = read[i];
            EXPECT_EQ(r.sampleId, i);
            std::string name;
            if (c.flags & kWriteSampleId)
                name = "000" + std::to_string(i);
            else if (c.flags & kWriteSampleLoc)
                name = w.name[0] ? w.name : std::to_string(i + 1);
            EXPECT_EQ(std::string(r.name), name);
            if (c.flags & kWriteControl) {
                EXPECT_EQ(std::string(r.control), w.control[0] ? w.control : "N");
            }
            if (c.flags & kWriteRGB) {
                EXPECT_TRUE(triplesNear(r.device, w.device, 0.005));
                EXPECT_EQ(read->deviceChannels, 3);
            }
            if (c.flags & kWriteXYZ) {
                EXPECT_TRUE(triplesNear(r.XYZ, w.XYZ, 0.0005));
            }
            if (c.flags & kWriteLab) {
                EXPECT_TRUE(triplesNear(r.Lab, w.Lab, 0.0005));
            }
            if (c.flags == 0x1042) {
                float xyz[3];
                labToXYZ(r.Lab, xyz);
                EXPECT_TRUE(triplesNear(r.XYZ, xyz, 1e-4)) << "XYZ completed from Lab";
            }
            if (c.flags & kWriteSpectrum) {
                EXPECT_EQ(r.spectrum.start, 380);
                EXPECT_EQ(r.spectrum.end, 730);
                EXPECT_EQ(r.spectrum.step, 10);
                for (int b = 0; b < 36; ++b)
                    EXPECT_NEAR(r.spectrum.values[b], w.spectrum.values[b], 5e-5) << "band " << b;
                float xyz[3], lab[3];
                d50XYZ(r.spectrum, xyz);
                EXPECT_TRUE(triplesNear(r.XYZ, xyz, 1e-4)) << "XYZ of the spectrum";
                xyzToLab(r.XYZ, lab);
                EXPECT_TRUE(triplesNear(r.Lab, lab, 1e-4)) << "Lab completed from the spectrum's XYZ";
            }
        }

    }
    return files;
}

// lcms2 reads the files in the C locale: its number parser follows the locale.
void checkWithLcms2(const std::vector<std::string>& files)
{
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        TestSet read;
        ASSERT_EQ(readMeasurementFile(path.c_str(), read.get()), resultSuccess);
        Lcms2Table table;
        ASSERT_TRUE(table.load(lcms2Copy(path))) << table.errors;
        EXPECT_TRUE(agreesWithLcms2(read.set, table));
    }
}

} // namespace

TEST(MeasurementFile, RoundTripsTheFlagSetsInUse)
{
    QTemporaryDir dir;
    checkWithLcms2(checkRoundTrips(dir));
}

TEST(MeasurementFile, RoundTripsUnderACommaDecimalLocale)
{
    QTemporaryDir dir;
    std::vector<std::string> files;
    {
        OMBREL_COMMA_LOCALE(locale);
        files = checkRoundTrips(dir);
    }
    checkWithLcms2(files);
}

namespace {

std::vector<std::string> foreignCgatsFiles()
{
    std::vector<std::string> files;
    const std::vector<std::string> endings = {".cie", ".ti1", ".ti2", ".ti3", ".sp", ".cal", ".gam"};
    for (const char* folder : {"/usr/share/color/argyll/ref", "/usr/share/color/icc"}) {
        DIR* d = opendir(folder);
        if (!d)
            continue;
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            for (const std::string& ending : endings)
                if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                    files.push_back(std::string(folder) + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Reference and measurement files from Debian's colour packages: every one
// reads, and every single-table file that lcms2's CGATS parser accepts gives
// the same samples and values in both readers.
TEST(MeasurementFileReader, ReadsForeignFilesAsLcms2Does)
{
    const std::vector<std::string> files = foreignCgatsFiles();
    if (files.size() < 10) {
        if (testsupport::checkersRequired())
            FAIL() << "CGATS files of Debian's argyll and icc-profiles-free are missing";
        GTEST_SKIP() << "CGATS files of Debian's argyll and icc-profiles-free are missing";
    }
    int compared = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        TestSet set;
        ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
        Lcms2Table table;
        if (!table.load(path))
            continue; // several tables, or a file lcms2 itself refuses
        EXPECT_TRUE(agreesWithLcms2(set.set, table));
        ++compared;
    }
    EXPECT_GE(compared, 40);
}

namespace {

struct ReaderCase {
    const char* name;
    const char* text; // LF line ends; each case runs with CR LF, LF and CR
    std::function<void(const MeasurementSet&)> check;
};

std::string channelName(const MeasurementSet& s, int c)
{
    return s.channelNames[c];
}

const std::vector<ReaderCase>& readerCases()
{
    static const std::vector<ReaderCase> cases = {
        {"Lab table with comment and blank lines in the data, one-based numbers",
         "CGATS.17\nKEYWORD \"CONTROL\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC CONTROL LAB_L LAB_A LAB_B\n"
         "END_DATA_FORMAT\nBEGIN_DATA\n1 A1 LC 95.5 0.5 -1.5\n# not a sample\n   # nor this\n2 A2 N 50 10 -20\n\n\n"
         "3 \"A 3\" \"GB\" 20 0 0\nEND_DATA\n",
         [](const MeasurementSet& s) {
             ASSERT_EQ(s.sampleCount, 3);
             EXPECT_EQ(s.deviceSpace, sigLab);
             EXPECT_EQ(s.measurementSpace, sigNone);
             const char* names[3] = {"A1", "A2", "A 3"};
             const char* controls[3] = {"LC", "N", "GB"};
             for (int i = 0; i < 3; ++i) {
                 EXPECT_EQ(s.samples[i].sampleId, i);
                 EXPECT_STREQ(s.samples[i].name, names[i]);
                 EXPECT_STREQ(s.samples[i].control, controls[i]);
                 float xyz[3];
                 labToXYZ(s.samples[i].Lab, xyz);
                 EXPECT_TRUE(triplesNear(s.samples[i].XYZ, xyz, 1e-4));
             }
             const float lab[3] = {50, 10, -20};
             EXPECT_TRUE(triplesNear(s.samples[1].Lab, lab, 1e-6));
         }},
        {"zero-based numbers stay",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
         "0 A1 1 2 3\n1 A2 4 5 6\n2 A3 7 8 9\nEND_DATA\n",
         [](const MeasurementSet& s) {
             ASSERT_EQ(s.sampleCount, 3);
             for (int i = 0; i < 3; ++i)
                 EXPECT_EQ(s.samples[i].sampleId, i);
             EXPECT_EQ(s.deviceSpace, sigRGB);
             EXPECT_EQ(s.deviceChannels, 3);
             EXPECT_FLOAT_EQ(s.samples[2].device[2], 9.0f);
         }},
        {"field list on a SAMPLE_ID line",
         "X\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nBEGIN_DATA\n1 10 20 30 40 50 60\nEND_DATA\n",
         [](const MeasurementSet& s) {
             ASSERT_EQ(s.sampleCount, 1);
             EXPECT_EQ(s.deviceSpace, sigRGB);
             EXPECT_EQ(s.measurementSpace, sigXYZ);
             EXPECT_STREQ(s.samples[0].name, "1");
             const float xyz[3] = {40, 50, 60};
             EXPECT_TRUE(triplesNear(s.samples[0].XYZ, xyz, 0));
         }},
        {"four clear colours",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID 4CLR_1 4CLR_2 4CLR_3 4CLR_4\nEND_DATA_FORMAT\nBEGIN_DATA\nA 1 2 3 4\nEND_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sig4CLR);
             EXPECT_EQ(s.deviceChannels, 4);
             EXPECT_EQ(channelName(s, 0), "CLR1");
             EXPECT_EQ(channelName(s, 3), "CLR4");
             EXPECT_FLOAT_EQ(s.samples[0].device[3], 4.0f);
         }},
        {"clear colours keep the measured Lab as the measurement",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID 4CLR_1 4CLR_2 4CLR_3 4CLR_4 LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
         "BEGIN_DATA\nA 1 2 3 4 50 1 2\nEND_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sig4CLR);
             EXPECT_EQ(s.measurementSpace, sigLab);
             float lab[3] = {};
             EXPECT_EQ(getSampleLab(&s, 0, lab), resultSuccess);
             EXPECT_FLOAT_EQ(lab[0], 50.0f);
         }},
        {"MCH4 to MCH8 are channels 4 to 8",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID MCH4 MCH5 MCH6 MCH7 MCH8\nEND_DATA_FORMAT\nBEGIN_DATA\nA 4 5 6 7 8\nEND_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sig8CLR);
             for (int c = 3; c <= 7; ++c)
                 EXPECT_FLOAT_EQ(s.samples[0].device[c], float(c + 1));
         }},
        {"single letters C M Y K",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID C M Y K\nEND_DATA_FORMAT\nBEGIN_DATA\nA 10 20 30 40\nEND_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sigCMYK);
             EXPECT_EQ(s.deviceChannels, 0);
             for (int c = 0; c < 4; ++c)
                 EXPECT_FLOAT_EQ(s.samples[0].device[c], 10.0f * (c + 1));
             EXPECT_EQ(channelName(s, 3), "CMYK_K");
         }},
        {"unknown columns become channels, CONTROL columns only names",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B DENSITY CONTROL_2\nEND_DATA_FORMAT\nBEGIN_DATA\n"
         "A 1 2 3 1.5 7\nEND_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sigRGB);
             EXPECT_EQ(s.deviceChannels, 4);
             EXPECT_EQ(channelName(s, 3), "DENSITY");
             EXPECT_FLOAT_EQ(s.samples[0].device[3], 1.5f);
             EXPECT_EQ(channelName(s, 4), "CONTROL_2");
             EXPECT_FLOAT_EQ(s.samples[0].device[4], -1.0f);
         }},
        {"XYZ whose brightest Y is above 100 is relative to that sample",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\nA 50 60 40\nB 110 120 90\n"
         "END_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.deviceSpace, sigXYZ);
             const float white[3] = {100, 0, 0};
             EXPECT_TRUE(triplesNear(s.samples[1].Lab, white, 1e-3));
         }},
        {"XYZ whose brightest Y is 95 is relative to D50",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\nA 91.6 95 78.4\nEND_DATA\n",
         [](const MeasurementSet& s) {
             float lab[3];
             xyzToLab(s.samples[0].XYZ, lab);
             EXPECT_TRUE(triplesNear(s.samples[0].Lab, lab, 0));
             EXPECT_LT(s.samples[0].Lab[0], 99.0f);
         }},
        {"xyY columns give XYZ",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID xyY_x xyY_y xyY_Y\nEND_DATA_FORMAT\nBEGIN_DATA\nA 0.25 0.5 40\nB 0.3 0 10\n"
         "END_DATA\n",
         [](const MeasurementSet& s) {
             const float xyz[3] = {20, 40, 20};
             EXPECT_TRUE(triplesNear(s.samples[0].XYZ, xyz, 1e-4));
             EXPECT_TRUE(std::isfinite(s.samples[1].XYZ[0]));
         }},
        {"spectra of fractions at 20 nm are stored in percent at 10 nm",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID R_400 R_420 R_440 R_460\nEND_DATA_FORMAT\nBEGIN_DATA\nA 0.1 0.2 0.4 0.5\n"
         "END_DATA\n",
         [](const MeasurementSet& s) {
             ASSERT_TRUE(s.hasSpectra);
             const SpectralData& sp = s.samples[0].spectrum;
             EXPECT_EQ(sp.start, 400);
             EXPECT_EQ(sp.end, 460);
             EXPECT_EQ(sp.step, 10);
             EXPECT_NEAR(sp.values[0], 10.0, 1e-4);
             EXPECT_NEAR(sp.values[2], 20.0, 1e-4);
             EXPECT_NEAR(sp.values[6], 50.0, 1e-4);
             EXPECT_EQ(s.deviceSpace, sigLab);
             float xyz[3];
             d50XYZ(sp, xyz);
             EXPECT_TRUE(triplesNear(s.samples[0].XYZ, xyz, 1e-4)) << "XYZ of the refined percent spectrum";
             EXPECT_GT(xyz[1], 5.0f);
         }},
        {"one spectral value above 2 keeps the file in percent",
         "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID nm400 nm410 nm420\nEND_DATA_FORMAT\nBEGIN_DATA\nA 0.1 0.2 0.3\nB 1 2.5 1\n"
         "END_DATA\n",
         [](const MeasurementSet& s) {
             EXPECT_EQ(s.samples[0].spectrum.step, 10);
             EXPECT_NEAR(s.samples[0].spectrum.values[1], 0.2, 1e-6);
             EXPECT_NEAR(s.samples[1].spectrum.values[1], 2.5, 1e-6);
         }},
    };
    return cases;
}

} // namespace

TEST(MeasurementFileReader, ReadsTheColumnsAndLayoutsOfTheFormat)
{
    QTemporaryDir dir;
    const std::pair<const char*, const char*> ends[] = {{"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const ReaderCase& c : readerCases()) {
        for (const auto& end : ends) {
            SCOPED_TRACE(testing::Message() << c.name << ", line ends " << end.first);
            const std::string path = tempFile(dir, "case.txt");
            writeText(path, withLineEnds(c.text, end.second));
            TestSet set;
            ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
            c.check(set.set);
        }
    }
}

TEST(MeasurementFileReader, ComplementedFilesByTheirEnding)
{
    QTemporaryDir dir;
    const std::string plain = "X\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                              "A1 50 1 2\nA2 60 3 4\nEND_DATA\n";
    std::string complemented = plain;
    for (char& c : complemented)
        c = char(~c);
    const struct {
        const char* name;
        const std::string& content;
    } cases[] = {{"ref.ciex", complemented}, {"x.CIEX", complemented}, {"ref.cie", plain}, {"ciex", plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempFile(dir, c.name);
        writeText(path, c.content);
        TestSet set;
        ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
        ASSERT_EQ(set->sampleCount, 2);
        EXPECT_STREQ(set[1].name, "A2");
        EXPECT_FLOAT_EQ(set[1].Lab[2], 4.0f);
    }
}

// Input beyond every fixed size of the records: the reader cuts what does not
// fit and never writes past a field (the sanitizer build watches this).
TEST(MeasurementFileReader, CutsWhatExceedsTheRecords)
{
    QTemporaryDir dir;
    std::string text = "X\n";
    for (int k = 0; k < 150; ++k)
        text += "KEYWORD \"EXTRA_" + std::to_string(k) + std::string(80, 'k') + "\"\n";
    text += "BEGIN_DATA_FORMAT\nSAMPLE_ID CONTROL_FIELD_" + std::string(90, 'c');
    for (int c = 0; c < 30; ++c)
        text += " COLUMN_" + std::to_string(c) + std::string(70, 'x');
    for (int nm = 300; nm < 300 + 130 * 5; nm += 5)
        text += " R_" + std::to_string(nm);
    text += " R_9";
    text += "\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    std::string row = std::string(200, 'N') + " " + std::string(150, 'C');
    for (int c = 0; c < 30 + 131; ++c)
        row += " " + std::to_string(c % 7) + ".5";
    text += row + "\n" + row + "\nEND_DATA\n";
    const std::string path = tempFile(dir, "huge.txt");
    writeText(path, text);
    TestSet set;
    ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
    ASSERT_EQ(set->sampleCount, 2);
    EXPECT_EQ(std::strlen(set[0].name), size_t(kSampleNameSize - 1));
    EXPECT_LE(set->deviceChannels, kDeviceValueCount);
    EXPECT_EQ(set->extraKeywordCount, 150);
    ASSERT_TRUE(set->hasSpectra);
    const SpectralData& s = set[0].spectrum;
    EXPECT_LE((s.end - s.start) / s.step + 1, kSpectralValueCount);
    for (int c = 0; c < kChannelNameCount; ++c)
        EXPECT_LT(std::strlen(set->channelNames[c]), size_t(kChannelNameSize));
}

// Files that once made the reader convert numbers out of range (NaN and
// infinity into integers, 1e30 into a sample number, an overflowing spectral
// range): each reads soundly, every stored value a number, and the gamut
// table the engine builds from a device set stays defined.
TEST(MeasurementFileReader, ReadsInputsThatOnceBrokeItSoundly)
{
    const char* const files[] = {"measurement-nan-device-value.txt", "measurement-inf-reflectance-20nm.txt",
                                 "measurement-huge-sample-id.txt",   "measurement-spectral-range-overflow.txt",
                                 "measurement-slow-20nm-refinement.txt", "engine-pair-nan-rgb.pix",
                                 "engine-pair-nan-rgb.cie"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const std::string path = testsupport::sharedDataPath(QStringLiteral("found-inputs/") + name).toStdString();
        TestSet set;
        ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
        ASSERT_GT(set->sampleCount, 0);
        for (int i = 0; i < set->sampleCount; ++i) {
            const MeasurementSample& sample = set[i];
            for (float v : sample.device)
                ASSERT_TRUE(std::isfinite(v)) << "sample " << i;
            for (int c = 0; c < 3; ++c)
                ASSERT_TRUE(std::isfinite(sample.XYZ[c]) && std::isfinite(sample.Lab[c])) << "sample " << i;
            if (set->hasSpectra && sample.spectrum.start >= 0) {
                for (int k = 0; k <= (sample.spectrum.end - sample.spectrum.start) / sample.spectrum.step; ++k)
                    ASSERT_TRUE(std::isfinite(sample.spectrum.values[k])) << "sample " << i << " band " << k;
            }
        }
        const ResultCode gamut = buildGamutTable(set.get());
        EXPECT_TRUE(gamut == resultSuccess || gamut == errWrongColorSpace) << resultCodeName(gamut);
    }
}

// Tokens that are no finite float count as no number: the field before
// lends its value, as for any other text.
TEST(MeasurementFileReader, NumbersThatAreNoFloatsAreNoNumbers)
{
    QTemporaryDir dir;
    const std::string path = tempFile(dir, "odd-numbers.txt");
    writeText(path, "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                    "1 A1 nan 20 inf\n"
                    "2 A2 1e300 -INF 30\n"
                    "1e30 A3 1 2 3\n"
                    "END_DATA\n");
    TestSet set;
    ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
    ASSERT_EQ(set->sampleCount, 3);
    EXPECT_EQ(std::vector<float>(set[0].device, set[0].device + 3), (std::vector<float>{1, 20, 20}));
    EXPECT_EQ(std::vector<float>(set[1].device, set[1].device + 3), (std::vector<float>{2, 2, 30}));
    // A sample number beyond the integers is none: the sample takes its line's place.
    EXPECT_EQ(set[2].sampleId, 2);
    EXPECT_STREQ(set[2].name, "A3");

    // Nor is the lowest integer, which numbers counted from 1 cannot lower.
    writeText(path, "BEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_LOC LAB_L\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                    "-2147483648 A1 50\n2 A2 60\nEND_DATA\n");
    TestSet lowest;
    ASSERT_EQ(readMeasurementFile(path.c_str(), lowest.get()), resultSuccess);
    ASSERT_EQ(lowest->sampleCount, 2);
    EXPECT_EQ(lowest[0].sampleId, 0);
    EXPECT_EQ(lowest[1].sampleId, 2);

    // Wavelengths whose range would overflow name no spectrum.
    writeText(path, "BEGIN_DATA_FORMAT\nSAMPLE_ID R_-2000000000 R_2000000000\nEND_DATA_FORMAT\n"
                    "BEGIN_DATA\n1 0.5 0.5\nEND_DATA\n");
    TestSet wide;
    ASSERT_EQ(readMeasurementFile(path.c_str(), wide.get()), resultSuccess);
    EXPECT_FALSE(wide->hasSpectra);
}

// The brightest sample of an XYZ file is its white only with all three
// components: a zero X or Z of it once gave Lab values that were no numbers.
TEST(MeasurementFileReader, AWhiteWithoutXOrZIsNoWhite)
{
    QTemporaryDir dir;
    const std::string path = tempFile(dir, "xyz.txt");
    writeText(path, "BEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\n"
                    "1 0 120 0\n2 40 50 30\nEND_DATA\n");
    TestSet set;
    ASSERT_EQ(readMeasurementFile(path.c_str(), set.get()), resultSuccess);
    ASSERT_EQ(set->sampleCount, 2);
    for (int i = 0; i < 2; ++i) {
        float d50Lab[3];
        xyzToLab(set[i].XYZ, d50Lab);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(set[i].Lab[c], d50Lab[c]) << "sample " << i << " component " << c;
    }
}

// Sets of eight channels carry their further channels in MCH columns
// numbered from the fourth channel; they read back whole.
TEST(MeasurementFileReader, ReadsTheWritersChannelNumbering)
{
    QTemporaryDir dir;
    TestSet written;
    ASSERT_EQ(allocSamples(written.get(), 2), resultSuccess);
    written->deviceSpace = sigRGB;
    written->deviceChannels = 8;
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 8; ++c)
            written[i].device[c] = 10.0f * c + i;
    const std::string path = tempFile(dir, "eight.txt");
    ASSERT_EQ(writeMeasurementFile(written.get(), path.c_str(), kWriteRGB | kWriteExtraChannels, 0, nullptr),
              resultSuccess);
    TestSet read;
    ASSERT_EQ(readMeasurementFile(path.c_str(), read.get()), resultSuccess);
    EXPECT_EQ(read->deviceSpace, sigRGB);
    EXPECT_EQ(read->deviceChannels, 8);
    for (int i = 0; i < 2; ++i)
        for (int c = 0; c < 8; ++c)
            EXPECT_FLOAT_EQ(read[i].device[c], written[i].device[c]) << "sample " << i << " channel " << c;
}

TEST(MeasurementFileWriter, WritesTheDocumentedLayout)
{
    QTemporaryDir dir;
    TestSet set;
    ASSERT_EQ(allocSamples(set.get(), 3), resultSuccess);
    set->deviceSpace = sigLab;
    const float labs[3][3] = {{50, 10, -20}, {60, 0, 0}, {70, -1.25f, 3.5f}};
    for (int i = 0; i < 3; ++i) {
        set[i].sampleId = i;
        std::memcpy(set[i].Lab, labs[i], sizeof labs[i]);
    }
    std::strcpy(set[1].control, "LC");
    const std::string path = tempFile(dir, "lab.txt");
    ASSERT_EQ(writeMeasurementFile(set.get(), path.c_str(), 0x1042, 3, nullptr), resultSuccess);
    EXPECT_EQ(readText(path), "Tessaro Reference File\r\n\r\nKEYWORD\tCONTROL\r\nKEYWORD\tSAMPLE_LOC\r\n"
                              "PATCHES 3\r\n\r\n\r\nBEGIN_COMMENT\r\n3\r\nEND_COMMENT\r\n"
                              "\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\tCONTROL\tLAB_L\tLAB_A\tLAB_B\t\r\nEND_DATA_FORMAT\r\n\r\n"
                              "BEGIN_DATA\r\n"
                              "0000\tN\t50.000\t10.000\t-20.000\t\r\n"
                              "0001\tLC\t60.000\t 0.000\t 0.000\t\r\n"
                              "0002\tN\t70.000\t-1.250\t 3.500\t\r\n"
                              "END_DATA\r\n");
    char comment[16];
    ASSERT_EQ(readCommentLine(path.c_str(), comment, sizeof comment), resultSuccess);
    EXPECT_STREQ(comment, "3\r\n");
}

namespace {

// Text between BEGIN_DATA_FORMAT and END_DATA_FORMAT, and the data rows.
std::string formatLine(const std::string& text)
{
    const size_t b = text.find("BEGIN_DATA_FORMAT\r\n") + 19;
    return text.substr(b, text.find("\r\nEND_DATA_FORMAT") - b);
}

std::vector<std::string> dataRows(const std::string& text)
{
    std::vector<std::string> rows;
    size_t p = text.find("BEGIN_DATA\r\n") + 12;
    for (size_t e; (e = text.find("\r\n", p)) != std::string::npos && text.compare(p, 8, "END_DATA") != 0; p = e + 2)
        rows.push_back(text.substr(p, e - p));
    return rows;
}

} // namespace

TEST(MeasurementFileWriter, SelectsColumnsAndRowsByFlags)
{
    QTemporaryDir dir;
    TestSet six;
    ASSERT_EQ(allocSamples(six.get(), 3), resultSuccess);
    six->deviceSpace = sigRGB;
    six->deviceChannels = 6;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 6; ++c)
            six[i].device[c] = float(c + 1);
    std::strcpy(six[0].name, "A1");
    std::strcpy(six[1].control, "I");
    const struct {
        const char* name;
        uint16_t flags;
        std::string format;
        std::vector<std::string> rows;
    } cases[] = {
        {"names default to the index", kWriteSampleLoc, "SAMPLE_LOC\t", {"A1\t", "2\t", "3\t"}},
        {"ignored samples left out", kWriteSampleLoc | kWriteControl | kWriteSkipIgnored, "SAMPLE_LOC\tCONTROL\t",
         {"A1\tN\t", "3\tN\t"}},
        {"further channels after RGB",
         kWriteRGB | kWriteExtraChannels,
         "RGB_R\tRGB_G\tRGB_B\tMCH0\tMCH1\tMCH2\t",
         {" 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t", " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t",
          " 1.00\t 2.00\t 3.00\t 4.00\t 5.00\t 6.00\t"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = tempFile(dir, "flags.txt");
        ASSERT_EQ(writeMeasurementFile(six.get(), path.c_str(), c.flags, 0, nullptr), resultSuccess);
        const std::string text = readText(path);
        EXPECT_NE(text.find("PATCHES 3\r\n"), std::string::npos);
        EXPECT_EQ(formatLine(text), c.format);
        EXPECT_EQ(dataRows(text), c.rows);
    }
}

TEST(MeasurementFileWriter, RefusesWithoutTouchingTheOldFile)
{
    QTemporaryDir dir;
    const std::string path = tempFile(dir, "keep.txt");
    writeText(path, "old content");

    TestSet empty;
    EXPECT_EQ(writeMeasurementFile(empty.get(), path.c_str(), kWriteLab, 0, nullptr), errEmptySet);
    const std::string absent = tempFile(dir, "absent.txt");
    EXPECT_EQ(writeMeasurementFile(empty.get(), absent.c_str(), kWriteLab, 0, nullptr), errEmptySet);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(absent)));

    TestSet wide;
    ASSERT_EQ(allocSamples(wide.get(), 1), resultSuccess);
    wide[0].spectrum = {380, 380 + 120 * 5, 5, {}};
    EXPECT_EQ(writeMeasurementFile(wide.get(), path.c_str(), kWriteSpectrum, 0, nullptr), errUnsupported);
    wide[0].spectrum.end = 380 + 118 * 5; // 119 bands
    EXPECT_EQ(writeMeasurementFile(wide.get(), tempFile(dir, "fits.txt").c_str(), kWriteSpectrum, 0, nullptr),
              resultSuccess);
    EXPECT_EQ(writeMeasurementFile(wide.get(), (path + "/not-a-folder/x.txt").c_str(), kWriteLab, 0, nullptr),
              errFile);
    EXPECT_EQ(readText(path), "old content");
}

TEST(MeasurementTextHelpers, KeyAndCommentReadersStayInsideTheirBuffers)
{
    QTemporaryDir dir;
    const std::string path = tempFile(dir, "info.txt");
    writeText(path, "CameraMake=Maker\tMaxValue='4095'\r\nDataRange=0 65535\r\nBEGIN_COMMENT\r\n  Shot at noon\r\n"
                    "END_COMMENT\r\nTail=runs to the end");
    const struct {
        const char* key;
        size_t capacity;
        uint16_t rc;
        const char* value;
    } keys[] = {
        {"MaxValue=", 16, resultSuccess, "4095"},
        {"CameraMake=", 16, resultSuccess, "Maker"},
        {"DataRange=", 16, resultSuccess, "0 65535\r"},
        {"MaxValue=", 3, resultSuccess, "40"},
        {"CameraModel=", 16, errFile, ""},
        {"Tail=", 64, errFile, ""},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(testing::Message() << k.key << " in " << k.capacity);
        char value[64];
        std::memset(value, 'z', sizeof value);
        EXPECT_EQ(readKeyValue(path.c_str(), k.key, value, k.capacity), k.rc);
        EXPECT_STREQ(value, k.value);
    }
    char value[8] = "zzzzzzz";
    EXPECT_EQ(readKeyValue(tempFile(dir, "missing.txt").c_str(), "MaxValue=", value, sizeof value), errFile);
    EXPECT_STREQ(value, "");

    char comment[64];
    EXPECT_EQ(readCommentLine(path.c_str(), comment, sizeof comment), resultSuccess);
    EXPECT_STREQ(comment, "Shot at noon\r\n");
    char shortComment[5];
    std::memset(shortComment, 'z', sizeof shortComment);
    EXPECT_EQ(readCommentLine(path.c_str(), shortComment, sizeof shortComment), resultSuccess);
    EXPECT_STREQ(shortComment, "Shot");

    const std::string bare = tempFile(dir, "bare.txt");
    writeText(bare, "X\r\nBEGIN_COMMENT");
    EXPECT_EQ(readCommentLine(bare.c_str(), comment, sizeof comment), errFile);
    EXPECT_STREQ(comment, "");
    EXPECT_TRUE(fileContains(path.c_str(), "Shot at"));
    EXPECT_FALSE(fileContains(path.c_str(), "midnight"));
    EXPECT_FALSE(fileContains(bare.c_str(), "Shot at"));
}

TEST(MeasurementTextHelpers, SkipLineTakesEachLineEndAsOne)
{
    const struct {
        const char* text;
        const char* next;
    } cases[] = {
        {"a\r\nb", "b"},       {"a\nb", "b"},   {"a\rb", "b"},           {"a\n\rb", "b"},
        {"a\r\n\r\nb", "b"},   {"a\n\n\n\nb", "\nb"}, {"a\r\n \t b", "b"}, {"a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        const char* p = c.text;
        size_t remaining = std::strlen(c.text);
        const bool done = skipLine(p, remaining);
        EXPECT_STREQ(p, c.next);
        EXPECT_EQ(remaining, std::strlen(c.next));
        EXPECT_EQ(done, *c.next == '\0');
    }
}

TEST(MeasurementTextHelpers, PrefixEqualsComparesTheShorterLength)
{
    EXPECT_TRUE(prefixEquals("RGB_R", "RGB_R"));
    EXPECT_TRUE(prefixEquals("SAMPLE", "SAMPLE_NAME"));
    EXPECT_TRUE(prefixEquals("", "anything"));
    EXPECT_FALSE(prefixEquals("SAMPLE_ID", "SAMPLE_NAME"));
    const std::string longA(300, 'a');
    std::string longB(300, 'a');
    longB[280] = 'b';
    EXPECT_TRUE(prefixEquals(longA.c_str(), longB.c_str())) << "lengths count to 255 at most";
}
