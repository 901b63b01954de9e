// How good the written profiles are, as a user of the file sees them: a
// simulated shot of the ColorChecker SG (a real camera's sensitivities under
// D50, ../shared/data/camera-sim) profiled by each run, every profile judged
// by lcms2 alone (absolute intent, one exposure factor, CIEDE2000 against the
// reference). The bar is a plain 3 x 3 matrix fitted to the same patches
// (mean 0.8, maximum 3.4); the dark patches must not fall behind the others,
// the white must read L* 100, and what a run reports must be what the file
// gives. The shot comes as a raw file holds it (linear) and as a JPEG or TIFF
// holds it (encoded by a transfer curve).
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/CameraSimChart.h"
#include "tests/engine/ShotFamily.h"

#include "colour/PrivateWorkingFolder.h"
#include "TestSupport.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

namespace {

constexpr double kMatrixFloorMean = 0.8;
constexpr double kMatrixFloorMax = 3.4;
constexpr double kReportTolerance = 0.05;
// A higher polynomial quality is no worse than the default by more than this share.
constexpr double kHigherQualityShare = 1.1;
constexpr int kDefaultQuality = 5;
// How much further off a log-like shot's camera profile may be than the
// linear values'.
constexpr double kLogLikeLoss = 0.25;

struct WrittenProfile {
    EngineCode code = kEngineFailed;
    std::vector<uint8_t> bytes;
    FitStatistics stats{};
};

enum class Profiled { CameraArtRepro, CameraPhotography, ScannerLut, ScannerMatrix, QuickLinear };
// The chart a profile is fitted to: the SG, the ColorChecker 24, or the SG
// with 70 mixtures of its patches (210 patches).
enum class Fitted { SG, CC24, Mixed };

using camsim::Encoding;

class ProfileAccuracy : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string folder = testsupport::sharedDataPath("camera-sim").toStdString();
        sg_ = camsim::loadCameraSimChart(folder);
        cc24_ = camsim::loadCameraSimChart(folder, camsim::Chart::CC24);
    }

    void SetUp() override
    {
        if (sg_.count() != 140 || cc24_.count() != 24) {
            if (testsupport::checkersRequired())
                FAIL() << "camera simulation data missing (../shared/data/camera-sim)";
            GTEST_SKIP() << "camera simulation data missing (../shared/data/camera-sim)";
        }
    }

    // The chart as a shot of it holds its values.
    static SyntheticChart shot(Fitted fitted, Encoding encoding)
    {
        const SyntheticChart& chart = fitted == Fitted::CC24 ? cc24_ : sg_;
        return camsim::encodedChart(fitted == Fitted::Mixed ? camsim::mixedChart(chart, 70) : chart, encoding);
    }

    // Each profile made once per test process, when a test first asks for it.
    static const WrittenProfile& profile(Profiled run, Encoding encoding = Encoding::Linear,
                                         int quality = kDefaultQuality, Fitted fitted = Fitted::SG)
    {
        const auto key = std::make_tuple(run, encoding, quality, fitted);
        auto found = profiles_.find(key);
        if (found != profiles_.end())
            return found->second;
        const SyntheticChart chart = shot(fitted, encoding);
        return profiles_[key] = run == Profiled::QuickLinear ? quickProfile(chart) : runProfile(run, chart, quality);
    }

    // The live preview's linear profile, from the patch values as the chart view hands them over.
    static WrittenProfile quickProfile(const SyntheticChart& chart)
    {
        WrittenProfile quick;
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        quick.code = CreateQuickProfile(&buffer, &size, "QuickProfile", "Copyright test", chart.count(), nullptr,
                                        nullptr, chart.rgb.data(), chart.xyz.data(), true, &quick.stats.meanDeltaE,
                                        &quick.stats.maxDeltaE, nullptr, nullptr, nullptr, nullptr);
        if (buffer)
            quick.bytes.assign(buffer, buffer + size);
        std::free(buffer);
        return quick;
    }

    static WrittenProfile runProfile(Profiled run, const SyntheticChart& chart, int quality)
    {
        WrittenProfile out;
        const std::string pix = workingFilePath(uniqueWorkingFileName("simulated", ".pix"));
        const std::string cie = workingFilePath(uniqueWorkingFileName("simulated", ".cie"));
        const std::string path = workingFilePath(uniqueWorkingFileName("accuracy", ".icc"));
        if (!writeChartFiles(chart, pix, cie))
            return out;
        ScanPrefs prefs{};
        setRunScanPrefs(prefs);
        prefs.poly_quality = run == Profiled::ScannerMatrix ? 1 : quality;
        ProfileOptions options{};
        options.profileType = run == Profiled::CameraArtRepro ? kProfileArtRepro
            : run == Profiled::CameraPhotography               ? kProfilePhotography
                                                          : kProfileScanner;
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.cameraModel = "Simulated Camera";
        const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, path.c_str(), iccSignature("tSRO"),
                                     "Copyright test", &prefs, &options, &out.stats, nullptr};
        out.code = RunProfileRequest(&request);
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            out.bytes.assign(bytes.begin(), bytes.end());
        }
        file.remove();
        std::remove(pix.c_str());
        std::remove(cie.c_str());
        return out;
    }

    // The profile judged on the chart it was fitted to (or on `judged`).
    static camsim::Judgement judge(const WrittenProfile& p, const SyntheticChart& judged)
    {
        EXPECT_EQ(p.code, kEngineOk);
        const camsim::Judgement j = camsim::judgeProfile(p.bytes, judged);
        EXPECT_TRUE(j.opened) << "lcms2 refused the profile";
        return j;
    }

    // The mean of the judge's differences over the patches whose CONTROL begins with `prefix`; -1 without any.
    static double groupMean(const camsim::Judgement& j, const SyntheticChart& chart, const char* prefix)
    {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < chart.count() && size_t(i) < j.dE.size(); ++i)
            if (chart.controls[size_t(i)].rfind(prefix, 0) == 0) {
                sum += j.dE[size_t(i)];
                ++n;
            }
        return n ? sum / n : -1.0;
    }

    // What the run reported is what the file gives.
    static void expectReported(const WrittenProfile& p, const camsim::Judgement& j)
    {
        EXPECT_NEAR(p.stats.meanDeltaE, j.mean, kReportTolerance);
        EXPECT_NEAR(p.stats.maxDeltaE, j.max, kReportTolerance);
    }

    static SyntheticChart sg_, cc24_;
    static std::map<std::tuple<Profiled, Encoding, int, Fitted>, WrittenProfile> profiles_;
};

