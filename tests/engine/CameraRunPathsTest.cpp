// Paths of the camera run that a job takes beside the plain ICC run: a raw
// shot's Capture One transfer curves (both curve lengths), a viewing
// illuminant integrated from the reference spectra, the live preview's
// non-linear profile in memory, the monochrome DCP and the formula of the last
// optimiser stage. Every profile is judged by an outside reader (lcms2,
// exiftool) or by the framework's DCP evaluation against the simulated camera.
#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/MeasurementTables.h"
#include "colour/SpectralWeighting.h"
#include "engine/CameraRun.h"
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "tests/engine/IccProfileChecks.h"
#include "tests/engine/SyntheticChart.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records a profiling run gets for one chart, at the run's settings.
struct ChartRun {
    ScanPrefs prefs{};
    ProfileOptions options{};
    FitStatistics stats{};

    explicit ChartRun(int type, bool dcp = false)
    {
        setRunScanPrefs(prefs);
        options.profileType = type;
        options.writeDcp = dcp ? 1 : 0;
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.cameraModel = "Test Camera";
    }
    EngineCode profile(const SyntheticChart& chart, const std::string& pix, const std::string& cie,
                       const std::string& out)
    {
        if (!writeChartFiles(chart, pix, cie))
            return kEngineFailed;
        return CreateProfileFromFiles(pix.c_str(), cie.c_str(), out.c_str(), iccSignature("tSRO"), "Copyright test",
                                      &prefs, &options, &stats, nullptr);
    }
};

float differenceBy(int formula, const float a[3], const float b[3])
{
    return formula == 0 ? deltaE76(a, b) : deltaE2000(a, b);
}

// Mean difference of the chart's patches through the profile (lcms2) against
// its reference Lab, by formula 0 (dE76) or 2 (dE2000).
double meanThroughProfile(const QByteArray& profile, const SyntheticChart& chart, int formula = 2)
{
    double sum = 0;
    for (int i = 0; i < chart.count(); ++i) {
        const double rgb[3] = {chart.rgb[3 * i] / 255.0, chart.rgb[3 * i + 1] / 255.0, chart.rgb[3 * i + 2] / 255.0};
        double lab[3];
        if (!lcmsEvaluate(profile, rgb, lab))
            return -1;
        const float a[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        const float b[3] = {float(chart.lab[3 * i]), float(chart.lab[3 * i + 1]), float(chart.lab[3 * i + 2])};
        sum += differenceBy(formula, a, b);
    }
    return sum / chart.count();
}

// A camera (a matrix and a gamma per channel) whose shot went through a film
// curve before export: the device values are F(camera values) with F the
// inverse of the transfer curve the job hands over, so the curve gives the
// run back what the camera saw.
struct FilmCurveCase {
    const char* name;
    int channels;
    int64_t entries;
    double exponents[3]; // transfer curve T(x) = x^(1 / exponent) per channel
};

SyntheticChart filmCurveChart(const FilmCurveCase& c, std::vector<std::vector<uint16_t>>& curves)
{
    CameraSimulation camera;
    camera.cross = 0;
    SyntheticChart chart = makeSyntheticChart(24, camera);
    curves.assign(size_t(c.channels), std::vector<uint16_t>(size_t(c.entries)));
    for (int k = 0; k < c.channels; ++k)
        for (int64_t i = 0; i < c.entries; ++i) {
            const double x = double(i) / double(c.entries - 1);
            curves[size_t(k)][size_t(i)] = uint16_t(std::lround(65535.0 * std::pow(x, 1.0 / c.exponents[k])));
        }
    double inverse[9];
    const double* m = camera.matrix;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    inverse[0] = (m[4] * m[8] - m[5] * m[7]) / det;
    inverse[1] = (m[2] * m[7] - m[1] * m[8]) / det;
    inverse[2] = (m[1] * m[5] - m[2] * m[4]) / det;
    inverse[3] = (m[5] * m[6] - m[3] * m[8]) / det;
    inverse[4] = (m[0] * m[8] - m[2] * m[6]) / det;
    inverse[5] = (m[2] * m[3] - m[0] * m[5]) / det;
    inverse[6] = (m[3] * m[7] - m[4] * m[6]) / det;
    inverse[7] = (m[1] * m[6] - m[0] * m[7]) / det;
    inverse[8] = (m[0] * m[4] - m[1] * m[3]) / det;
    for (int i = 0; i < chart.count(); ++i) {
        double linear[3];
        for (int ch = 0; ch < 3; ++ch) {
            const double exponent = c.exponents[c.channels == 1 ? 0 : ch];
            double d = 255.0 * std::pow(chart.rgb[size_t(3 * i + ch)] / 255.0, exponent);
            // An 8-bit curve is indexed by whole device levels: the shot holds them.
            if (c.entries == 256)
                d = std::round(d);
            chart.rgb[size_t(3 * i + ch)] = d;
            linear[ch] = std::pow(std::pow(d / 255.0, 1.0 / exponent), camera.gammas[ch]);
        }
        // The reference is what the camera saw at those levels.
        float xyz[3], lab[3];
        for (int r = 0; r < 3; ++r)
            xyz[r] = float(100.0 * (inverse[3 * r] * linear[0] + inverse[3 * r + 1] * linear[1]
                                    + inverse[3 * r + 2] * linear[2]));
        xyzToLab(xyz, lab);
        for (int k = 0; k < 3; ++k) {
            chart.xyz[size_t(3 * i + k)] = xyz[k];
            chart.lab[size_t(3 * i + k)] = lab[k];
        }
    }
    return chart;
}

} // namespace

