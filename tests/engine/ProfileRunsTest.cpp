// The profile runs end to end on a made-up chart shot: the files of a
// profiling run through RunProfileRequest to camera ICC profiles, the
// dispatch between the camera and the scanner run, matrix, gray and quick
// profiles, and progress and abort through the profiling run's functions.
#include "colour/MeasurementFileReader.h"
#include "engine/CameraRun.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "tests/support/TestSupport.h"
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "jobs/ProfilingCallbacksIF.h"
#include "tests/engine/CameraSimChart.h"
#include "tests/engine/DngJudge.h"
#include "tests/engine/IccProfileChecks.h"
#include "tests/engine/SyntheticChart.h"

#include "colour/DeltaE.h"
#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The profiling thread as the engine sees it through the run's two functions.
class FakeProfilingRun : public ProfilingRunIF {
public:
    void postProgressEvent(int32_t tenths) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        posted.push_back(tenths);
    }
    bool abortRequested() override { return stopAfterPolls >= 0 && ++polls > stopAfterPolls; }

    std::mutex mutex;
    std::vector<int32_t> posted;
    int stopAfterPolls = -1; // -1: never
    int polls = 0;
};

struct ScopedRun {
    explicit ScopedRun(FakeProfilingRun& run) { runningProfilingRun = &run; }
    ~ScopedRun() { runningProfilingRun = nullptr; }
};

// The records makeProfile builds for one run.
struct RunRecords {
    ScanPrefs prefs{};
    ProfileOptions options{};
    FitStatistics stats{};
    ProgressCallbacks callbacks{profilingProgress, profilingAbortRequested, 0, 100, 100};
    ProfileRequest request{};

    RunRecords(const std::string& pix, const std::string& cie, const std::string& profile, int type, bool v4)
    {
        setRunScanPrefs(prefs);
        options.profileType = type;
        options.iccVersion4 = v4;
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.cameraModel = "Test Camera";
        request = {nullptr, nullptr, nullptr, nullptr, iccSignature("tSRO"), "Copyright test", &prefs, &options,
                   &stats, &callbacks};
        pixPath = pix;
        ciePath = cie;
        profilePath = profile;
        request.devicePath = pixPath.c_str();
        request.measurementPath = ciePath.c_str();
        request.profileName = profilePath.c_str();
    }
    std::string pixPath, ciePath, profilePath;
};

// Mean dE2000 of the chart's patches through the profile (lcms2) against the references.
double meanThroughProfile(const QByteArray& profile, const SyntheticChart& chart, double* whiteL = nullptr)
{
    double sum = 0;
    for (int i = 0; i < chart.count(); ++i) {
        const double rgb[3] = {chart.rgb[3 * i] / 255.0, chart.rgb[3 * i + 1] / 255.0, chart.rgb[3 * i + 2] / 255.0};
        double lab[3];
        if (!lcmsEvaluate(profile, rgb, lab))
            return -1;
        const float a[3] = {float(lab[0]), float(lab[1]), float(lab[2])};
        const float b[3] = {float(chart.lab[3 * i]), float(chart.lab[3 * i + 1]), float(chart.lab[3 * i + 2])};
        sum += deltaE2000(a, b);
        if (whiteL && chart.controls[size_t(i)] == "LC")
            *whiteL = lab[0];
    }
    return sum / chart.count();
}

std::string profileDescription(const QByteArray& profile)
{
    cmsHPROFILE h = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!h)
        return {};
    char text[256] = {};
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", text, sizeof text);
    cmsCloseProfile(h);
    return text;
}

} // namespace

class CameraRunTest : public testing::Test {
protected:
    struct Result {
        EngineCode code = -999;
        FitStatistics stats{};
        QByteArray profile;
        std::vector<int32_t> progress;
    };

    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // Five white patches: the last stage weighs the white (cost mode 3).
        chart = new SyntheticChart(makeSyntheticChart(140, CameraSimulation(), 4));
        const std::string base = dir->path().toStdString();
        ASSERT_TRUE(writeChartFiles(*chart, base + "/chart.pix", base + "/chart.cie"));
        for (int v4 = 0; v4 < 2; ++v4) {
            const std::string profile = base + (v4 ? "/camera-v4.icc" : "/camera-v2.icc");
            RunRecords records(base + "/chart.pix", base + "/chart.cie", profile, kProfilePhotography, v4);
            FakeProfilingRun run;
            ScopedRun scoped(run);
            Result& r = results[v4];
            r.code = RunProfileRequest(&records.request);
            r.stats = records.stats;
            r.profile = readFile(QString::fromStdString(profile));
            r.progress = run.posted;
        }
    }
    static void TearDownTestSuite()
    {
        delete chart;
        delete dir;
    }

    static QTemporaryDir* dir;
    static SyntheticChart* chart;
    static Result results[2];
};

