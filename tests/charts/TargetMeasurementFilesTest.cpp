#include "ChartTexts.h"
#include "CgatsTestSupport.h"
#include "TestSupport.h"
#include "charts/Target.h"
#include "colour/AtomicFile.h"
#include "colour/CNumbers.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "colour/PrivateWorkingFolder.h"
#include "framework/tSRO_BezierLut.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct RunFiles {
    QString reference = QString::fromStdString(workingFilePath(uniqueWorkingFileName("run", ".cie")));
    QString device = QString::fromStdString(workingFilePath(uniqueWorkingFileName("run", ".pix")));
    int64_t counter = -1;
    int64_t referenceOffset = 0;
    int64_t deviceOffset = 0;
    int32_t badValues = -1;
};

struct WriteOptions {
    int32_t observer = 0;
    int32_t illuminant = 1;
    QString customIlluminant;
    bool useFactors = false;
    tSRO_BezierLut* curve = nullptr;
    double gamma = 1.0;
    double targetMaximum = 0.0;
    bool labOnly = false;
};

int write(Target& t, RunFiles& f, bool first, bool last, const WriteOptions& o = {})
{
    return t.writeMeasurementFiles(f.reference, f.device, first, last, f.counter, f.referenceOffset, f.deviceOffset,
                                   o.observer, o.illuminant, o.customIlluminant, f.badValues, o.useFactors, o.curve,
                                   nullptr, o.gamma, o.targetMaximum, o.labOnly);
}

// A chart of rows x columns patches with the given CONTROL codes (cycled),
// Lab references and `channels` sampled values per patch: channel k of patch
// i holds (i + 1) * 10 + k on the 8-bit scale.
Target chart(int rows, int columns, const QStringList& controls, uint32_t channels = 3)
{
    QStringList lines;
    for (int i = 0; i < rows * columns; ++i)
        lines << QStringLiteral("%1 %2").arg(i + 1).arg(controls[i % controls.size()]);
    Target t;
    EXPECT_EQ(t.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "CONTROL"}, lines)), Target::loadOk);
    t.setRows(rows);
    t.setColumns(columns);
    for (int i = 0; i < t.patchCount(); ++i) {
        Patch* p = t.patch(i);
        p->setChannelCount(channels);
        for (uint32_t k = 0; k < channels; ++k)
            p->setChartValue(k, ((i + 1) * 10 + k) * 257.0);
        p->setLabReference(20 + i, i - 10.5, 0.25 * i);
    }
    return t;
}

std::string fileText(const QString& path)
{
    std::string text;
    EXPECT_TRUE(readWholeFile(path.toStdString(), text));
    return text;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', start)) {
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        out.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    out.push_back(line.substr(start));
    return out;
}

// The data lines of a written file, split at the tabs.
std::vector<std::vector<std::string>> dataRows(const QString& path)
{
    std::vector<std::vector<std::string>> rows;
    bool inData = false;
    for (const std::string& line : lines(fileText(path))) {
        if (line == "END_DATA")
            break;
        if (inData)
            rows.push_back(fields(line));
        if (line == "BEGIN_DATA")
            inData = true;
    }
    return rows;
}

std::string headerValue(const QString& path, const std::string& keyword)
{
    for (const std::string& line : lines(fileText(path))) {
        if (line.rfind(keyword + "\t", 0) == 0)
            return line.substr(keyword.size() + 1);
    }
    return "<missing>";
}

struct SetDeleter {
    void operator()(MeasurementSet* s) const
    {
        freeMeasurementSet(s);
        delete s;
    }
};

std::unique_ptr<MeasurementSet, SetDeleter> readSet(const QString& path)
{
    std::unique_ptr<MeasurementSet, SetDeleter> set(initMeasurementSet(new MeasurementSet));
    EXPECT_EQ(readMeasurementFile(path.toStdString().c_str(), set.get()), 0);
    return set;
}

struct It8Closer {
    void operator()(void* h) const { cmsIT8Free(h); }
};

