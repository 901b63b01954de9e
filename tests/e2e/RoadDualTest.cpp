// The dual-illuminant road through the program's window: a job of the
// ColorChecker SG whose camera temperature is "D65 + Std. Illuminant A", the
// daylight shot dropped on the chart and the tungsten shot on its clone,
// profiling, quality control and each shot clicked in its bar. The DNG
// camera profile is judged after every step as a raw developer shows it: by
// the DNG rules, and developed by RawTherapee from the DNG shots.
#include "RoadChecks.h"
#include "RoadDngJudge.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "colour/CieTables.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "views/k4_QaColorCorrections.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The two lights; the eIlluminant codes of their references.
enum Light { kDaylight, kTungsten };
constexpr int kReferenceLight[2] = {tSRO_ColorimetryIF::ill_D65, tSRO_ColorimetryIF::ill_A};
constexpr const char* kLightName[2] = {"D65", "A"};
// What the sound dual profile of this road gave by the DNG rules before
// quality control spoiled it (mean, max dE2000): it must stay as good.
constexpr double kSoundMean[2] = {0.71, 0.98};
constexpr double kSoundMax[2] = {3.43, 4.99};

class RoadDual : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim = testsupport::sharedDataPath(QStringLiteral("camera-sim"));
        if (!road::installRoadCharts(k4_Application::getTemplatesPath(), sim)) {
            if (testsupport::checkersRequired())
                FAIL() << "chart data missing (argyll-ref, ../shared/data/camera-sim)";
            GTEST_SKIP() << "chart data missing";
        }
        charts[kDaylight] = road::colorCheckerSG(sim, cie::kIlluminantD65_5nm);
        charts[kTungsten] = road::colorCheckerSG(sim, cie::kIlluminantA5nm);
        for (int light : {kDaylight, kTungsten}) {
            ASSERT_TRUE(charts[light].isValid());
            shots[light] = dir.filePath(light == kDaylight ? QStringLiteral("Daylight SG.dng")
                                                           : QStringLiteral("Tungsten SG.dng"));
            ASSERT_TRUE(road::writeDng(shots[light], charts[light], placement, {}, sim));
            reference[light] = road::adaptedReference(sim, charts[light], kReferenceLight[light]);
            ASSERT_EQ(reference[light].size(), size_t(charts[light].rows * charts[light].columns));
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        program.setPictureSet(QStringLiteral("dual-") + QString::fromLatin1(test->name()).left(12).toLower());
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    // A new job of the ColorChecker SG whose camera temperature is the pair
    // of lights (or as shot, for a profile of one light), chosen in the job
    // editor's expert mode with the white point "Auto Exposure" when asked;
    // saved, the front page shows it ready for its shots.
    void createJob(const QString& name, bool dualJob, bool autoExposure)
    {
        dual = dualJob;
        ASSERT_TRUE(program.click(program.find(QStringLiteral("editorHalf"))));
        ASSERT_TRUE(program.click(program.find(QStringLiteral("newButton"))));
        ASSERT_TRUE(program.addChart(charts[kDaylight].name));
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("expertButton"))));
        QQuickItem* expert = program.find(QStringLiteral("expertPage"));
        ASSERT_TRUE(expert && expert->isVisible());
        if (dual) {
            ASSERT_TRUE(program.pick(expert, QStringLiteral("setting_cameraIlluminant"), 1));
            program.picture(QStringLiteral("camera-temperature"));
        }
        if (autoExposure) {
            ASSERT_TRUE(program.pick(expert, QStringLiteral("setting_whitePoint"), 1));
            program.picture(QStringLiteral("auto-exposure"));
        }
        ASSERT_TRUE(program.click(program.find(program.find(expert, QStringLiteral("expertBar")), QStringLiteral("saveButton"))));
        program.type(name);
        ASSERT_TRUE(program.saveAndStartProfiling()) << program.alertsText().toStdString();
        k4_Job* job = program.controller().currentJob();
        ASSERT_TRUE(job);
        ASSERT_EQ(job->targets().size(), dual ? 2u : 1u) << "the chart, and its clone for the second light";
    }

    // The lights the job's profile is made for.
    std::vector<Light> lights() const
    {
        return dual ? std::vector<Light>{kDaylight, kTungsten} : std::vector<Light>{kDaylight};
    }

    // What the job's drop target says the next shot must be.
    QString shotWanted()
    {
        QQuickItem* drop = program.currentJobDrop();
        QQuickItem* text = drop ? program.find(drop, QStringLiteral("shotWanted"), 0) : nullptr;
        return text ? text->property("text").toString() : QString();
    }

    // The shots dropped one after the other; the grid placement page opens
    // with the second.
    void dropShots(Light first, Light second)
    {
        EXPECT_EQ(shotWanted(), QStringLiteral("Daylight shot (D65)"));
        program.picture(QStringLiteral("chart-wants-daylight"));
        ASSERT_TRUE(program.drop(program.currentJobDrop(), {shots[first]}));
        ASSERT_TRUE(program.waitFor([&] { return shotWanted() == QStringLiteral("Tungsten shot (Std. Illuminant A)"); }))
            << shotWanted().toStdString();
        program.picture(QStringLiteral("clone-wants-tungsten"));
        ASSERT_TRUE(program.drop(program.currentJobDrop(), {shots[second]}));
        page = program.find(QStringLiteral("gridPlacement"), 0);
        ASSERT_TRUE(program.waitFor([&] { return page && page->isVisible(); }, 2 * road::kPatience))
            << program.alertsText().toStdString();
        program.picture(QStringLiteral("grid-found"));
    }

    // NEXT from the chart to its clone (when there is one), and on to profiling.
    void nextToProfiling()
    {
        QQuickItem* right = program.find(program.find(page, QStringLiteral("gridBar")), QStringLiteral("rightButton"));
        if (dual) {
            // The page selects its shots in turn as it opens; NEXT goes to the
            // clone once the chart's shot is selected for good.
            QQuickItem* list = program.find(program.find(page, QStringLiteral("gridTopBar")), QStringLiteral("selectorList"));
            QQuickItem* selector = list ? list->parentItem() : nullptr;
            ASSERT_TRUE(selector);
            const auto onTheChart = [&] {
                return selector->property("targetCount").toInt() == 2 && selector->property("selectedIndex").toInt() == 0;
            };
            // Selected for good: the selector has made the controller's
            // latest list of targets into rows, and marks the chart.
            ASSERT_TRUE(program.waitFor([&] {
                return program.listsLoaded() && program.controller().currentJob()->currentTargetIndex() == 0
                       && onTheChart();
            }));
            ASSERT_TRUE(program.click(right));
            ASSERT_TRUE(program.waitFor([&] { return selector->property("selectedIndex").toInt() == 1; })) << "the clone";
        }
        ASSERT_TRUE(program.click(right));
        QQuickItem* expert = program.find(page, QStringLiteral("processExpertPage"), 0);
        if (expert && expert->isVisible()) {
            ASSERT_TRUE(program.click(program.find(program.find(expert, QStringLiteral("expertBar")), QStringLiteral("saveButton"))));
        }
    }

    CppImageWidget* chartItem() const
    {
        return qobject_cast<CppImageWidget*>(program.find(page, QStringLiteral("chartItem"), 0));
    }

    // Waits for the verdict painted over the profile as it now is.
    void waitForVerdict()
    {
        QSignalSpy judged(chartItem(), SIGNAL(signalQualityControlPassedChanged()));
        chartItem()->update();
        ASSERT_TRUE(program.waitFor([&] { return !judged.isEmpty(); })) << "a verdict painted";
    }

    // The profile as it stands after `step`: exiftool validates it, the
    // calibrations are standard light A (index 1) and D65 (index 2), or D50
    // alone for a profile of one light, it has the hue/sat map of each or
    // none, and each light's chart renders by the DNG rules as well as the
    // sound profile did. Its bytes.
    QByteArray judgeProfile(const char* step, bool maps)
    {
        SCOPED_TRACE(step);
        const QByteArray bytes = road::readBytes(profilePath);
        const QString copy = dir.filePath(QStringLiteral("%1.dcp").arg(QLatin1String(step)));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(profilePath, copy));
        const QString validation = road::exiftoolValidationProblem(exiftool, copy);
        EXPECT_TRUE(validation.isEmpty()) << validation.toStdString();
        const tSRO_ColorProfileDCP dcp(bytes);
        EXPECT_EQ(dcp.hasDualCalibration(), dual);
        EXPECT_EQ(dcp.calibrationIlluminant1(), dual ? 17u : 23u);
        EXPECT_EQ(dcp.calibrationIlluminant2(), dual ? 21u : 0u);
        const size_t mapSize = dcp.hueSatMapDims().size() == 3
            ? 3 * size_t(dcp.hueSatMapDims()[0]) * dcp.hueSatMapDims()[1] * dcp.hueSatMapDims()[2]
            : 0;
        EXPECT_EQ(dcp.hueSatMap1().size(), maps ? mapSize : 0u);
        EXPECT_EQ(dcp.hueSatMap2().size(), maps && dual ? mapSize : 0u);
        EXPECT_EQ(maps, mapSize > 0);
        for (const Light light : lights()) {
            SCOPED_TRACE(kLightName[light]);
            figures[light] = dngjudge::judge(road::renderByDngRules(bytes, charts[light]), reference[light]);
            EXPECT_TRUE(figures[light].judged);
            std::printf("road: %s, %s by the DNG rules: %s\n", step, kLightName[light],
                        qPrintable(road::describe(figures[light])));
            EXPECT_LT(figures[light].mean, kSoundMean[light] + 0.15);
            EXPECT_LT(figures[light].max, kSoundMax[light] + 0.15);
        }
        return bytes;
    }

    // The window's figures of the shot of `light` agree with the DNG rules.
    void expectWindowAsDngRules(Light light)
    {
        const QcStatistics& shown = chartItem()->gridWidget()->qcStatistics();
        std::printf("road: quality control of the %s shot: %.2f / %.2f mean / max dE2000, %s\n", kLightName[light],
                    shown.allSummary.mean, shown.allSummary.peak,
                    qPrintable(chartItem()->property("deltaEStatistics").toString().replace(QLatin1Char('\n'), QLatin1String(" - "))));
        EXPECT_EQ(shown.allSummary.count, charts[light].rows * charts[light].columns);
        EXPECT_NEAR(shown.allSummary.mean, figures[light].mean, 0.1);
        EXPECT_NEAR(shown.allSummary.peak, figures[light].max, 0.1);
        EXPECT_TRUE(chartItem()->property("qualityControlPassed").toBool());
    }

    // RawTherapee develops each shot through the profile as the DNG rules do.
    void expectRawTherapeeAgrees(const char* step)
    {
        const QString rawtherapee = testsupport::findTool(QStringLiteral("rawtherapee-cli"));
        if (rawtherapee.isEmpty()) {
            EXPECT_FALSE(testsupport::checkersRequired()) << "checker 'rawtherapee-cli' missing (rawtherapee)";
            return;
        }
        const QString copy = dir.filePath(QStringLiteral("%1.dcp").arg(QLatin1String(step)));
        for (const Light light : lights()) {
            SCOPED_TRACE(kLightName[light]);
            QString problem;
            const std::vector<road::Lab> developed =
                road::renderWithRawTherapee(rawtherapee, copy, shots[light], charts[light], placement, problem);
            ASSERT_FALSE(developed.empty()) << problem.toStdString();
            const road::Figures f = dngjudge::judge(developed, reference[light]);
            std::printf("road: %s, %s developed by RawTherapee: %s\n", step, kLightName[light],
                        qPrintable(road::describe(f)));
            EXPECT_NEAR(f.mean, figures[light].mean, 0.1);
        }
    }

    // From the grid on to quality control: the run, the profile written,
    // the gray correction of a new job writing it again a moment after
    // quality control opens, and the verdict painted over it; `pristine`,
    // the path of the profile as the run wrote it.
    void profileToQualityControl(QString& pristine)
    {
        QSignalSpy rewritten(&program.controller().colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
        ASSERT_NO_FATAL_FAILURE(nextToProfiling());
        EXPECT_TRUE(program.alerts().isEmpty())
            << "shots in their order are not questioned: " << program.alertsText().toStdString();
        QQuickItem* qaBar = program.find(page, QStringLiteral("qaBar"), 100);
        ASSERT_TRUE(program.waitFor([&] { return qaBar && qaBar->isVisible(); }, 4 * road::kPatience))
            << program.alertsText().toStdString();
        profilePath = program.controller().jobProfilePath();
        ASSERT_TRUE(QFile::exists(profilePath)) << profilePath.toStdString();
        pristine = program.controller().colorCorrections().pristinePath();
        ASSERT_TRUE(program.waitFor([&] { return !rewritten.isEmpty(); })) << "the corrections write the profile";
        ASSERT_NO_FATAL_FAILURE(waitForVerdict());
        program.picture(QStringLiteral("quality-control-daylight"));
    }

    // The profile as the run wrote it (no maps) and as the gray correction
    // of the daylight shot left it, quality control open on that shot: the
    // window agrees with the DNG rules and RawTherapee, and by the DNG rules
    // the correction made no light's chart worse. The corrected profile.
    QByteArray judgeRunAndGrayCorrection(const QString& pristine, QByteArray& run)
    {
        const QString written = profilePath;
        profilePath = pristine;
        run = judgeProfile("after the run", false);
        runFigures[kDaylight] = figures[kDaylight];
        runFigures[kTungsten] = figures[kTungsten];
        profilePath = written;
        const QByteArray opened = judgeProfile("quality control open", true);
        expectWindowAsDngRules(kDaylight);
        expectRawTherapeeAgrees("quality control open");
        for (const Light light : lights()) {
            EXPECT_LE(figures[light].mean, runFigures[light].mean + 0.01) << kLightName[light];
            EXPECT_LE(figures[light].max, runFigures[light].max + 0.1) << kLightName[light];
        }
        return opened;
    }

    void walkTheDualRoad(const QString& job, bool autoExposure);

    bool dual = true;
    QString sim;
    QTemporaryDir dir;
    road::Program program;
    road::Placement placement;
    road::Chart charts[2];
    QString shots[2];
    std::vector<road::Lab> reference[2];
    dngjudge::Figures figures[2];
    dngjudge::Figures runFigures[2]; // of the profile as the run wrote it
    QString exiftool = testsupport::findTool(QStringLiteral("exiftool"));
    QQuickItem* page = nullptr;
    QString profilePath;
};