SyntheticChart ProfileAccuracy::sg_, ProfileAccuracy::cc24_;
std::map<std::tuple<Profiled, Encoding, int, Fitted>, WrittenProfile> ProfileAccuracy::profiles_;

class EncodedShot : public ProfileAccuracy, public testing::WithParamInterface<Encoding> {};

} // namespace

TEST_F(ProfileAccuracy, CameraProfilesAreAtLeastAsGoodAsAMatrixAndReportWhatTheFileGives)
{
    for (const Profiled run : {Profiled::CameraArtRepro, Profiled::CameraPhotography}) {
        SCOPED_TRACE(run == Profiled::CameraArtRepro ? "Art Repro (default)" : "Photography");
        const WrittenProfile& p = profile(run);
        const camsim::Judgement j = judge(p, sg_);
        EXPECT_LE(j.mean, kMatrixFloorMean);
        EXPECT_LE(j.max, kMatrixFloorMax);
        EXPECT_LE(j.darkMean, 2 * j.otherMean) << "dark patches " << j.darkMean << ", the others " << j.otherMean;
        EXPECT_NEAR(j.whiteL, 100.0, 0.1);
        expectReported(p, j);
        EXPECT_NEAR(p.stats.meanWhiteDeltaE, groupMean(j, sg_, "LC"), kReportTolerance);
        EXPECT_NEAR(p.stats.meanBlackDeltaE, groupMean(j, sg_, "BK"), kReportTolerance);
    }
}

TEST_F(ProfileAccuracy, ScannerProfilesAreAtLeastAsGoodAsAMatrixAndReportWhatTheFileGives)
{
    const struct {
        const char* name;
        Profiled run;
    } cases[] = {{"lookup table", Profiled::ScannerLut}, {"matrix", Profiled::ScannerMatrix}, {"live preview", Profiled::QuickLinear}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WrittenProfile& p = profile(c.run);
        const camsim::Judgement j = judge(p, sg_);
        EXPECT_LE(j.mean, kMatrixFloorMean);
        EXPECT_LE(j.max, kMatrixFloorMax);
        EXPECT_LE(j.darkMean, 2 * j.otherMean) << "dark patches " << j.darkMean << ", the others " << j.otherMean;
        // CIEDE2000 was asked: the figures are in it, measured on the file.
        expectReported(p, j);
    }
    // The lookup table's white, read through its input and output tables.
    EXPECT_NEAR(judge(profile(Profiled::ScannerLut), sg_).whiteL, 100.0, 0.1);
}

// A JPEG's or TIFF's values: the camera profile finds the encoding and ends
// at least as good as the scanner's matrix on the same values, as good as on
// linear values; the lookup table stays below the matrix floor.
TEST_P(EncodedShot, CameraProfilesAreAtLeastAsGoodAsTheMatrixOnTheSameValues)
{
    const Encoding encoding = GetParam();
    const SyntheticChart chart = shot(Fitted::SG, encoding);
    const camsim::Judgement matrix = judge(profile(Profiled::ScannerMatrix, encoding), chart);
    for (const Profiled run : {Profiled::CameraArtRepro, Profiled::CameraPhotography}) {
        SCOPED_TRACE(run == Profiled::CameraArtRepro ? "Art Repro" : "Photography");
        const WrittenProfile& p = profile(run, encoding);
        const camsim::Judgement j = judge(p, chart);
        EXPECT_LE(j.mean, std::min(matrix.mean, kMatrixFloorMean));
        EXPECT_LE(j.max, matrix.max);
        EXPECT_NEAR(j.whiteL, 100.0, 0.1);
        expectReported(p, j);
    }
    const WrittenProfile& lut = profile(Profiled::ScannerLut, encoding);
    const camsim::Judgement j = judge(lut, chart);
    EXPECT_LE(j.mean, kMatrixFloorMean);
    EXPECT_LE(j.max, kMatrixFloorMax);
    expectReported(lut, j);
}

