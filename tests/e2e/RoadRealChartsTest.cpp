// Camera ICC profiles of real photographs (../shared/data/real-charts),
// made through the window as a new user makes them: a new job of the
// shipped ColorChecker 24 with its defaults, the photograph dropped on it,
// the grid the program finds, START PROFILING. The profile the run wrote is
// read by lcms2 where the chart's colours end: along the device's neutral
// ramp (v, v, v for v = 0 ... 255) its lightness never falls, the colours
// lighter than the chart's white keep a hue of their own instead of all
// becoming XYZ (1, 1, 1), and device white is the lightest of the ramp. The
// profile as the job's default corrections rewrite it keeps that ramp's
// order and its black and white where the run put them. The photographs are
// the ones whose profiles went wrong there: phone JPEGs whose values carry a
// tone curve the program does not undo, some turned and saved again as a
// user's editor does, a hand-held shot and a camera's own TIFF.
#include "RoadChecks.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "views/k4_QaColorCorrections.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kLightnessSlack = 0.5;
// XYZ (1, 1, 1) read as Lab against D50.
constexpr std::array<double, 3> kXyzOnes = {100.0, 6.09, -13.24};

struct Profiles {
    QByteArray run;       // as the run wrote it
    QByteArray corrected; // as the job's corrections rewrote it
};

class RoadRealCharts : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(testsupport::sharedDataPath(QStringLiteral("real-charts"))).isDir()) {
            if (testsupport::checkersRequired())
                FAIL() << "real photographs missing (../shared/data/real-charts)";
            GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
        }
        ASSERT_TRUE(dataHome.active());
        // What the program's first start puts in place: the shipped chart.
        ROAD_INSTALL_SHIPPED_TEMPLATES();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        program.setPictureSet(QStringLiteral("real-") + QString::fromLatin1(test->name()).left(24).toLower());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    static QString photograph(const char* file)
    {
        return testsupport::sharedDataPath(QStringLiteral("real-charts/") + QLatin1String(file));
    }

    // The photograph turned a quarter to the left and saved again as a JPEG
    // of quality 97, as an editor saves it.
    QString turned(const char* file)
    {
        const QImage image(photograph(file));
        const QString path = shots.filePath(QFileInfo(QLatin1String(file)).completeBaseName()
                                            + QStringLiteral(" turned.jpg"));
        if (image.isNull() || !image.transformed(QTransform().rotate(-90)).save(path, "JPEG", 97))
            return QString();
        return path;
    }

    // A new job of the shipped chart, the shot dropped on it, profiled with
    // the job's defaults; the profile as the run wrote it and as the
    // corrections rewrote it.
    void profile(const QString& shot, Profiles& out)
    {
        ASSERT_FALSE(shot.isEmpty());
        ASSERT_TRUE(program.newJobUpToSave(QStringLiteral("ColorChecker 24"), QStringLiteral("Real")));
        ASSERT_TRUE(program.saveAndStartProfiling());
        QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page) << program.alertsText().toStdString();
        ASSERT_TRUE(program.alerts().isEmpty()) << "the grid is found: " << program.alertsText().toStdString();
        QSignalSpy rewritten(&program.controller().colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
        ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();
        // A new job's corrections write the profile again once it is under edit.
        ASSERT_TRUE(program.waitFor([&] { return !rewritten.isEmpty(); }));
        program.picture(QStringLiteral("quality-control"));
        out.run = road::readBytes(program.controller().colorCorrections().pristinePath());
        out.corrected = road::readBytes(program.controller().jobProfilePath());
        ASSERT_FALSE(out.run.isEmpty());
        ASSERT_NE(out.corrected, out.run) << "the default corrections rewrite the profile";
    }

    testsupport::ScopedDataHome dataHome;
    QTemporaryDir shots;
    road::Program program;
};

std::vector<std::array<double, 3>> neutralRamp()
{
    std::vector<std::array<double, 3>> ramp;
    for (int v = 0; v <= 255; ++v)
        ramp.push_back({v / 255.0, v / 255.0, v / 255.0});
    return ramp;
}

// Along the device's neutral ramp the lightness never falls (by more than
// the slack); device white is the lightest.
testing::AssertionResult rampRises(const QByteArray& profile)
{
    const auto lab = road::labOf(profile, neutralRamp());
    if (lab.size() != 256)
        return testing::AssertionFailure() << "lcms2 does not read the profile";
    double lightest = lab[0][0];
    for (int v = 1; v <= 255; ++v) {
        if (lab[size_t(v)][0] < lightest - kLightnessSlack)
            return testing::AssertionFailure() << "L* falls from " << lightest << " to " << lab[size_t(v)][0]
                                               << " at device " << v << " (a* " << lab[size_t(v)][1] << ", b* "
                                               << lab[size_t(v)][2] << ")";
        lightest = std::max(lightest, lab[size_t(v)][0]);
    }
    return testing::AssertionSuccess();
}