QTemporaryDir* CameraRunTest::dir = nullptr;
SyntheticChart* CameraRunTest::chart = nullptr;
CameraRunTest::Result CameraRunTest::results[2];

TEST_F(CameraRunTest, IccProfilesReproduceTheirFitAndTheWhite)
{
    for (int v4 = 0; v4 < 2; ++v4) {
        SCOPED_TRACE(v4 ? "version 4" : "version 2");
        const Result& r = results[v4];
        ASSERT_EQ(r.code, kEngineOk) << engineResultCodeName(r.code);
        ASSERT_FALSE(r.profile.isEmpty());
        EXPECT_EQ(be32(r.profile, 8), v4 ? 0x04400000u : 0x02000000u);
        EXPECT_LT(r.stats.meanDeltaE, 2.0f);
        RecordProperty("meanDeltaE", std::to_string(r.stats.meanDeltaE));
        double whiteL = -1;
        const double mean = meanThroughProfile(r.profile, *chart, &whiteL);
        ASSERT_GE(mean, 0) << "lcms2 refused the profile";
        EXPECT_NEAR(mean, r.stats.meanDeltaE, 0.1);
        EXPECT_NEAR(whiteL, 100.0, 0.1);
        const std::vector<TagEntry> tags = tagTable(r.profile);
        EXPECT_NE(findTag(tags, "targ"), nullptr) << "camera data missing";
    }
}

// A version-4 camera profile reads the same under the perceptual intent as
// under the colorimetric one, the chart's patches, device black and mid-gray
// included (device black read 3.15 L* lower there); a version-2 profile keeps
// its one table for both.
TEST_F(CameraRunTest, PerceptualIntentReadsAsTheColorimetricOne)
{
    std::vector<DeviceValue> devices = {{0, 0, 0}, {128 / 255.0, 128 / 255.0, 128 / 255.0}, {1, 1, 1}};
    for (int i = 0; i < chart->count(); ++i)
        devices.push_back({chart->rgb[3 * i] / 255.0, chart->rgb[3 * i + 1] / 255.0, chart->rgb[3 * i + 2] / 255.0});
    const Result& v4 = results[1];
    ASSERT_EQ(v4.code, kEngineOk) << engineResultCodeName(v4.code);
    EXPECT_TRUE(perceptualReadsAsColorimetric(v4.profile, {devices[0], devices[1]}, 0.05));
    EXPECT_TRUE(perceptualReadsAsColorimetric(v4.profile, devices, 0.1));

    const Result& v2 = results[0];
    ASSERT_EQ(v2.code, kEngineOk) << engineResultCodeName(v2.code);
    const std::vector<TagEntry> tags = tagTable(v2.profile);
    const TagEntry* a2b0 = findTag(tags, "A2B0");
    const TagEntry* a2b1 = findTag(tags, "A2B1");
    ASSERT_TRUE(a2b0 && a2b1);
    EXPECT_EQ(a2b1->offset, a2b0->offset);
}

TEST_F(CameraRunTest, ProgressStaysWithinTheTotal)
{
    for (const Result& r : results) {
        ASSERT_FALSE(r.progress.empty());
        for (int32_t p : r.progress) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 1000);
        }
        EXPECT_EQ(r.progress.back(), 1000);
    }
}