std::string encodingTestName(const testing::TestParamInfo<Encoding>& info)
{
    std::string name = camsim::encodingName(info.param);
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }),
               name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(Encodings, EncodedShot,
                         testing::Values(Encoding::Gamma22, Encoding::Gamma18, Encoding::Srgb, Encoding::AdobeRgb),
                         encodingTestName);

// Every quality the polynomial can be asked for: below the matrix floor and,
// above the default, no worse than the default by more than a tenth. The SG's
// 140 patches hold no more than the default's 55 terms.
namespace {
QStringList warned;
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warned << text;
}
} // namespace

TEST_F(ProfileAccuracy, EveryPolynomialQualityIsSound)
{
    const camsim::Judgement standard = judge(profile(Profiled::ScannerLut), sg_);
    for (int quality = 2; quality <= 9; ++quality) {
        SCOPED_TRACE("quality " + std::to_string(quality));
        warned.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&keepWarnings);
        const WrittenProfile& p = profile(Profiled::ScannerLut, Encoding::Linear, quality);
        qInstallMessageHandler(previous);
        // A quality the chart cannot hold falls back, and the log says so.
        if (quality > kDefaultQuality) {
            EXPECT_TRUE(warned.join('\n').contains(QStringLiteral("Polynomial quality %1 needs").arg(quality)))
                << warned.join('\n').toStdString();
        }
        const camsim::Judgement j = judge(p, sg_);
        EXPECT_LE(j.mean, kMatrixFloorMean);
        EXPECT_LE(j.max, kMatrixFloorMax);
        expectReported(p, j);
        if (quality > kDefaultQuality) {
            EXPECT_LE(j.mean, kHigherQualityShare * standard.mean);
            EXPECT_LE(j.max, kHigherQualityShare * standard.max);
        }
    }
}

// A chart of 210 patches holds the terms of quality 6: it is used, and sound.
TEST_F(ProfileAccuracy, AHigherQualityOnALargerChartIsSound)
{
    const SyntheticChart chart = shot(Fitted::Mixed, Encoding::Linear);
    const WrittenProfile& standard = profile(Profiled::ScannerLut, Encoding::Linear, kDefaultQuality, Fitted::Mixed);
    const WrittenProfile& p = profile(Profiled::ScannerLut, Encoding::Linear, 6, Fitted::Mixed);
    const camsim::Judgement base = judge(standard, chart);
    const camsim::Judgement j = judge(p, chart);
    EXPECT_NE(p.bytes, standard.bytes) << "quality 6 not used";
    EXPECT_LE(j.mean, kHigherQualityShare * base.mean);
    EXPECT_LE(j.max, kHigherQualityShare * base.max);
    expectReported(p, j);
}

// Flat, log-like shots of the ColorChecker 24 (white near device 135 and
// black near 50, or 130 and 60) and a low-contrast one (black lifted to 78):
// the power search finds no
// power for them and takes their values as linear, on which the camera
// profile missed the chart by 5 to 8 on average; through the neutrals'
// decoding it comes within a quarter of a unit of the profile of the linear
// values.
TEST_F(ProfileAccuracy, CameraProfilesOfLogLikeAndLowContrastShotsComeNearTheLinearOnes)
{
    const double linear =
        judge(profile(Profiled::CameraArtRepro, Encoding::Linear, kDefaultQuality, Fitted::CC24), cc24_).mean;
    for (const shotfamily::Curve curve :
         {shotfamily::Curve::LogDeep, shotfamily::Curve::LogFlat, shotfamily::Curve::LowContrast}) {
        SCOPED_TRACE(int(curve));
        SyntheticChart chart = cc24_;
        for (double& v : chart.rgb)
            v = 255.0 * shotfamily::encode(curve, v / 255.0);
        const camsim::Judgement j = judge(runProfile(Profiled::CameraArtRepro, chart, kDefaultQuality), chart);
        EXPECT_LE(j.mean, linear + kLogLikeLoss);
    }
}

// Colours the fit has not seen: a camera profile of the ColorChecker 24 judged
// on the SG shot at the same exposure, from linear values and from values in
// two encodings.
TEST_F(ProfileAccuracy, CameraProfilesOfTheColorChecker24HoldOnTheSG)
{
    const struct {
        Encoding encoding;
        double limit;
    } cases[] = {{Encoding::Linear, 1.0}, {Encoding::Srgb, 1.1}, {Encoding::AdobeRgb, 1.1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(camsim::encodingName(c.encoding));
        const SyntheticChart judged = shot(Fitted::SG, c.encoding);
        for (const Profiled run : {Profiled::CameraArtRepro, Profiled::CameraPhotography}) {
            SCOPED_TRACE(run == Profiled::CameraArtRepro ? "Art Repro" : "Photography");
            EXPECT_LE(judge(profile(run, c.encoding, kDefaultQuality, Fitted::CC24), judged).mean, c.limit);
        }
    }
}
