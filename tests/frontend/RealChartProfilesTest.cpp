// Camera ICC profiles of every real photograph of ../shared/data/real-charts
// and of each again turned a quarter and saved as a JPEG of quality 97 (as
// an editor saves it), made through the program's run as a new user makes
// them: the controller, its chart host and the chart item (no window), a new
// job of the shipped ColorChecker 24 with its defaults, the photograph
// dropped on it, the grid the program finds, START PROFILING, and the
// profile the job's default corrections rewrite. Both profiles are read by
// lcms2 where the chart's colours end, below its black and beyond its most
// saturated patches, where a user's photographs have their shadows and their
// strongest colours: the device's neutral ramp never falls and rises from
// device black up to the chart's black, device black is neutral and no
// lighter than the black patch, no device colour lighter than the black
// patch in one channel reads black, and no more of the photograph's own
// pixels read black than through Argyll's shaper and matrix profile made
// from the same sampled patches (and a point). Along the rays from device
// black to the primaries and secondaries the lightness never falls, and
// beyond the chart's white their colours keep the hue they have on the
// white's level. The chart's black reads no worse than the patches around
// it, and the photograph saved again as a JPEG of quality 90 gives profiles
// that judge the chart within a tenth plus a quarter of their mean of what
// the photograph's do (tests/frontend/ShotFamilyProfilesTest.cpp says why a
// quarter). The window's roads over a few of these photographs are
// tests/e2e/RoadRealChartsTest.cpp. Each photograph is a test of its own, so
// that they run side by side.
//
// OMBREL_KEEP_REAL_PROFILES_DIR keeps each profile (and Argyll's, and the
// patches it was made from) to look at (tests/frontend/ProgramProfiles.h).
#include "ProgramProfiles.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

using namespace programprofiles;

namespace {

const char* const kPhotographs[] = {
    "jarrelscy_IMG_20140613_203438.jpg", "jarrelscy_IMG_20140613_203444.jpg", "jarrelscy_IMG_20140613_203451.jpg",
    "jarrelscy_IMG_20140613_203500.jpg", "jarrelscy_IMG_20140613_203507.jpg", "jarrelscy_IMG_20140613_203518.jpg",
    "jarrelscy_IMG_20140613_203524.jpg", "pedro_img-colorchecker.jpg",        "pierrre_input.jpg",
    "bllanos_d3_wb.tif",                 "bllanos_d3_M_homog.tif",            "bllanos_550_rgb01.tif",
};

// What the ramp may fall by, and the share of a photograph's pixels (in
// points) it may read black beyond Argyll's profile of the same patches.
constexpr double kRampFall = 0.5;
// How far the mean of a photograph's profiles may move when it is saved again.
constexpr double kResaveChange = 0.1, kResaveShare = 0.25;
constexpr int kResaveQuality = 90;
constexpr double kMoreBlackPixels = 1.0;
// Black in L*, and the device values' steps along the ramp below the chart's black.
constexpr double kBlack = 1.0;
constexpr int kRisingStep = 8;
// Along a ray from device black to a primary or secondary, beyond the
// chart's white, a colour of more chroma than this keeps within kHueBound of
// the ray's hue on the white's level. The model's own hue drifts there by
// up to about 10 degrees (its channel curves and the floor of its shadows,
// and the corrections' turn of each hue), while a turn towards the white's
// colour went through neutral (100 to 150 degrees); 30 degrees is less than
// the step from one hue name to the next (blue to violet).
constexpr double kHueBound = 30.0;
constexpr double kChromaWithHue = 15.0;
// The photograph under 550 nm light: every patch lies along the device's
// green axis, in no order of lightness (the red patch lighter than the blue
// at the same green), and red and blue span no more than 11 levels; it has
// no colours whose hue or order a ray could keep, and its profiles miss the
// chart by 20 whatever is done (the corrections of one save and the next
// differ by a quarter of that).
const char* const kWithoutColours = "bllanos_550_rgb01";

// What a profile of the shot must give where the chart's colours end.
testing::AssertionResult soundBeyondTheChart(const Reading& profile, const ProfiledShot& shot, double argyllShare)
{
    if (!profile.ok())
        return testing::AssertionFailure() << "lcms2 does not read the profile";
    const SampledPatch& black = darkestPatch(shot.patches);
    const double blackTop = *std::max_element(black.device.begin(), black.device.end());

    // The neutral ramp: no fall, and rising from device black up to the chart's black.
    std::vector<Lab> ramp;
    for (int v = 0; v <= 255; ++v)
        ramp.push_back(profile.at(v, v, v));
    double lightest = ramp[0][0];
    for (int v = 1; v <= 255; ++v) {
        if (ramp[size_t(v)][0] < lightest - kRampFall)
            return testing::AssertionFailure() << "the ramp falls from L* " << lightest << " to "
                                               << ramp[size_t(v)][0] << " at device " << v;
        lightest = std::max(lightest, ramp[size_t(v)][0]);
    }
    for (int v = kRisingStep; v <= blackTop; v += kRisingStep)
        if (!(ramp[size_t(v)][0] > ramp[size_t(v - kRisingStep)][0]))
            return testing::AssertionFailure() << "the ramp does not rise from device " << v - kRisingStep << " (L* "
                                               << ramp[size_t(v - kRisingStep)][0] << ") to " << v << " (L* "
                                               << ramp[size_t(v)][0] << "), below the chart's black at "
                                               << blackTop;

    // Device black: neutral, and no lighter than the black patch.
    const Lab deviceBlack = ramp[0];
    const Lab patch = profile.at(black.device[0], black.device[1], black.device[2]);
    if (std::hypot(deviceBlack[1], deviceBlack[2]) >= 5.0 || deviceBlack[0] > patch[0])
        return testing::AssertionFailure() << "device black reads " << deviceBlack[0] << " " << deviceBlack[1] << " "
                                           << deviceBlack[2] << ", the black patch L* " << patch[0];

    // Nothing lighter than the black patch in one channel reads black.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                if (r <= black.device[0] && g <= black.device[1] && b <= black.device[2])
                    continue;
                const Lab lab = profile.at(r, g, b);
                if (lab[0] < kBlack)
                    return testing::AssertionFailure()
                        << "device " << r << ", " << g << ", " << b << " reads black (L* " << lab[0]
                        << "), the black patch lying at " << black.device[0] << ", " << black.device[1] << ", "
                        << black.device[2];
            }