TEST(ProfileDispatchTest, ScannerTypeTakesTheLookupTableRunFrom140Patches)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // An abort at the first poll shows which run took the data: the scanner
    // run polls in its polynomial gamma search, the camera run in the optimiser.
    const struct {
        int patches;
        EngineCode expected;
    } cases[] = {{140, kEngineGammaSearchAborted}, {139, kEngineFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patches);
        const std::string pix = base + "/d" + std::to_string(c.patches) + ".pix";
        const std::string cie = base + "/d" + std::to_string(c.patches) + ".cie";
        ASSERT_TRUE(writeChartFiles(makeSyntheticChart(c.patches), pix, cie));
        const std::string profile = base + "/p" + std::to_string(c.patches) + ".icc";
        RunRecords records(pix, cie, profile, kProfileScanner, false);
        FakeProfilingRun run;
        run.stopAfterPolls = 0;
        ScopedRun scoped(run);
        EXPECT_EQ(RunProfileRequest(&records.request), c.expected);
        EXPECT_EQ(records.options.profileType, c.patches >= 140 ? kProfileScanner : kProfilePhotography);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(profile)));
    }
}

TEST(ProfileDispatchTest, ScannerLookupTableProfileOpensAndFitsTheChart)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    const SyntheticChart chart = makeSyntheticChart(140);
    ASSERT_TRUE(writeChartFiles(chart, base + "/s.pix", base + "/s.cie"));
    RunRecords records(base + "/s.pix", base + "/s.cie", base + "/scanner.icc", kProfileScanner, false);
    ASSERT_EQ(RunProfileRequest(&records.request), kEngineOk);
    const QByteArray profile = readFile(dir.path() + "/scanner.icc");
    const std::vector<TagEntry> tags = tagTable(profile);
    const TagEntry* a2b0 = findTag(tags, "A2B0");
    ASSERT_NE(a2b0, nullptr);
    EXPECT_EQ(fourCC(be32(profile, a2b0->offset)), "mft2");
    EXPECT_EQ(be16(profile, a2b0->offset + 48), 4096) << "input table entries of the lookup-table layout";
    const double mean = meanThroughProfile(profile, chart);
    ASSERT_GE(mean, 0);
    EXPECT_LT(mean, 3.0);
}

// A device file with "nan" for one RGB value once carried NaN into the
// scanner run's gamut table; the run now makes a profile lcms2 opens.
TEST(ProfileDispatchTest, ScannerRunOnGrayDeviceValuesMakesASoundProfileAndFigures)
{
    // A 150-patch pair whose device values are all gray (one of them "nan",
    // which reads as no number), and the same pair all gray.
    QTemporaryDir dir;
    const std::string pix = testsupport::sharedDataPath("found-inputs/engine-pair-nan-rgb.pix").toStdString();
    const std::string cie = testsupport::sharedDataPath("found-inputs/engine-pair-nan-rgb.cie").toStdString();
    QByteArray gray = readFile(QString::fromStdString(pix));
    ASSERT_TRUE(gray.contains("nan 207.57"));
    gray.replace("nan 207.57", "207.57 207.57");
    const std::string grayPix = dir.path().toStdString() + "/gray.pix";
    QFile grayFile(QString::fromStdString(grayPix));
    ASSERT_TRUE(grayFile.open(QIODevice::WriteOnly) && grayFile.write(gray) == gray.size());
    grayFile.close();

    for (const std::string& devicePath : {pix, grayPix})
        for (int degree : {1, 5}) {
            SCOPED_TRACE(devicePath + ", degree " + std::to_string(degree));
            const std::string profilePath = dir.path().toStdString() + "/gray.icc";
            RunRecords records(devicePath, cie, profilePath, kProfileScanner, false);
            records.prefs.poly_quality = degree;
            ASSERT_EQ(RunProfileRequest(&records.request), kEngineOk);
            EXPECT_TRUE(std::isfinite(records.stats.meanDeltaE));
            EXPECT_GT(records.stats.meanDeltaE, 0.0f);
            EXPECT_GE(records.stats.maxDeltaE, records.stats.meanDeltaE);
            const QByteArray profile = readFile(QString::fromStdString(profilePath));
            const double middle[3] = {0.5, 0.5, 0.5};
            double lab[3];
            ASSERT_TRUE(lcmsEvaluate(profile, middle, lab));
            for (double v : lab)
                EXPECT_TRUE(std::isfinite(v));
        }
}