// The two files of a run of two 24-patch targets, checked line by line, by
// our measurement-file reader and by lcms2's CGATS parser.
void checkTwoTargetRun()
{
    Target a = chart(4, 6, {"LC", "N", "PR", "I", "BK", "GB"});
    Target b = chart(4, 6, {"N", "PR", "GBW"});
    RunFiles f;
    ASSERT_EQ(write(a, f, true, false), 1);
    EXPECT_EQ(f.counter, 24);
    EXPECT_EQ(headerValue(f.device, "NUMBER_OF_SETS"), "    24");
    EXPECT_EQ(headerValue(f.reference, "NUMBER_OF_SETS"), "    24");
    ASSERT_EQ(write(b, f, false, true), 1);
    EXPECT_EQ(f.counter, 48);
    EXPECT_EQ(f.badValues, 0);

    for (const QString& path : {f.device, f.reference}) {
        SCOPED_TRACE(path.toStdString());
        const std::string text = fileText(path);
        EXPECT_EQ(headerValue(path, "NUMBER_OF_SETS"), "    48");
        EXPECT_EQ(text.find("END_DATA\n"), text.size() - 9) << "one END_DATA, at the end";
        EXPECT_EQ(text.find(','), std::string::npos) << "no decimal commas";
    }
    EXPECT_EQ(headerValue(f.device, "NUMBER_OF_FIELDS"), "5");
    EXPECT_EQ(headerValue(f.reference, "ILLUMINANT"), "\"CIE_D50\"");
    EXPECT_EQ(headerValue(f.reference, "OBSERVER"), "\"2\"");

    const auto device = dataRows(f.device);
    const auto reference = dataRows(f.reference);
    ASSERT_EQ(device.size(), 48u);
    ASSERT_EQ(reference.size(), 48u);
    EXPECT_EQ(device[0], (std::vector<std::string>{"0", "LC", " 10.00", " 11.00", " 12.00", ""}));
    EXPECT_EQ(device[2][1], "PR") << "primaries keep their code in the first target";
    EXPECT_EQ(device[25][1], "N") << "and become normal patches in later ones";
    EXPECT_EQ(device[47][0], "47");
    EXPECT_EQ(reference[3], (std::vector<std::string>{"3", "I", "  0.00", "  0.00", "  0.00", ""}));
    EXPECT_EQ(reference[4][2], " 24.00");
    EXPECT_EQ(reference[4][3], " -6.50");

    // Our reader.
    auto pix = readSet(f.device);
    auto cie = readSet(f.reference);
    ASSERT_EQ(pix->sampleCount, 48);
    ASSERT_EQ(cie->sampleCount, 48);
    EXPECT_STREQ(pix->samples[0].control, "LC");
    EXPECT_FLOAT_EQ(pix->samples[30].device[2], 72.0f);
    EXPECT_NEAR(cie->samples[30].Lab[0], 26.0, 1e-4);
    EXPECT_NEAR(cie->samples[30].Lab[1], -4.5, 1e-4);

    // lcms2's parser.
    for (const QString& path : {f.device, f.reference}) {
        std::unique_ptr<void, It8Closer> it8(cmsIT8LoadFromFile(nullptr, path.toLocal8Bit().constData()));
        ASSERT_NE(it8, nullptr) << path.toStdString();
        EXPECT_EQ(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"), 48.0);
    }
    std::unique_ptr<void, It8Closer> it8(cmsIT8LoadFromFile(nullptr, f.device.toLocal8Bit().constData()));
    EXPECT_DOUBLE_EQ(cmsIT8GetDataRowColDbl(it8.get(), 30, cmsIT8FindDataFormat(it8.get(), "RGB_B")), 72.0);
    EXPECT_STREQ(cmsIT8GetDataRowCol(it8.get(), 25, cmsIT8FindDataFormat(it8.get(), "CONTROL")), "N");
    it8.reset(cmsIT8LoadFromFile(nullptr, f.reference.toLocal8Bit().constData()));
    EXPECT_DOUBLE_EQ(cmsIT8GetDataRowColDbl(it8.get(), 30, cmsIT8FindDataFormat(it8.get(), "LAB_A")), -4.5);
}

// Device value of patch `patch`, channel `channel` in a one-target run.
double deviceValue(const QString& path, int patch, int channel)
{
    const auto rows = dataRows(path);
    double v = -1;
    parseDouble(rows.at(size_t(patch)).at(size_t(2 + channel)), v);
    return v;
}

} // namespace

TEST(TargetMeasurementFiles, WritesTheRunOfTwoTargets)
{
    QuietDebugLog quiet;
    checkTwoTargetRun();
}

TEST(TargetMeasurementFiles, WritesTheRunOfTwoTargetsUnderACommaLocale)
{
    QuietDebugLog quiet;
    OMBREL_COMMA_LOCALE(locale);
    checkTwoTargetRun();
}