// The run takes the curves into its fit and the written grid runs the shot's
// own device values through them: lcms2 on the device values of the file
// gives the reference colours.
TEST(CameraRunPaths, CaptureOneTransferCurvesOfBothLengthsReachTheWrittenProfile)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const FilmCurveCase cases[] = {
        {"three 65,536-entry curves", 3, 65536, {1.5, 1.4, 1.6}},
        {"one 256-entry curve", 1, 256, {1.5, 1.5, 1.5}},
    };
    for (const FilmCurveCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint16_t>> curves;
        const SyntheticChart chart = filmCurveChart(c, curves);
        std::vector<uint16_t*> pointers;
        for (auto& curve : curves)
            pointers.push_back(curve.data());
        ChartRun run(kProfilePhotography);
        run.options.transferCurves = {c.channels, c.entries, pointers.data()};
        const std::string out = base + "/" + std::to_string(c.entries) + ".icc";
        ASSERT_EQ(run.profile(chart, base + "/c.pix", base + "/c.cie", out), kEngineOk);
        EXPECT_EQ(run.options.transferCurves.channels, c.channels) << "curves refused";
        const double mean = meanThroughProfile(readBytes(QString::fromStdString(out)), chart);
        ASSERT_GE(mean, 0) << "lcms2 refused the profile";
        EXPECT_LT(mean, 1.5);
        EXPECT_NEAR(mean, run.stats.meanDeltaE, 0.25);
    }
}

// The last stage weighs the patches by the formula asked: the run's statistics
// are that formula's mean of the written profile, not dE76's or dE2000's alone.
TEST(CameraRunPaths, LastStageAndStatisticsUseTheFormulaAsked)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // A camera whose colours no matrix holds (a strong cross term): the two
    // formulas' means of its profile lie well apart.
    CameraSimulation camera;
    camera.cross = 0.3;
    const SyntheticChart chart = makeSyntheticChart(24, camera);
    double means[2] = {0, 0};
    const int formulas[2] = {0, 2};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(formulas[k]);
        ChartRun run(kProfilePhotography);
        run.options.formula = formulas[k];
        const std::string out = base + "/f" + std::to_string(formulas[k]) + ".icc";
        ASSERT_EQ(run.profile(chart, base + "/f.pix", base + "/f.cie", out), kEngineOk);
        const QByteArray profile = readBytes(QString::fromStdString(out));
        means[k] = meanThroughProfile(profile, chart, formulas[k]);
        EXPECT_NEAR(run.stats.meanDeltaE, means[k], 0.15);
        // The other formula's mean of the same file is clearly apart.
        const double other = meanThroughProfile(profile, chart, 2 - formulas[k]);
        EXPECT_GT(std::fabs(other - run.stats.meanDeltaE), 0.2);
    }
}