TEST(MatrixProfileTest, RedDeviceValueMapsToTheRedColorant)
{
    QTemporaryDir dir;
    CameraSimulation camera;
    camera.linear = true;
    const SyntheticChart chart = makeSyntheticChart(140, camera);
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(writeChartFiles(chart, base + "/m.pix", base + "/m.cie"));
    RunRecords records(base + "/m.pix", base + "/m.cie", base + "/matrix.icc", kProfileScanner, false);
    records.prefs.poly_quality = 1;
    records.prefs.iterate_on_gamma = records.prefs.iterate_on_gamma_basic = 0;
    ASSERT_EQ(RunProfileRequest(&records.request), kEngineOk);
    const QByteArray profile = readFile(dir.path() + "/matrix.icc");
    ASSERT_EQ(fourCC(be32(profile, 20)), "XYZ ");

    // The camera's red primary: the first column of the inverse of its matrix.
    const double* m = camera.matrix;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double red[3] = {(m[4] * m[8] - m[5] * m[7]) / det, -(m[3] * m[8] - m[5] * m[6]) / det,
                           (m[3] * m[7] - m[4] * m[6]) / det};
    const double device[3] = {1, 0, 0};
    double xyz[3];
    ASSERT_TRUE(lcmsEvaluate(profile, device, xyz));
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(xyz[c], red[c], 2e-3) << c;
}

TEST(QuickProfileTest, LinearPreviewIsNamedAndOpens)
{
    const SyntheticChart chart = makeSyntheticChart(24);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    float mean = -1, max = -1;
    const EngineCode code = CreateQuickProfile(&buffer, &size, "", "Copyright test", chart.count(), nullptr, nullptr,
                                               chart.rgb.data(), chart.xyz.data(), true, &mean, &max, nullptr,
                                               nullptr, nullptr, nullptr);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(buffer, &std::free);
    ASSERT_EQ(code, kEngineOk) << engineResultCodeName(code);
    ASSERT_NE(buffer, nullptr);
    const QByteArray profile(reinterpret_cast<const char*>(buffer), int(size));
    EXPECT_EQ(profileDescription(profile), "QuickProfile v4.icc");
    EXPECT_EQ(be32(profile, 8), 0x04400000u);
    EXPECT_EQ(fourCC(be32(profile, 80)), "????");
    double xyz[3];
    const double white[3] = {chart.rgb[54] / 255, chart.rgb[55] / 255, chart.rgb[56] / 255};
    EXPECT_TRUE(lcmsEvaluate(profile, white, xyz));
    EXPECT_TRUE(
        perceptualReadsAsColorimetric(profile, {{0, 0, 0}, {0.5, 0.5, 0.5}, {white[0], white[1], white[2]}}, 0.05));
    EXPECT_GE(mean, 0.0f);
    EXPECT_GE(max, mean);
}

TEST(QuickProfileTest, MissingPatchesGiveMinusOne)
{
    const SyntheticChart chart = makeSyntheticChart(24);
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(CreateQuickProfile(&buffer, &size, "", "", 0, nullptr, nullptr, chart.rgb.data(), chart.xyz.data(),
                                 true, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kEngineFailed);
    EXPECT_EQ(CreateQuickProfile(&buffer, &size, "", "", 24, nullptr, nullptr, nullptr, chart.xyz.data(), true,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              kEngineFailed);
    EXPECT_EQ(buffer, nullptr);
}

TEST(ProfilingCallbacksTest, ProgressIsPostedInTenthsOfAPercentOnlyWhileARunIsActive)
{
    FakeProfilingRun run;
    profilingProgress(50, 100);
    EXPECT_EQ(profilingAbortRequested(), 0);
    {
        ScopedRun scoped(run);
        profilingProgress(50, 100);
        profilingProgress(1, 3);
        profilingProgress(5, 0);
        run.stopAfterPolls = 0;
        EXPECT_NE(profilingAbortRequested(), 0);
    }
    EXPECT_EQ(run.posted, (std::vector<int32_t>{500, 330, 0}));
}

TEST(CameraModelNameTest, KnownModelsAreRewritten)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"NIKON CORPORATION NIKON D850", "NIKON D850"},
        {"Canon Canon EOS REBEL T5i", "Canon EOS 700D"},
        {"Hasselblad H5D-50c", "Hasselblad 50-15-Coated5"},
        {"Leaf Aptus-II 7", "Leaf AFi-II 7"},
        {"Sony ILCE-7RM3", "Sony ILCE-7RM3"},
        {"", kUnknownCameraModel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(dcpCameraModelName(c.in), c.out);
    }
}