// Hue angle difference in degrees, the short way round.
double hueTurn(const road::Lab& from, const road::Lab& to)
{
    const double d = std::atan2(to[2], to[1]) - std::atan2(from[2], from[1]);
    return std::abs(std::remainder(d * 180.0 / M_PI, 360.0));
}

// The daylight shot on the chart, the tungsten shot on its clone, profiling
// and quality control of each shot; the profile judged at every step.
void RoadDual::walkTheDualRoad(const QString& job, bool autoExposure)
{
    ASSERT_NO_FATAL_FAILURE(createJob(job, true, autoExposure));
    ASSERT_NO_FATAL_FAILURE(dropShots(kDaylight, kTungsten));
    QString pristine;
    ASSERT_NO_FATAL_FAILURE(profileToQualityControl(pristine));
    QByteArray run;
    const QByteArray opened = judgeRunAndGrayCorrection(pristine, run);
    // A gray correction turns no colour's hue.
    for (int light : {kDaylight, kTungsten}) {
        const std::vector<road::Lab> before = road::renderByDngRules(run, charts[light]);
        const std::vector<road::Lab> after = road::renderByDngRules(opened, charts[light]);
        ASSERT_EQ(before.size(), after.size());
        double turn = 0;
        for (size_t i = 0; i < before.size(); ++i)
            if (std::hypot(reference[light][i][1], reference[light][i][2]) > 15)
                turn = std::max(turn, hueTurn(before[i], after[i]));
        EXPECT_LT(turn, 1.0) << kLightName[light] << ": degrees";
    }

    // Each shot clicked in the bar: the tungsten shot gets its own
    // correction; the daylight map stays as it was, byte for byte.
    const tSRO_ColorProfileDCP openedDcp(opened);
    QQuickItem* selector = program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("selectorList"));
    QSignalSpy rewritten(&program.controller().colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
    ASSERT_TRUE(program.clickNamed(selector, QStringLiteral("target1")));
    ASSERT_TRUE(program.waitFor([&] { return !rewritten.isEmpty(); })) << "the tungsten shot's correction";
    ASSERT_NO_FATAL_FAILURE(waitForVerdict());
    program.picture(QStringLiteral("quality-control-tungsten"));
    const QByteArray tungsten = judgeProfile("tungsten shot clicked", true);
    expectWindowAsDngRules(kTungsten);
    const tSRO_ColorProfileDCP tungstenDcp(tungsten);
    EXPECT_EQ(tungstenDcp.hueSatMap2(), openedDcp.hueSatMap2()) << "the daylight map";
    EXPECT_NE(tungstenDcp.hueSatMap1(), openedDcp.hueSatMap1()) << "the tungsten map corrects its shot";
    EXPECT_LE(figures[kTungsten].mean, runFigures[kTungsten].mean + 0.01) << "and makes it no worse";

    ASSERT_TRUE(program.clickNamed(selector, QStringLiteral("target0")));
    ASSERT_NO_FATAL_FAILURE(waitForVerdict());
    program.picture(QStringLiteral("quality-control-daylight-again"));
    const QByteArray again = judgeProfile("daylight shot clicked", true);
    expectWindowAsDngRules(kDaylight);
    EXPECT_EQ(again, tungsten) << "nothing to correct again";
    expectRawTherapeeAgrees("daylight shot clicked");
}