    // The photograph's own pixels.
    const double share = profile.blackShare(shot.pixels, kBlack);
    if (share > argyllShare + kMoreBlackPixels)
        return testing::AssertionFailure() << share << " % of the photograph reads black, through Argyll's profile "
                                           << argyllShare << " %";
    return testing::AssertionSuccess();
}

double hueOf(const Lab& lab)
{
    return std::atan2(lab[2], lab[1]) * 180.0 / M_PI;
}

// Along each ray from device black to a primary or secondary: no fall of
// lightness, and beyond the chart's white (where the ray's first channel
// reaches the white patch's level of it) the ray's hue on the white's level.
testing::AssertionResult raysKeepLightnessAndHue(const Reading& profile, const ProfiledShot& shot)
{
    const SampledPatch& white = lightestPatch(shot.patches);
    for (const Ray& ray : kColourRays) {
        double onWhite = 255.0;
        for (size_t c = 0; c < 3; ++c)
            if (ray.toward[c] > 0.0)
                onWhite = std::min(onWhite, white.device[c]);
        auto at = [&](double v) { return profile.at(v * ray.toward[0], v * ray.toward[1], v * ray.toward[2]); };
        const Lab reference = at(onWhite);
        const bool hasHue = std::hypot(reference[1], reference[2]) > kChromaWithHue;
        double lightest = 0.0;
        for (int v = 0; v <= 255; ++v) {
            const Lab lab = at(v);
            if (lab[0] < lightest - kRampFall)
                return testing::AssertionFailure() << "the " << ray.name << " ray falls from L* " << lightest
                                                   << " to " << lab[0] << " at device " << v;
            lightest = std::max(lightest, lab[0]);
            if (!hasHue || v < onWhite || std::hypot(lab[1], lab[2]) <= kChromaWithHue)
                continue;
            const double turn = std::fabs(std::remainder(hueOf(lab) - hueOf(reference), 360.0));
            if (turn > kHueBound)
                return testing::AssertionFailure()
                    << "the " << ray.name << " ray turns by " << turn << " degrees at device " << v << " (L*a*b* "
                    << lab[0] << " " << lab[1] << " " << lab[2] << ") from its hue on the white's level at " << onWhite
                    << " (" << reference[0] << " " << reference[1] << " " << reference[2] << ")";
        }
    }
    return testing::AssertionSuccess();
}

class RealChartProfiles : public ProgramProfiles, public testing::WithParamInterface<size_t> {
protected:
    void SetUp() override
    {
        if (!QFileInfo(testsupport::sharedDataPath(QStringLiteral("real-charts"))).isDir()) {
            if (testsupport::checkersRequired())
                FAIL() << "real photographs missing (../shared/data/real-charts)";
            GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
        }
        ProgramProfiles::SetUp();
    }

    static QString photograph(const char* file)
    {
        return testsupport::sharedDataPath(QStringLiteral("real-charts/") + QLatin1String(file));
    }
};

} // namespace