TEST(TransferCurveTest, ShallowRedCurveIsRefused)
{
    for (uint16_t entry : {uint16_t(25), uint16_t(26)}) {
        SCOPED_TRACE(entry);
        std::vector<uint16_t> curve(65536);
        for (size_t i = 0; i < curve.size(); ++i)
            curve[i] = uint16_t(std::min<size_t>(65535, i * entry / 255));
        uint16_t* curves[1] = {curve.data()};
        const TransferCurves transfer{1, 65536, curves};
        MeasurementSet a, b;
        initMeasurementSet(&a);
        initMeasurementSet(&b);
        ASSERT_EQ(allocSamples(&a, 1), resultSuccess);
        ASSERT_EQ(allocSamples(&b, 1), resultSuccess);
        a.samples[0].device[0] = b.samples[0].device[0] = 255.0f; // index 65535 of the curve
        const bool applied = applyTransferCurves(transfer, &a, &b);
        EXPECT_EQ(applied, entry == 26);
        EXPECT_FLOAT_EQ(a.samples[0].device[0], applied ? curve[65535] / 257.0f : 255.0f);
        freeMeasurementSet(&a);
        freeMeasurementSet(&b);
    }
}

TEST(GrayProfileTest, NeutralChartGivesAGrayIccProfileWithItsStatistics)
{
    // Gray steps of a camera with gamma 2.2: device level v reads L* of (v / 255)^2.2.
    const int steps = 11;
    MeasurementSet device, measured;
    initMeasurementSet(&device);
    initMeasurementSet(&measured);
    ASSERT_EQ(allocSamples(&device, steps), resultSuccess);
    ASSERT_EQ(allocSamples(&measured, steps), resultSuccess);
    device.deviceSpace = sigRGB;
    device.deviceChannels = 3;
    measured.deviceSpace = sigLab;
    for (int i = 0; i < steps; ++i) {
        const float v = 255.0f * float(steps - 1 - i) / float(steps - 1);
        const char* control = i == 0 ? "LC" : i == steps - 1 ? "BK" : "GB";
        for (MeasurementSet* set : {&device, &measured}) {
            std::snprintf(set->samples[i].name, kSampleNameSize, "A%d", i + 1);
            std::snprintf(set->samples[i].control, kSampleControlSize, "%s", control);
            set->samples[i].device[0] = set->samples[i].device[1] = set->samples[i].device[2] = v;
        }
        const float Y = 100.0f * std::pow(v / 255.0f, 2.2f);
        const float xyz[3] = {0.96422f * Y, Y, 0.82521f * Y};
        xyzToLab(xyz, measured.samples[i].Lab);
    }
    ScanPrefs prefs{};
    setRunScanPrefs(prefs);
    ProfileOptions options{};
    options.writeDcp = 1;
    FitStatistics stats{};
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    const EngineCode code = CreateProfileInMemory(&device, &measured, &buffer, &size, "gray", "Copyright test", &prefs,
                                                  &options, &stats, nullptr);
    std::unique_ptr<uint8_t, decltype(&std::free)> owned(buffer, &std::free);
    freeMeasurementSet(&device);
    freeMeasurementSet(&measured);
    ASSERT_EQ(code, kEngineOk) << engineResultCodeName(code);
    const QByteArray profile(reinterpret_cast<const char*>(buffer), int(size));
    EXPECT_EQ(fourCC(be32(profile, 16)), "GRAY");
    cmsHPROFILE h = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    ASSERT_NE(h, nullptr) << "lcms2 refused the gray profile";
    cmsCloseProfile(h);
    EXPECT_GE(stats.meanDeltaE, 0.0f);
    EXPECT_LT(stats.meanDeltaE, 1.0f);
    EXPECT_GE(stats.maxDeltaE, stats.meanDeltaE);
    EXPECT_GE(stats.maxGrayBalance, stats.meanGrayBalance);
}

namespace {

using testsupport::exiftoolAccepts;

// Read by the framework, written again by it and read once more: the same content.
void expectFrameworkRoundTrip(const QString& path, bool dual)
{
    std::unique_ptr<tSRO_ColorProfileDCP> read(tSRO_ColorProfileDCP::createFromPath(path));
    ASSERT_TRUE(read && read->isValid());
    EXPECT_EQ(read->hasDualCalibration(), dual);
    EXPECT_FALSE(read->colorMatrix1() == tSRO_ColorProfileDCP::Matrix{});
    ASSERT_TRUE(read->serialize());
    std::unique_ptr<tSRO_ColorProfileDCP> again(tSRO_ColorProfileDCP::createFromData(read->data()));
    ASSERT_TRUE(again && again->isValid());
    EXPECT_TRUE(again->colorMatrix1() == read->colorMatrix1());
    EXPECT_TRUE(again->colorMatrix2() == read->colorMatrix2());
    EXPECT_EQ(again->toneCurve(), read->toneCurve());
    EXPECT_EQ(again->hueSatMap1(), read->hueSatMap1());
}

} // namespace