// The live preview's non-linear profile, made in memory: lcms2 opens the
// buffer and reproduces the chart as the reported statistics say.
TEST(CameraRunPaths, NonLinearPreviewProfileInMemory)
{
    const SyntheticChart chart = makeSyntheticChart(24);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    float mean = -1, max = -1;
    const EngineCode code = CreateQuickProfile(&buffer, &size, "", "Copyright test", chart.count(), nullptr, nullptr,
                                               chart.rgb.data(), chart.xyz.data(), false, &mean, &max, nullptr,
                                               nullptr, nullptr, nullptr);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(buffer, &std::free);
    ASSERT_EQ(code, kEngineOk) << engineResultCodeName(code);
    ASSERT_NE(buffer, nullptr);
    ASSERT_GT(size, 128u);
    ASSERT_LE(size, 600000u);
    const QByteArray profile(reinterpret_cast<const char*>(buffer), int(size));
    EXPECT_EQ(be32(profile, 0), size) << "the buffer holds one whole profile";
    const double throughFile = meanThroughProfile(profile, chart);
    ASSERT_GE(throughFile, 0) << "lcms2 refused the profile";
    EXPECT_LT(mean, 2.0f);
    EXPECT_NEAR(throughFile, mean, 0.25);
    EXPECT_GE(max, mean);
}

namespace {

// exiftool's values of the named tags of one file: numbers, arrays as
// space-separated text (large arrays are given only when named).
QJsonObject exiftoolTags(const QString& exiftool, const QString& path, const QStringList& tags)
{
    QStringList args = {"-j", "-n", "-m", "-b"};
    for (const QString& tag : tags)
        args << "-" + tag;
    const auto r = testsupport::runTool(exiftool, args << path);
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8());
    return doc.isArray() && !doc.array().isEmpty() ? doc.array().at(0).toObject() : QJsonObject();
}

} // namespace

// A grayscale DCP (type 11) from a colour chart: a linear hue/sat map of
// 60 x 21 x 1 that takes all saturation away, so every colour renders neutral.
TEST(CameraRunPaths, MonochromeDcpRendersEveryPatchNeutral)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const SyntheticChart chart = makeSyntheticChart(24);
    ChartRun run(kProfileGrayscale, true);
    const std::string out = base + "/mono.dcp";
    ASSERT_EQ(run.profile(chart, base + "/m.pix", base + "/m.cie", out), kEngineOk);
    const QString path = QString::fromStdString(out);

    const QJsonObject tags =
        exiftoolTags(exiftool, path, {"ProfileHueSatMapDims", "ProfileHueSatMapEncoding", "ProfileHueSatMapData1"});
    EXPECT_EQ(tags.value("ProfileHueSatMapDims").toString(), "60 21 1");
    EXPECT_EQ(tags.value("ProfileHueSatMapEncoding").toInt(-1), 0) << "linear encoding";
    EXPECT_EQ(tags.value("ProfileHueSatMapData1").toString().split(' ').size(), 3 * 60 * 21);

    std::unique_ptr<tSRO_ColorProfileDCP> dcp(tSRO_ColorProfileDCP::createFromPath(path));
    ASSERT_TRUE(dcp && dcp->isValid());
    std::vector<double> camera, xyz(size_t(3 * chart.count()));
    for (double v : chart.rgb)
        camera.push_back(v / 255.0);
    ASSERT_TRUE(dcp->convertToXYZ(camera.data(), xyz.data(), chart.count()));
    double whiteY = -1, blackY = -1;
    for (int i = 0; i < chart.count(); ++i) {
        SCOPED_TRACE(chart.names[size_t(i)]);
        const float v[3] = {float(100 * xyz[3 * i]), float(100 * xyz[3 * i + 1]), float(100 * xyz[3 * i + 2])};
        float lab[3];
        xyzToLab(v, lab);
        EXPECT_NEAR(lab[1], 0.0f, 0.05f);
        EXPECT_NEAR(lab[2], 0.0f, 0.05f);
        if (chart.controls[size_t(i)] == "LC")
            whiteY = v[1];
        if (chart.controls[size_t(i)] == "BK")
            blackY = v[1];
    }
    EXPECT_GT(whiteY, blackY + 50);
}