// Before: on the phone photographs the neutral ramp read L* 0 from device 0
// up to device 36 to 64 (the black patch lies at 75 to 112) and a third of
// their pixels, up to 56 %, read black where Argyll's profile reads none;
// device blue read black on most of them; device black took a colour of its
// own on the hand-held JPEG (L* 18, a* -30, b* 32) and on the camera TIFFs.
// Then, on the warm-lit phone JPEGs (the white patch at device blue 120)
// device blue, cyan and magenta turned through neutral into the white's
// yellow (blue 100, 0.4, 15.7), and the corrections made the rays to red
// and blue fall by up to 6 L*.
TEST_P(RealChartProfiles, ShadowsAndStrongColoursStaySoundAndASaveAgainChangesLittle)
{
    OMBREL_NEED_TOOL(colprof, "colprof", "argyll");
    const char* file = kPhotographs[GetParam()];
    ProfiledShot original, turnedShot, again;
    original.name = QFileInfo(QLatin1String(file)).completeBaseName();
    turnedShot.name = original.name + QStringLiteral("-turned");
    again.name = original.name + QStringLiteral("-q%1").arg(kResaveQuality);
    for (ProfiledShot* shot : {&original, &turnedShot, &again}) {
        SCOPED_TRACE(shot->name.toStdString());
        const QString path = shot == &original ? photograph(file)
            : shot == &turnedShot              ? resaved(original, turnedShot.name, 97, true)
                                               : resaved(original, again.name, kResaveQuality, false);
        ASSERT_NO_FATAL_FAILURE(profile(path, *shot));
        shot->argyll = argyllProfile(colprof, shots.path(), shot->patches, &shot->patchesTi3);
        ASSERT_FALSE(shot->argyll.isEmpty()) << "colprof made no profile";
        keep(*shot);
        const Reading argyll(shot->argyll), run(shot->run), corrected(shot->corrected);
        ASSERT_TRUE(argyll.ok());
        const double argyllShare = argyll.blackShare(shot->pixels, kBlack);
        EXPECT_TRUE(soundBeyondTheChart(run, *shot, argyllShare)) << "the run's profile";
        EXPECT_TRUE(soundBeyondTheChart(corrected, *shot, argyllShare)) << "the corrected profile";
        if (original.name != QLatin1String(kWithoutColours)) {
            EXPECT_TRUE(raysKeepLightnessAndHue(run, *shot)) << "the run's profile";
            EXPECT_TRUE(raysKeepLightnessAndHue(corrected, *shot)) << "the corrected profile";
        }
        const ShotFigures r = figuresOf(run, shot->patches), c = figuresOf(corrected, shot->patches);
        EXPECT_TRUE(blackReadsAsItsNeighbours(r)) << "the run's profile";
        EXPECT_TRUE(blackReadsAsItsNeighbours(c)) << "the corrected profile";
        const Lab black = run.at(0, 0, 0);
        std::printf("%-38s black %5.1f %6.1f %6.1f  black pixels %5.2f %% (Argyll %5.2f %%)  quality control "
                    "%.4f, corrected %.4f\n ",
                    qPrintable(shot->name), black[0], black[1], black[2], run.blackShare(shot->pixels, kBlack),
                    argyllShare, shot->qcRun, shot->qcCorrected);
        for (const Ray& ray : kColourRays) {
            const Lab lab = run.at(255 * ray.toward[0], 255 * ray.toward[1], 255 * ray.toward[2]);
            std::printf(" %s %.1f %.1f %.1f", ray.name, lab[0], lab[1], lab[2]);
        }
        std::printf("\n  falls: ramp %.2f %.2f, rays %.2f %.2f; black patch %.2f (nearest %.2f) %.2f (%.2f)\n",
                    r.ramp.fall, c.ramp.fall, r.ray.fall, c.ray.fall, r.black, r.neighbours, c.black,
                    c.neighbours);
    }
    // The photograph without colours misses the chart by 20 whatever is
    // done; its corrections swing by a quarter of that from one save to the next.
    if (original.name == QLatin1String(kWithoutColours))
        return;
    EXPECT_NEAR(again.qcRun, original.qcRun, kResaveChange + kResaveShare * original.qcRun)
        << "the run's profile, saved again at quality 90";
    EXPECT_NEAR(again.qcCorrected, original.qcCorrected, kResaveChange + kResaveShare * original.qcCorrected)
        << "the corrected profile, saved again at quality 90";
}

INSTANTIATE_TEST_SUITE_P(Photographs, RealChartProfiles, testing::Range(size_t(0), std::size(kPhotographs)),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = QFileInfo(QLatin1String(kPhotographs[info.param]))
                                                    .completeBaseName()
                                                    .toStdString();
                             name.erase(std::remove_if(name.begin(), name.end(),
                                                       [](char c) { return !std::isalnum(uint8_t(c)); }),
                                        name.end());
                             return name;
                         });