TEST(DcpRunTest, SingleAndGrayDcpAreReadByExiftoolAndTheFramework)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    ASSERT_TRUE(writeChartFiles(makeSyntheticChart(24), base + "/c.pix", base + "/c.cie"));
    RunRecords camera(base + "/c.pix", base + "/c.cie", base + "/single.dcp", kProfilePhotography, false);
    camera.options.writeDcp = 1;
    ASSERT_EQ(RunProfileRequest(&camera.request), kEngineOk);
    EXPECT_TRUE(exiftoolAccepts(exiftool, dir.filePath("single.dcp")));
    expectFrameworkRoundTrip(dir.filePath("single.dcp"), false);

    // Neutral device values: the gray DCP with a tone curve only.
    SyntheticChart gray = makeSyntheticChart(24);
    for (int i = 0; i < gray.count(); ++i)
        gray.rgb[3 * i + 1] = gray.rgb[3 * i + 2] = gray.rgb[3 * i];
    ASSERT_TRUE(writeChartFiles(gray, base + "/g.pix", base + "/g.cie"));
    RunRecords grayRun(base + "/g.pix", base + "/g.cie", base + "/gray.dcp", kProfilePhotography, false);
    grayRun.options.writeDcp = 1;
    ASSERT_EQ(RunProfileRequest(&grayRun.request), kEngineOk);
    EXPECT_TRUE(exiftoolAccepts(exiftool, dir.filePath("gray.dcp")));
    std::unique_ptr<tSRO_ColorProfileDCP> read(tSRO_ColorProfileDCP::createFromPath(dir.filePath("gray.dcp")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toneCurve().size(), 256u);
}

