// Camera profiles of shots in every encoding a user brings, made through the
// program's run and its default corrections (tests/frontend/ProgramProfiles.h)
// and read by lcms2 as a user's program reads the files: a family of
// ColorChecker 24 shots (tests/engine/ShotFamily.h: a dozen encodings, two
// of them flat and log-like, one of low contrast, warm and cool light; each
// patch seen through one of three matrices, as real cameras' patches fit no
// single matrix), drawn three times, each written as a picture of flat
// patches on a dark surround, blurred, with noise, as a JPEG or a 16-bit
// TIFF; and the flat, log-like shot users met, by its patch means, as a PNG.
// For each:
// - along the device's neutral ramp and every ray from device black to a
//   primary or secondary, no device level reads more than kAllowedFall
//   darker than a level below it, in the run's profile or the corrected
//   one;
// - the chart's black patch reads no worse than the patches around it: within
//   a unit of CIEDE2000 of the worst of the four nearest it in lightness, or
//   no worse than the worst of all the others;
// - saved again as a JPEG of quality 90, the shot's profiles judge the chart
//   within kResaveChange plus kResaveShare of its mean of what they did. The
//   power search's decoding of a shot could flip on such a change, and the
//   profile's mean with it by three quarters of itself and more (1.53 to
//   2.68); what is left is the camera model's fit itself, whose last stage
//   trades the mean for the maximum and lands a tenth or two apart for a
//   change of a fiftieth of a level. A 16-bit shot saved again in 8 bits is
//   not the same data and is left out.
// Each encoding is a test of its own, so that they run side by side.
#include "ProgramProfiles.h"
#include "TestSupport.h"

#include "tests/engine/ShotFamily.h"
#include "tests/jobs/ShotFixtures.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace programprofiles;

namespace {

constexpr double kAllowedFall = 0.5;
constexpr double kResaveChange = 0.1, kResaveShare = 0.25;
constexpr int kResaveQuality = 90;
constexpr uint32_t kDraws = 3;

// The picture: 6 x 4 patches of 90 pixels with gaps of 16 on a dark
// surround (716 x 504), blurred by a Gaussian of kBlur pixels, with noise of
// kNoise device levels.
constexpr int kPatch = 90, kGap = 16, kMargin = 48;
constexpr int kWidth = 2 * kMargin + 6 * kPatch + 5 * kGap, kHeight = 2 * kMargin + 4 * kPatch + 3 * kGap;
constexpr double kBlur = 2.0;
constexpr double kNoise = 1.0;
constexpr double kSurround = 0.004; // linear

// The picture of the patches (device values 0..1), as floats.
std::vector<float> picture(const std::vector<std::array<double, 3>>& patches, double surround, uint32_t seed,
                           double noise)
{
    std::vector<float> pixels(size_t(3 * kWidth * kHeight), float(surround));
    for (size_t i = 0; i < patches.size() && i < 24; ++i) {
        const int row = int(i) / 6, column = int(i) % 6;
        for (int y = 0; y < kPatch; ++y)
            for (int x = 0; x < kPatch; ++x)
                for (int c = 0; c < 3; ++c)
                    pixels[size_t(3 * ((kMargin + row * (kPatch + kGap) + y) * kWidth + kMargin
                                       + column * (kPatch + kGap) + x)
                                  + c)] = float(patches[i][size_t(c)] / 255.0);
    }
    // The Gaussian, along rows and then along columns.
    const int radius = int(std::ceil(3 * kBlur));
    std::vector<double> kernel;
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        kernel.push_back(std::exp(-k * k / (2 * kBlur * kBlur)));
        sum += kernel.back();
    }
    for (double& k : kernel)
        k /= sum;
    for (const bool rows : {true, false}) {
        std::vector<float> blurred(pixels.size());
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    double v = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        const int xx = rows ? std::clamp(x + k, 0, kWidth - 1) : x;
                        const int yy = rows ? y : std::clamp(y + k, 0, kHeight - 1);
                        v += kernel[size_t(k + radius)] * pixels[size_t(3 * (yy * kWidth + xx) + c)];
                    }
                    blurred[size_t(3 * (y * kWidth + x) + c)] = float(v);
                }
        pixels.swap(blurred);
    }
    std::mt19937 engine(seed);
    std::normal_distribution<double> gauss(0.0, noise);
    for (float& v : pixels)
        v = float(std::clamp(v + gauss(engine), 0.0, 1.0));
    return pixels;
}

// The shot written as its encoding keeps it; empty when it cannot be.
QString writeShot(const QString& folder, const std::string& name, const std::vector<std::array<double, 3>>& patches,
                  double surround, int jpegQuality, bool sixteenBits, uint32_t seed)
{
    const std::vector<float> pixels = picture(patches, surround, seed, kNoise / 255.0);
    const QString base = folder + QLatin1Char('/') + QString::fromStdString(name);
    if (sixteenBits) {
        shots::TiffSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.rowsPerStrip = 16;
        spec.value = [&pixels](uint32_t x, uint32_t y, uint16_t c) {
            return std::round(65535.0 * pixels[size_t(3 * (y * kWidth + x) + c)]);
        };
        return shots::writeTiff(base + QStringLiteral(".tif"), spec) ? base + QStringLiteral(".tif") : QString();
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float* p = &pixels[size_t(3 * (y * kWidth + x))];
            image.setPixel(x, y, qRgb(int(std::lround(255 * p[0])), int(std::lround(255 * p[1])),
                                      int(std::lround(255 * p[2]))));
        }
    const QString path = base + (jpegQuality > 0 ? QStringLiteral(".jpg") : QStringLiteral(".png"));
    const bool saved = jpegQuality > 0 ? image.save(path, "JPEG", jpegQuality) : image.save(path, "PNG");
    return saved ? path : QString();
}