// The corrections leave the device's black and white as the run wrote them.
testing::AssertionResult keepsBlackAndWhite(const Profiles& p)
{
    const std::vector<std::array<double, 3>> ends = {{0, 0, 0}, {1, 1, 1}};
    const auto run = road::labOf(p.run, ends), corrected = road::labOf(p.corrected, ends);
    if (run.size() != 2 || corrected.size() != 2)
        return testing::AssertionFailure() << "lcms2 does not read the profiles";
    for (size_t i = 0; i < 2; ++i)
        for (size_t c = 0; c < 3; ++c)
            if (std::fabs(run[i][c] - corrected[i][c]) > 0.05)
                return testing::AssertionFailure()
                    << (i == 0 ? "device black" : "device white") << " moves from L*a*b* " << run[i][0] << " "
                    << run[i][1] << " " << run[i][2] << " to " << corrected[i][0] << " " << corrected[i][1] << " "
                    << corrected[i][2];
    return testing::AssertionSuccess();
}

// Colours beyond the chart (the upper ramp, full-scale primaries and
// secondaries) never read as XYZ (1, 1, 1), the colour a clip of X, Y and Z
// each to 1 gives every highlight.
testing::AssertionResult noneIsXyzOnes(const QByteArray& profile)
{
    std::vector<std::array<double, 3>> beyond = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (int v = 200; v <= 255; ++v)
        beyond.push_back({v / 255.0, v / 255.0, v / 255.0});
    const auto lab = road::labOf(profile, beyond);
    if (lab.size() != beyond.size())
        return testing::AssertionFailure() << "lcms2 does not read the profile";
    for (size_t i = 0; i < lab.size(); ++i) {
        const double d = std::hypot(lab[i][0] - kXyzOnes[0], lab[i][1] - kXyzOnes[1], lab[i][2] - kXyzOnes[2]);
        if (d < 1.0)
            return testing::AssertionFailure() << "device " << beyond[i][0] * 255 << ", " << beyond[i][1] * 255 << ", "
                                               << beyond[i][2] * 255 << " reads XYZ (1, 1, 1)";
    }
    return testing::AssertionSuccess();
}

// The run's profile and the corrected one stay sound off the chart.
void expectSoundOffTheChart(const Profiles& p)
{
    EXPECT_TRUE(rampRises(p.run)) << "the run's profile";
    EXPECT_TRUE(noneIsXyzOnes(p.run)) << "the run's profile";
    EXPECT_TRUE(rampRises(p.corrected)) << "the corrected profile";
    EXPECT_TRUE(keepsBlackAndWhite(p));
}

} // namespace

// The phone's tone curve ends the program's search for an encoding on the
// edge of its range; the values taken as they are, the model fitted to them
// took Y down with blue, and its extrapolation above the chart's white (216,
// 175, 122) made device white black.
TEST_F(RoadRealCharts, ATurnedPhoneShotKeepsItsHighlightsLight)
{
    Profiles p;
    ASSERT_NO_FATAL_FAILURE(profile(turned("jarrelscy_IMG_20140613_203500.jpg"), p));
    expectSoundOffTheChart(p);
}

// The same card at the frame's edge: lightness fell from 98 at device 233.
TEST_F(RoadRealCharts, APhoneShotAtTheFramesEdgeRisesToWhite)
{
    Profiles p;
    ASSERT_NO_FATAL_FAILURE(profile(photograph("jarrelscy_IMG_20140613_203507.jpg"), p));
    expectSoundOffTheChart(p);
}

// Every device value from about 212 up read as the one colour XYZ (1, 1, 1);
// the corrections then moved device black (L* 18.3 to 16.8) and, pulling
// the flared black patch 9 down, made the shadows fall 1.7 below device 2.
TEST_F(RoadRealCharts, HighlightsOfAHandHeldShotKeepTheirHue)
{
    Profiles p;
    ASSERT_NO_FATAL_FAILURE(profile(photograph("pedro_img-colorchecker.jpg"), p));
    expectSoundOffTheChart(p);
}

// The phone's grays lie 25 of chroma off neutral in the run's profile; the
// primaries' corrections lifted the cyan ones by up to 7 and let the ramp
// fall near device 75 (by 4 in an editor's copy of the shot).
TEST_F(RoadRealCharts, CorrectionsOfATurnedPhoneShotKeepItsGraysInOrder)
{
    Profiles p;
    ASSERT_NO_FATAL_FAILURE(profile(turned("jarrelscy_IMG_20140613_203507.jpg"), p));
    expectSoundOffTheChart(p);
}

// A camera's TIFF whose white patch is its device white: the corrections
// lifted device white from L* 93.7 to 95.3 and let the green shadows fall
// 1.1 at device 71.
TEST_F(RoadRealCharts, CorrectionsOfACameraTiffLeaveItsWhite)
{
    Profiles p;
    ASSERT_NO_FATAL_FAILURE(profile(photograph("bllanos_d3_M_homog.tif"), p));
    expectSoundOffTheChart(p);
}