TEST(DcpRunTest, DualIlluminantDcpFromTwoShotsOfASpectralChart)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // The measured spectra of a ColorChecker, their columns under the name our reader knows.
    QByteArray text = readFile(testsupport::sharedDataPath("camera-sim/cc24.cie"));
    text.replace("SPEC_", "SPECTRAL_NM_");
    const QString spectraPath = dir.filePath("cc24.cie");
    {
        QFile f(spectraPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    MeasurementSet reference;
    initMeasurementSet(&reference);
    ASSERT_EQ(readMeasurementFile(spectraPath.toUtf8().constData(), &reference), resultSuccess);
    ASSERT_TRUE(reference.hasSpectra);
    const int n = reference.sampleCount;

    // Two shots of the chart, the second under a warmer light; the reference
    // file holds the spectra twice.
    MeasurementSet device, measured;
    initMeasurementSet(&device);
    initMeasurementSet(&measured);
    ASSERT_EQ(allocSamples(&device, 2 * n), resultSuccess);
    ASSERT_EQ(copyMeasurementSet(&reference, &measured), resultSuccess);
    ASSERT_EQ(resizeSamples(&measured, 2 * n), resultSuccess);
    device.deviceSpace = sigRGB;
    device.deviceChannels = 3;
    const CameraSimulation camera;
    const double warm[3] = {1.25, 1.0, 0.6};
    for (int i = 0; i < 2 * n; ++i) {
        const MeasurementSample& patch = reference.samples[i % n];
        measured.samples[i] = patch;
        std::snprintf(measured.samples[i].name, kSampleNameSize, "%c%d", 'A' + i / 26, i % 26 + 1);
        std::snprintf(measured.samples[i].control, kSampleControlSize, "%s", i % n == 18 ? "LC" : "N");
        const double xyz[3] = {patch.XYZ[0], patch.XYZ[1], patch.XYZ[2]};
        double rgb[3];
        camera.deviceFromXYZ(xyz, rgb);
        MeasurementSample& d = device.samples[i];
        std::memcpy(d.name, measured.samples[i].name, sizeof d.name);
        std::memcpy(d.control, measured.samples[i].control, sizeof d.control);
        for (int c = 0; c < 3; ++c)
            d.device[c] = float(std::min(255.0, rgb[c] * (i < n ? 1.0 : warm[c])));
    }
    const std::string pix = base + "/dual.pix", cie = base + "/dual.cie";
    ASSERT_EQ(writeMeasurementFile(&device, pix.c_str(), kWriteSampleLoc | kWriteRGB | kWriteControl, 0, nullptr),
              resultSuccess);
    ASSERT_EQ(writeMeasurementFile(&measured, cie.c_str(), kWriteSampleLoc | kWriteSpectrum | kWriteXYZ | kWriteControl,
                                   0, nullptr),
              resultSuccess);
    freeMeasurementSet(&reference);
    freeMeasurementSet(&device);
    freeMeasurementSet(&measured);

    auto targets = std::make_unique<TargetTable>();
    targets->count = 2;
    targets->firstPatch[1] = n;
    RunRecords records(pix, cie, base + "/dual.dcp", kProfilePhotography, false);
    records.options.writeDcp = 1;
    records.options.illuminantMode = 1;
    records.options.targets = targets.get();
    ASSERT_EQ(RunProfileRequest(&records.request), kEngineOk);
    EXPECT_TRUE(exiftoolAccepts(exiftool, dir.filePath("dual.dcp")));
    expectFrameworkRoundTrip(dir.filePath("dual.dcp"), true);
}

namespace {
struct QuickProgressLog {
    std::vector<std::pair<int32_t, int32_t>> reports;
};
void logQuickProgress(void* context, int32_t done, int32_t total)
{
    static_cast<QuickProgressLog*>(context)->reports.emplace_back(done, total);
}
int32_t stopAtOnce()
{
    return 1;
}
} // namespace

TEST(QuickProfileTest, CameraPreviewReportsThroughItsContextAndStopsOnAbort)
{
    const SyntheticChart chart = makeSyntheticChart(24);
    QuickProgressLog log;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    const EngineCode code = CreateQuickProfile(&buffer, &size, "", "", chart.count(), nullptr, nullptr, chart.rgb.data(),
                                               chart.xyz.data(), false, nullptr, nullptr, &log, logQuickProgress,
                                               stopAtOnce, nullptr);
    std::free(buffer);
    EXPECT_EQ(code, kEngineFailed) << "the optimiser's abort code";
    ASSERT_FALSE(log.reports.empty());
    for (const auto& [done, total] : log.reports) {
        EXPECT_GE(done, 0);
        EXPECT_LE(done, total);
    }
    EXPECT_EQ(log.reports.front(), std::make_pair(0, 10000)) << "the run's start, once its white is known";

    // Without an output buffer nothing is done.
    MeasurementSet empty;
    initMeasurementSet(&empty);
    ProfileOptions options{};
    EXPECT_EQ(CreateProfileInMemory(&empty, &empty, nullptr, &size, "x", "", nullptr, &options, nullptr, nullptr),
              kEngineOk);
}

TEST(DcpRunTest, ForwardMatricesRenderEachLightAsWellAsTheColourMatrices)
{
    const std::string folder = testsupport::sharedDataPath("camera-sim").toStdString();
    const std::vector<camsim::Patch> patches = camsim::readChart(folder + "/ccsg.cie");
    if (patches.size() != 140) {
        if (testsupport::checkersRequired())
            FAIL() << "camera simulation data missing (../shared/data/camera-sim)";
        GTEST_SKIP() << "camera simulation data missing";
    }
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString();
    // The chart's spectra, their columns under the name our reader knows.
    QByteArray text = readFile(QString::fromStdString(folder + "/ccsg.cie"));
    text.replace("SPEC_", "SPECTRAL_NM_");
    MeasurementSet reference;
    initMeasurementSet(&reference);
    {
        QFile f(dir.filePath("ccsg.cie"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_EQ(readMeasurementFile(dir.filePath("ccsg.cie").toUtf8().constData(), &reference), resultSuccess);
    std::vector<std::vector<double>> reflectances;
    for (const camsim::Patch& p : patches)
        reflectances.push_back(p.reflectance);

    struct Shot {
        const float* light;
        int code;
    };
    // One shot per light, one after the other in the run's files.
    auto run = [&](const std::vector<Shot>& shots, const std::string& name) -> QByteArray {
        const int n = reference.sampleCount, total = n * int(shots.size());
        MeasurementSet device, measured;
        initMeasurementSet(&device);
        initMeasurementSet(&measured);
        allocSamples(&device, total);
        copyMeasurementSet(&reference, &measured);
        resizeSamples(&measured, total);
        device.deviceSpace = sigRGB;
        device.deviceChannels = 3;
        for (size_t s = 0; s < shots.size(); ++s) {
            const SyntheticChart sim = camsim::loadCameraSimChart(folder, shots[s].light);
            for (int i = 0; i < n; ++i) {
                const int k = int(s) * n + i;
                measured.samples[k] = reference.samples[i];
                std::snprintf(measured.samples[k].control, kSampleControlSize, "%s", sim.controls[size_t(i)].c_str());
                MeasurementSample& d = device.samples[k];
                std::memcpy(d.name, measured.samples[k].name, sizeof d.name);
                std::memcpy(d.control, measured.samples[k].control, sizeof d.control);
                for (int c = 0; c < 3; ++c)
                    d.device[c] = float(sim.rgb[size_t(3 * i + c)]);
            }
        }
        const std::string pix = base + "/" + name + ".pix", cie = base + "/" + name + ".cie";
        writeMeasurementFile(&device, pix.c_str(), kWriteSampleLoc | kWriteRGB | kWriteControl, 0, nullptr);
        writeMeasurementFile(&measured, cie.c_str(), kWriteSampleLoc | kWriteSpectrum | kWriteXYZ | kWriteControl, 0,
                             nullptr);
        freeMeasurementSet(&device);
        freeMeasurementSet(&measured);
        TargetTable targets{};
        targets.count = int(shots.size());
        targets.firstPatch[1] = n;
        RunRecords records(pix, cie, base + "/" + name + ".dcp", kProfilePhotography, false);
        records.options.writeDcp = 1;
        records.options.autoExposure = 1;
        records.options.illuminantMode = shots.size() > 1 ? 1 : 0;
        records.options.targets = shots.size() > 1 ? &targets : nullptr;
        EXPECT_EQ(RunProfileRequest(&records.request), kEngineOk);
        return readFile(QString::fromStdString(base + "/" + name + ".dcp"));
    };
    const struct {
        const char* name;
        std::vector<Shot> shots;
    } cases[] = {
        {"single D50", {{cie::kIlluminantD50_5nm, 1}}},
        {"dual D65 and A", {{cie::kIlluminantD65_5nm, 3}, {cie::kIlluminantA5nm, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = run(c.shots, c.shots.size() > 1 ? "dual" : "single");
        const tSRO_ColorProfileDCP forward(bytes);
        ASSERT_FALSE(forward.forwardMatrix1() == tSRO_ColorProfileDCP::Matrix{}) << "written with forward matrices";
        tSRO_ColorProfileDCP colour(bytes);
        colour.setForwardMatrix1({});
        colour.setForwardMatrix2({});
        for (const Shot& shot : c.shots) {
            SCOPED_TRACE(shot.code);
            const SyntheticChart sim = camsim::loadCameraSimChart(folder, shot.light);
            std::vector<dngjudge::Rgb> camera;
            for (int i = 0; i < sim.count(); ++i)
                camera.push_back({sim.rgb[size_t(3 * i)] / 255, sim.rgb[size_t(3 * i + 1)] / 255,
                                  sim.rgb[size_t(3 * i + 2)] / 255});
            const dngjudge::Rgb white = {sim.white[0] / 255, sim.white[1] / 255, sim.white[2] / 255};
            const std::vector<dngjudge::Lab> ref = dngjudge::adaptedReference(reflectances, shot.code);
            const dngjudge::Figures byForward = dngjudge::judge(dngjudge::render(forward, camera, white), ref);
            const dngjudge::Figures byColour = dngjudge::judge(dngjudge::render(colour, camera, white), ref);
            ASSERT_TRUE(byForward.judged && byColour.judged);
            std::printf("%s light %d: forward %.2f / %.2f, colour %.2f / %.2f\n", c.name, shot.code, byForward.mean,
                        byForward.max, byColour.mean, byColour.max);
            EXPECT_LE(byForward.mean, byColour.mean + 0.1);
            EXPECT_LT(byColour.mean, 2.0) << "the profile itself is sound";
        }
    }
    freeMeasurementSet(&reference);
}