testing::AssertionResult holds(const ShotFigures& f)
{
    if (f.ramp.fall > kAllowedFall)
        return testing::AssertionFailure() << "the neutral ramp falls from L* " << f.ramp.from << " to " << f.ramp.lab[0]
                                           << " (a* " << f.ramp.lab[1] << ", b* " << f.ramp.lab[2] << ") at device "
                                           << f.ramp.level;
    if (f.ray.fall > kAllowedFall)
        return testing::AssertionFailure() << "the " << f.rayName << " ray falls from L* " << f.ray.from << " to "
                                           << f.ray.lab[0] << " at device " << f.ray.level;
    return blackReadsAsItsNeighbours(f);
}

class ShotFamilyProfiles : public ProgramProfiles {
protected:
    // Profiles the shot and its re-save, checks both, and prints a line of
    // figures of each.
    void profileAndCheck(const QString& path, const QString& name, bool resave = true)
    {
        ProfiledShot shot, again;
        shot.name = name;
        again.name = name + QStringLiteral("-q%1").arg(kResaveQuality);
        ASSERT_NO_FATAL_FAILURE(profile(path, shot));
        keep(shot);
        if (resave) {
            ASSERT_NO_FATAL_FAILURE(profile(resaved(shot, again.name, kResaveQuality, false), again));
            keep(again);
        }
        for (const ProfiledShot* s : {&shot, &again}) {
            if (s->run.isEmpty())
                continue;
            SCOPED_TRACE(s->name.toStdString());
            const Reading run(s->run), corrected(s->corrected);
            ASSERT_TRUE(run.ok() && corrected.ok());
            const ShotFigures r = figuresOf(run, s->patches), c = figuresOf(corrected, s->patches);
            EXPECT_TRUE(holds(r)) << "the run's profile";
            EXPECT_TRUE(holds(c)) << "the corrected profile";
            std::printf("%-22s ramp %5.2f %5.2f  rays %5.2f %-7s %5.2f %-7s  black %5.2f (%5.2f) %5.2f (%5.2f)  "
                        "mean %6.3f %6.3f\n",
                        qPrintable(s->name), r.ramp.fall, c.ramp.fall, r.ray.fall, r.rayName, c.ray.fall, c.rayName,
                        r.black, r.neighbours, c.black, c.neighbours, s->qcRun, s->qcCorrected);
        }
        if (!resave)
            return;
        double moved = 0.0;
        for (size_t k = 0; k < shot.patches.size() && k < again.patches.size(); ++k)
            for (size_t c = 0; c < 3; ++c)
                moved = std::max(moved, std::fabs(shot.patches[k].device[c] - again.patches[k].device[c]));
        std::printf("%-22s saved again: samples moved by %.2f at most\n", qPrintable(shot.name), moved);
        EXPECT_NEAR(again.qcRun, shot.qcRun, kResaveChange + kResaveShare * shot.qcRun)
            << "the run's profile, saved again at quality 90";
        EXPECT_NEAR(again.qcCorrected, shot.qcCorrected, kResaveChange + kResaveShare * shot.qcCorrected)
            << "the corrected profile, saved again at quality 90";
    }
};

class EncodedShots : public ShotFamilyProfiles, public testing::WithParamInterface<size_t> {};

} // namespace

TEST_P(EncodedShots, RaysRiseTheBlackReadsAsItsNeighboursAndASaveAgainChangesLittle)
{
    const shotfamily::Encoding& encoding = shotfamily::encodings()[GetParam()];
    for (uint32_t draw = 1; draw <= kDraws; ++draw) {
        const shotfamily::Shot shot = shotfamily::makeShot(encoding, draw);
        ASSERT_EQ(shot.device.size(), 24u) << "the chart's reference is missing (argyll-ref)";
        const bool sixteenBits = encoding.curve == shotfamily::Curve::Linear;
        const double surround = shotfamily::encode(encoding.curve, kSurround);
        const QString path =
            writeShot(shots.path(), shot.name, shot.device, surround, encoding.jpegQuality, sixteenBits, draw);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_NO_FATAL_FAILURE(profileAndCheck(path, QString::fromStdString(shot.name), !sixteenBits));
    }
}

INSTANTIATE_TEST_SUITE_P(Family, EncodedShots, testing::Range(size_t(0), shotfamily::encodings().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(shotfamily::encodings()[info.param].name);
                         });

// The flat, log-like JPEG users met, by its patch means (white at device
// 136, black at 51 to 53), as a PNG of flat patches. Before, the run's
// neutral ramp rose to L* 20 at device 44 and fell 7 L* to the black patch
// (L* 12.7, a* +11), and the profile missed the chart by 6.8 on average.
TEST_F(ShotFamilyProfiles, TheFlatLogLikeShotUsersMetRisesAndReadsItsBlack)
{
    const QString path =
        writeShot(shots.path(), "squeezed log", shotfamily::squeezedLogShot(), 12 / 255.0, 0, false, 1);
    ASSERT_FALSE(path.isEmpty());
    profileAndCheck(path, QStringLiteral("squeezed-log"));
}