TEST_F(RoadDual, DaylightOnTheChartTungstenOnTheCloneToADualDcpJudgedAtEveryStep)
{
    OMBREL_NEED_TOOL(exiftoolTool, "exiftool", "libimage-exiftool-perl");
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    walkTheDualRoad(QStringLiteral("Dual"), false);
}

// With the white point "Auto Exposure" the colour matrices take the white to
// full scale and the tone curve brings it down again: quality control judges
// the shots as a raw developer renders them all the same.
TEST_F(RoadDual, DualDcpWithAutoExposureJudgedAtEveryStep)
{
    OMBREL_NEED_TOOL(exiftoolTool, "exiftool", "libimage-exiftool-perl");
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    walkTheDualRoad(QStringLiteral("Dual auto"), true);
}

// A DCP of one light made with "Auto Exposure" from the daylight shot alone.
TEST_F(RoadDual, SingleDcpWithAutoExposureJudgedAsARawDeveloperRendersTheShot)
{
    OMBREL_NEED_TOOL(exiftoolTool, "exiftool", "libimage-exiftool-perl");
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    // A profile of one light is made for the chart under the job's light
    // (D50), and quality control judges it against that.
    reference[kDaylight] = road::adaptedReference(sim, charts[kDaylight], tSRO_ColorimetryIF::ill_D50);
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Single auto"), false, true));
    page = program.dropShot(program.currentJobDrop(), shots[kDaylight]);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    program.picture(QStringLiteral("grid-found"));
    QString pristine;
    ASSERT_NO_FATAL_FAILURE(profileToQualityControl(pristine));
    QByteArray run;
    judgeRunAndGrayCorrection(pristine, run);
}

// The tungsten shot on the chart and the daylight shot on its clone: the
// program asks before it profiles them so.
TEST_F(RoadDual, ATungstenShotDroppedOnTheChartIsQuestionedBeforeProfiling)
{
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    ASSERT_NO_FATAL_FAILURE(createJob(QStringLiteral("Swapped"), true, false));
    ASSERT_NO_FATAL_FAILURE(dropShots(kTungsten, kDaylight));
    ASSERT_NO_FATAL_FAILURE(nextToProfiling());
    // The question may come a moment after the page does: look for it anew
    // while waiting, not once before.
    QQuickItem* alert = nullptr;
    ASSERT_TRUE(program.waitFor([&] {
        alert = program.find(page, QStringLiteral("shotOrderAlert"), 0);
        return alert && alert->isVisible();
    })) << "the order is questioned";
    program.picture(QStringLiteral("shots-swapped"));
    ASSERT_TRUE(program.click(program.find(alert, QStringLiteral("cancelButton"))));
    EXPECT_FALSE(alert->isVisible());
    QQuickItem* qaBar = program.find(page, QStringLiteral("qaBar"), 0);
    EXPECT_FALSE(qaBar && qaBar->isVisible()) << "BACK profiles nothing";
}

} // namespace
