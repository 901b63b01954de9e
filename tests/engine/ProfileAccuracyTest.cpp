// How good the written profiles are, as a user of the file sees them: a
// simulated shot of the ColorChecker SG (a real camera's sensitivities under
// D50, ../shared/data/camera-sim) profiled by each run, every profile judged
// by lcms2 alone (absolute intent, one exposure factor, CIEDE2000 against the
// reference). The bar is a plain 3 x 3 matrix fitted to the same patches
// (mean 0.8, maximum 3.4); the dark patches must not fall behind the others,
// the white must read L* 100, and what a run reports must be what the file gives.
#include "engine/ProfileEntries.h"
#include "engine/ScanPrefs.h"
#include "tests/engine/CameraSimChart.h"

#include "colour/PrivateWorkingFolder.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

constexpr double kMatrixFloorMean = 0.8;
constexpr double kMatrixFloorMax = 3.4;
constexpr double kReportTolerance = 0.05;

struct WrittenProfile {
    EngineCode code = kEngineFailed;
    std::vector<uint8_t> bytes;
    FitStatistics stats{};
};

enum class Profiled { CameraArtRepro, CameraPhotography, ScannerLut, ScannerMatrix, QuickLinear };

class ProfileAccuracy : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        chart_ = camsim::loadCameraSimChart(testsupport::sharedDataPath("camera-sim").toStdString());
    }

    static void TearDownTestSuite()
    {
        std::remove(pix_.c_str());
        std::remove(cie_.c_str());
    }

    // Each profile made once, when a test first asks for it.
    static const WrittenProfile& profile(Profiled run)
    {
        auto found = profiles_.find(run);
        if (found != profiles_.end())
            return found->second;
        if (pix_.empty()) {
            pix_ = workingFilePath(uniqueWorkingFileName("simulated", ".pix"));
            cie_ = workingFilePath(uniqueWorkingFileName("simulated", ".cie"));
            if (!writeChartFiles(chart_, pix_, cie_))
                pix_ = cie_ = "/nonexistent";
        }
        return profiles_[run] = run == Profiled::QuickLinear ? quickProfile() : runProfile(run, pix_, cie_);
    }

    // The live preview's linear profile, from the patch values as the chart view hands them over.
    static WrittenProfile quickProfile()
    {
        WrittenProfile quick;
        uint8_t* buffer = nullptr;
        uint32_t size = 0;
        quick.code = CreateQuickProfile(&buffer, &size, "QuickProfile", "Copyright test", chart_.count(), nullptr,
                                        nullptr, chart_.rgb.data(), chart_.xyz.data(), true, &quick.stats.meanDeltaE,
                                        &quick.stats.maxDeltaE, nullptr, nullptr, nullptr, nullptr);
        if (buffer)
            quick.bytes.assign(buffer, buffer + size);
        std::free(buffer);
        return quick;
    }

    static WrittenProfile runProfile(Profiled run, const std::string& pix, const std::string& cie)
    {
        const std::string path = workingFilePath(uniqueWorkingFileName("accuracy", ".icc"));
        ScanPrefs prefs{};
        setRunScanPrefs(prefs);
        ProfileOptions options{};
        options.profileType = run == Profiled::CameraArtRepro ? kProfileArtRepro
            : run == Profiled::CameraPhotography               ? kProfilePhotography
                                                          : kProfileScanner;
        if (run == Profiled::ScannerMatrix)
            prefs.poly_quality = 1;
        options.formula = 2;
        options.connectionSpace = sigLab;
        options.skipLutWriter = 1;
        options.cameraModel = "Simulated Camera";
        WrittenProfile out;
        const ProfileRequest request{pix.c_str(), cie.c_str(), nullptr, path.c_str(), iccSignature("tSRO"),
                                     "Copyright test", &prefs, &options, &out.stats, nullptr};
        out.code = RunProfileRequest(&request);
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            out.bytes.assign(bytes.begin(), bytes.end());
        }
        file.remove();
        return out;
    }

    void SetUp() override
    {
        if (chart_.count() != 140) {
            if (testsupport::checkersRequired())
                FAIL() << "camera simulation data missing (../shared/data/camera-sim)";
            GTEST_SKIP() << "camera simulation data missing (../shared/data/camera-sim)";
        }
    }

    // The mean of the judge's differences over the patches whose CONTROL begins with `prefix`; -1 without any.
    static double groupMean(const camsim::Judgement& j, const char* prefix)
    {
        double sum = 0;
        int n = 0;
        for (int i = 0; i < chart_.count(); ++i)
            if (chart_.controls[size_t(i)].rfind(prefix, 0) == 0) {
                sum += j.dE[size_t(i)];
                ++n;
            }
        return n ? sum / n : -1.0;
    }

    static SyntheticChart chart_;
    static std::string pix_, cie_;
    static std::map<Profiled, WrittenProfile> profiles_;
};

SyntheticChart ProfileAccuracy::chart_;
std::string ProfileAccuracy::pix_, ProfileAccuracy::cie_;
std::map<Profiled, WrittenProfile> ProfileAccuracy::profiles_;

} // namespace

TEST_F(ProfileAccuracy, CameraProfilesAreAtLeastAsGoodAsAMatrixAndReportWhatTheFileGives)
{
    const struct {
        const char* name;
        Profiled run;
    } cases[] = {{"Art Repro (default)", Profiled::CameraArtRepro}, {"Photography", Profiled::CameraPhotography}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WrittenProfile& p = profile(c.run);
        ASSERT_EQ(p.code, kEngineOk);
        const camsim::Judgement j = camsim::judgeProfile(p.bytes, chart_);
        ASSERT_TRUE(j.opened) << "lcms2 refused the profile";
        EXPECT_LE(j.mean, kMatrixFloorMean);
        EXPECT_LE(j.max, kMatrixFloorMax);
        EXPECT_LE(j.darkMean, 2 * j.otherMean) << "dark patches " << j.darkMean << ", the others " << j.otherMean;
        EXPECT_NEAR(j.whiteL, 100.0, 0.1);
        EXPECT_NEAR(p.stats.meanDeltaE, j.mean, kReportTolerance);
        EXPECT_NEAR(p.stats.maxDeltaE, j.max, kReportTolerance);
        EXPECT_NEAR(p.stats.meanWhiteDeltaE, groupMean(j, "LC"), kReportTolerance);
        EXPECT_NEAR(p.stats.meanBlackDeltaE, groupMean(j, "BK"), kReportTolerance);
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
        ASSERT_EQ(p.code, kEngineOk);
        const camsim::Judgement j = camsim::judgeProfile(p.bytes, chart_);
        ASSERT_TRUE(j.opened) << "lcms2 refused the profile";
        EXPECT_LE(j.mean, kMatrixFloorMean);
        EXPECT_LE(j.max, kMatrixFloorMax);
        EXPECT_LE(j.darkMean, 2 * j.otherMean) << "dark patches " << j.darkMean << ", the others " << j.otherMean;
        // CIEDE2000 was asked: the figures are in it, measured on the file.
        EXPECT_NEAR(p.stats.meanDeltaE, j.mean, kReportTolerance);
        EXPECT_NEAR(p.stats.maxDeltaE, j.max, kReportTolerance);
    }
    // The lookup table's white, read through its input and output tables.
    EXPECT_NEAR(camsim::judgeProfile(profile(Profiled::ScannerLut).bytes, chart_).whiteL, 100.0, 0.1);
}