TEST(TargetMeasurementFiles, CorrectsDeviceValues)
{
    QuietDebugLog quiet;
    // Two patches: channel values (127.5, 50, 25) and (100, 200, 10) on the
    // 8-bit scale.
    auto twoPatches = [] {
        Target t = chart(1, 2, {"N"});
        const double values[2][3] = {{127.5, 50, 25}, {100, 200, 10}};
        for (int i = 0; i < 2; ++i)
            for (uint32_t k = 0; k < 3; ++k)
                t.patch(i)->setChartValue(k, values[i][k] * 257.0);
        return t;
    };
    tSRO_BezierLut halfCurve;
    halfCurve.addPoint(0, 0);
    halfCurve.addPoint(100, 50);
    struct Case {
        const char* name;
        WriteOptions options;
        double factors[3]; // none when 0
        double white[2];   // white-frame value of channel 0 per patch, 8-bit scale; none when 0
        double expected[2][3];
        double tolerance = 0.006;
    };
    const double g = 255 * std::pow(0.5, 1 / 2.2);
    const Case cases[] = {
        {"unchanged", {}, {}, {}, {{127.5, 50, 25}, {100, 200, 10}}},
        {"gamma 2.2", {0, 1, {}, false, nullptr, 2.2}, {}, {}, {{g, 255 * std::pow(50 / 255.0, 1 / 2.2), 255 * std::pow(25 / 255.0, 1 / 2.2)}, {255 * std::pow(100 / 255.0, 1 / 2.2), 255 * std::pow(200 / 255.0, 1 / 2.2), 255 * std::pow(10 / 255.0, 1 / 2.2)}}},
        {"curve", {0, 1, {}, false, &halfCurve}, {}, {}, {{63.75, 25, 12.5}, {50, 100, 5}}, 0.2},
        {"target maximum", {0, 1, {}, false, nullptr, 1.0, 250}, {}, {}, {{159.375, 62.5, 31.25}, {125, 250, 12.5}}},
        {"channel factors, clamped", {0, 1, {}, true}, {2, 1, 0.5}, {}, {{255, 50, 12.5}, {200, 200, 5}}},
        {"factors not asked for", {}, {2, 1, 0.5}, {}, {{127.5, 50, 25}, {100, 200, 10}}},
        {"white frame", {}, {}, {200, 100}, {{127.5, 50, 25}, {200, 400, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t = twoPatches();
        if (c.factors[0] != 0) {
            t.setChannelFactorCount(3);
            for (uint32_t k = 0; k < 3; ++k)
                t.setChannelFactor(k, c.factors[k]);
        }
        for (int i = 0; i < 2; ++i)
            t.patch(i)->setWhiteValue(0, c.white[i] * 257.0);
        RunFiles f;
        ASSERT_EQ(write(t, f, true, true, c.options), 1);
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(deviceValue(f.device, i, k), c.expected[i][k], c.tolerance) << "patch " << i << " channel " << k;
    }
}

TEST(TargetMeasurementFiles, NamesChannelsAfterTheFirstSampledPatch)
{
    QuietDebugLog quiet;
    struct Case {
        uint32_t channels;
        const char* formatLine;
        const char* fieldCount;
        std::vector<std::string> firstRow;
    };
    const Case cases[] = {
        {1, "SAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B", "5", {"0", "N", " 10.00", " 10.00", " 10.00", ""}},
        {4, "SAMPLE_ID\tCONTROL\tRGB_R\tRGB_G\tRGB_B\tMCLR_4", "6", {"0", "N", " 10.00", " 11.00", " 12.00", " 13.00", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        Target t = chart(2, 2, {"N"}, c.channels);
        RunFiles f;
        ASSERT_EQ(write(t, f, true, true), 1);
        EXPECT_NE(fileText(f.device).find(std::string("\n") + c.formatLine + "\n"), std::string::npos);
        EXPECT_EQ(headerValue(f.device, "NUMBER_OF_FIELDS"), c.fieldCount);
        EXPECT_EQ(dataRows(f.device).at(0), c.firstRow);
        auto set = readSet(f.device);
        EXPECT_EQ(set->sampleCount, 4);
    }
}

TEST(TargetMeasurementFiles, WritesSpectraAndTheirColoursUnderTheIlluminant)
{
    QuietDebugLog quiet;
    Target t = chart(1, 3, {"N", "I", "N"});
    const QStringList r = spectralFields("R_", 380, 730, 10);
    const QString flat = QString(" 1.0").repeated(r.size());
    ASSERT_EQ(t.loadReferenceFromISO12642(cgatsText(QStringList("SAMPLE_ID") + r, {"1" + flat, "3" + flat}),
                                          Target::referenceLoad),
              Target::loadOk);
    struct Case {
        const char* name;
        int32_t code;
        int32_t observer;
        const char* illuminant;
        const char* observerText;
        double lab[3];
        double tolerance;
    };
    // A perfect reflector against the D50 white, without adaptation.
    const Case cases[] = {
        {"D50", 1, 0, "\"CIE_D50\"", "\"2\"", {100, 0, 0}, 0.01},
        {"A", 2, 0, "\"CIE_A\"", "\"2\"", {100, 22.2, 48.9}, 0.6},
        {"ten degree", 1, 1, "\"CIE_D50\"", "\"10\"", {100, 0, 0}, 0.01},
        {"no illuminant file", 0, 0, "\"\"", "\"2\"", {100, 0, 0}, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFiles f;
        WriteOptions o;
        o.illuminant = c.code;
        o.observer = c.observer;
        ASSERT_EQ(write(t, f, true, true, o), 1);
        EXPECT_EQ(headerValue(f.reference, "ILLUMINANT"), c.illuminant);
        EXPECT_EQ(headerValue(f.reference, "OBSERVER"), c.observerText);
        EXPECT_EQ(headerValue(f.reference, "NUMBER_OF_FIELDS"), "36");
        const auto rows = dataRows(f.reference);
        ASSERT_EQ(rows.size(), 3u);
        ASSERT_EQ(rows[0].size(), 5u + 31u + 1u);
        EXPECT_EQ(rows[0][5], "1.0000");
        EXPECT_EQ(rows[1][5], "0.0000") << "ignored patches write zeros";
        EXPECT_EQ(rows[1][2], "  0.00");
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            ASSERT_TRUE(parseDouble(rows[2][size_t(2 + k)], v));
            EXPECT_NEAR(v, c.lab[k], c.tolerance) << "component " << k;
        }
        EXPECT_NEAR(t.patch(0)->referenceXYZ(1), 100.0, 1e-3) << "the colour is back on the process-wide calculator";
        auto set = readSet(f.reference);
        ASSERT_TRUE(set->hasSpectra);
        EXPECT_EQ(set->samples[0].spectrum.start, 400);
        EXPECT_EQ(set->samples[0].spectrum.end, 700);
    }

    RunFiles f;
    WriteOptions labOnly;
    labOnly.labOnly = true;
    ASSERT_EQ(write(t, f, true, true, labOnly), 1);
    EXPECT_EQ(headerValue(f.reference, "NUMBER_OF_FIELDS"), "5");
}

TEST(TargetMeasurementFiles, ComputesUnderACustomIlluminantFile)
{
    QuietDebugLog quiet;
    Target t = chart(1, 1, {"N"});
    const QStringList r = spectralFields("R_", 380, 730, 10);
    ASSERT_EQ(t.loadReferenceFromISO12642(cgatsText(QStringList("SAMPLE_ID") + r, {"1" + QString(" 0.5").repeated(r.size())}),
                                          Target::referenceLoad),
              Target::loadOk);
    // An equal-energy light in a file must give what the built-in E gives.
    const QString light = QString::fromStdString(workingFilePath("Equal \"energy\".light.txt"));
    const QStringList lightFields = spectralFields("SPECTRAL_NM_", 400, 700, 10);
    const QByteArray text = cgatsText(QStringList("SAMPLE_ID") + lightFields, {"1" + QString(" 100").repeated(lightFields.size())}).toLatin1();
    ASSERT_TRUE(writeFileAtomically(light.toStdString(), text.constData(), size_t(text.size())));

    RunFiles builtIn;
    WriteOptions e;
    e.illuminant = 16;
    ASSERT_EQ(write(t, builtIn, true, true, e), 1);
    RunFiles custom;
    WriteOptions file;
    file.illuminant = 0;
    file.customIlluminant = light;
    ASSERT_EQ(write(t, custom, true, true, file), 1);
    EXPECT_EQ(headerValue(custom.reference, "ILLUMINANT"), "\"Equal energy.light\"");
    const auto expected = dataRows(builtIn.reference).at(0);
    const auto actual = dataRows(custom.reference).at(0);
    for (int k = 0; k < 3; ++k) {
        double a = 0, b = 0;
        ASSERT_TRUE(parseDouble(expected[size_t(2 + k)], a));
        ASSERT_TRUE(parseDouble(actual[size_t(2 + k)], b));
        EXPECT_NEAR(b, a, 0.05) << "component " << k;
    }
    EXPECT_GT(std::abs(std::stod(actual[4])), 5.0) << "E is not D50";
}

TEST(TargetMeasurementFiles, RefusesWhatItCannotWrite)
{
    QuietDebugLog quiet;
    {
        SCOPED_TRACE("more positions than patches");
        Target t = chart(2, 2, {"N"});
        t.setColumns(3);
        RunFiles f;
        EXPECT_EQ(write(t, f, true, true), 0);
    }
    {
        SCOPED_TRACE("no sampled patch");
        Target t = chart(2, 2, {"N"}, 0);
        RunFiles f;
        EXPECT_EQ(write(t, f, true, true), 0);
    }
    {
        SCOPED_TRACE("a later target without the files of the run");
        Target t = chart(2, 2, {"N"});
        RunFiles f;
        f.reference = QString::fromStdString(privateWorkingFolder()) + "/missing/run.cie";
        EXPECT_EQ(write(t, f, false, true), 0);
    }
}

TEST(TargetMeasurementFiles, FlagsShotsWithoutUsableValues)
{
    QuietDebugLog quiet;
    struct Case {
        const char* name;
        double value;
        int32_t bad;
    };
    const Case cases[] = {{"usable", 1000, 0}, {"all zero", 0, 1}, {"not a number", std::nan(""), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target t = chart(1, 2, {"N"});
        for (int i = 0; i < 2; ++i)
            for (uint32_t k = 0; k < 3; ++k)
                t.patch(i)->setChartValue(k, i == 0 ? c.value : 0.0);
        RunFiles f;
        ASSERT_EQ(write(t, f, true, true), 1);
        EXPECT_EQ(f.badValues, c.bad);
        EXPECT_EQ(fileText(f.device).find("nan"), std::string::npos);
    }
}

// The reference colours of a real spectral chart reference agree with an
// independent spectral calculation (Argyll's spec2cie under D50, 2 degree).
TEST(TargetMeasurementFiles, ReferenceColoursAgreeWithAnIndependentCalculation)
{
    QuietDebugLog quiet;
    OMBREL_NEED_TOOL(spec2cie, "spec2cie", "argyll");
    const QString source = testsupport::sharedDataPath("camera-sim/cc24.cie");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.toStdString();
    // Argyll names its spectral columns SPEC_nnn; a reference file names them R_nnn.
    QString text = QString::fromLatin1(file.readAll());
    text.replace(QRegularExpression("\\bSPEC_(\\d+)"), "R_\\1");

    Target t = chart(4, 6, {"N"});
    ASSERT_EQ(t.loadReferenceFromISO12642(text, Target::referenceLoad), Target::loadOk) << t.errorText().toStdString();
    ASSERT_TRUE(t.patch(0)->hasSpectrum());
    RunFiles f;
    ASSERT_EQ(write(t, f, true, true), 1);

    const QString checked = QString::fromStdString(workingFilePath(uniqueWorkingFileName("spec2cie", ".ti3")));
    const auto run = testsupport::runTool(spec2cie, {"-i", "D50", "-o", "1931_2", source, checked});
    ASSERT_EQ(run.exitCode, 0) << run.transcript();

    std::unique_ptr<void, It8Closer> ours(cmsIT8LoadFromFile(nullptr, f.reference.toLocal8Bit().constData()));
    std::unique_ptr<void, It8Closer> theirs(cmsIT8LoadFromFile(nullptr, checked.toLocal8Bit().constData()));
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    const int x = cmsIT8FindDataFormat(theirs.get(), "XYZ_X");
    ASSERT_GE(x, 0);
    const cmsCIEXYZ d50 = {0.96422, 1.0, 0.82521};
    for (int row = 0; row < 24; ++row) {
        cmsCIELab lab = {cmsIT8GetDataRowColDbl(ours.get(), row, 2), cmsIT8GetDataRowColDbl(ours.get(), row, 3),
                         cmsIT8GetDataRowColDbl(ours.get(), row, 4)};
        const cmsCIEXYZ xyz = {cmsIT8GetDataRowColDbl(theirs.get(), row, x) / 100,
                               cmsIT8GetDataRowColDbl(theirs.get(), row, x + 1) / 100,
                               cmsIT8GetDataRowColDbl(theirs.get(), row, x + 2) / 100};
        cmsCIELab expected;
        cmsXYZ2Lab(&d50, &expected, &xyz);
        const double dE = cmsCIE2000DeltaE(&lab, &expected, 1, 1, 1);
        EXPECT_LE(dE, 0.3) << "patch " << row << ": " << lab.L << " " << lab.a << " " << lab.b << " against "
                           << expected.L << " " << expected.a << " " << expected.b;
    }
}