// Reference spectra seen under a viewing illuminant (here A): the run
// integrates them under it, marks the DCP's calibration as its own (23), and
// the DCP maps the camera's values to the colours under that light.
TEST(CameraRunPaths, ViewingIlluminantIntegratesTheSpectraUnderIt)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    QByteArray text = readBytes(testsupport::sharedDataPath("camera-sim/cc24.cie"));
    ASSERT_FALSE(text.isEmpty());
    text.replace("SPEC_", "SPECTRAL_NM_");
    const QString spectraPath = dir.filePath("cc24.cie");
    {
        QFile f(spectraPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    MeasurementSet measured, underA, device;
    for (MeasurementSet* s : {&measured, &underA, &device})
        initMeasurementSet(s);
    struct Free {
        std::vector<MeasurementSet*> sets;
        ~Free()
        {
            for (MeasurementSet* s : sets)
                freeMeasurementSet(s);
        }
    } freeAll{{&measured, &underA, &device}};
    ASSERT_EQ(readMeasurementFile(spectraPath.toUtf8().constData(), &measured), resultSuccess);
    ASSERT_TRUE(measured.hasSpectra);
    const int n = measured.sampleCount;
    SpectralData lightA{};
    ASSERT_TRUE(copySpectralData(kMeasurementIlluminants[illumA], lightA));
    ASSERT_EQ(copyMeasurementSet(&measured, &underA), resultSuccess);
    float whiteA[3];
    ASSERT_EQ(spectraToXYZWithIlluminant(underA, lightA, 0, whiteA), resultSuccess);
    EXPECT_GT(whiteA[0], 105.0f) << "the white of A, not of D50";

    // A linear camera under A; the white patch marked.
    CameraSimulation camera;
    camera.linear = true;
    ASSERT_EQ(allocSamples(&device, n), resultSuccess);
    device.deviceSpace = sigRGB;
    device.deviceChannels = 3;
    for (int i = 0; i < n; ++i) {
        std::snprintf(measured.samples[i].control, kSampleControlSize, "%s", i == 18 ? "LC" : "N");
        device.samples[i] = measured.samples[i];
        const double xyz[3] = {underA.samples[i].XYZ[0], underA.samples[i].XYZ[1], underA.samples[i].XYZ[2]};
        double rgb[3];
        camera.deviceFromXYZ(xyz, rgb);
        for (int c = 0; c < 3; ++c)
            device.samples[i].device[c] = float(rgb[c]);
    }
    const std::string pix = base + "/a.pix", cie = base + "/a.cie", out = base + "/a.dcp";
    ASSERT_EQ(writeMeasurementFile(&device, pix.c_str(), kWriteSampleLoc | kWriteRGB | kWriteControl, 0, nullptr),
              resultSuccess);
    ASSERT_EQ(writeMeasurementFile(&measured, cie.c_str(), kWriteSampleLoc | kWriteSpectrum | kWriteXYZ | kWriteControl,
                                   0, nullptr),
              resultSuccess);

    ChartRun run(kProfilePhotography, true);
    run.options.illuminantSpectrum = lightA;
    ASSERT_EQ(CreateProfileFromFiles(pix.c_str(), cie.c_str(), out.c_str(), iccSignature("tSRO"), "Copyright test",
                                     &run.prefs, &run.options, &run.stats, nullptr),
              kEngineOk);
    const QString path = QString::fromStdString(out);
    EXPECT_EQ(exiftoolTags(exiftool, path, {"CalibrationIlluminant1"}).value("CalibrationIlluminant1").toInt(), 23);
    EXPECT_LT(run.stats.meanDeltaE, 1.0f);

    std::unique_ptr<tSRO_ColorProfileDCP> dcp(tSRO_ColorProfileDCP::createFromPath(path));
    ASSERT_TRUE(dcp && dcp->isValid());
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const double rgb[3] = {device.samples[i].device[0] / 255.0, device.samples[i].device[1] / 255.0,
                               device.samples[i].device[2] / 255.0};
        // A colour the camera clipped has no matrix image to compare with.
        if (*std::min_element(rgb, rgb + 3) <= 0.0 || *std::max_element(rgb, rgb + 3) >= 1.0)
            continue;
        double xyz[3];
        ASSERT_TRUE(dcp->convertToXYZ(rgb, xyz, 1));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(100.0 * xyz[c], underA.samples[i].XYZ[c], 0.5) << c;
    }
}
