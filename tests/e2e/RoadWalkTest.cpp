// The whole road through the program's window, as a user walks it: a new
// job with its chart, the shot dropped on it, the grid found, profiling,
// quality control, a gray correction, the report. Four shots: a 16-bit
// TIFF and a JPEG with EXIF of the ColorChecker 24 (ICC profiles), a 16-bit
// sRGB-encoded TIFF of the ColorChecker SG (an ICC profile judged by lcms2)
// and a raw DNG of the ColorChecker SG (a DNG camera profile). Pictures of
// every step go to road-shots/ in the build folder.
#include "RoadChecks.h"
#include "RoadProgram.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "tests/engine/CameraSimChart.h"
#include "app/k4_Application.h"
#include "charts/PatchGrid.h"
#include "jobs/k4_Job.h"
#include "views/k4_QaColorCorrections.h"

#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class RoadWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        program.setPictureSet(QStringLiteral("walk-") + QString::fromLatin1(test->name()).section(QLatin1Char('O'), 0, 0).toLower());
        ASSERT_TRUE(program.start());
        program.picture(QStringLiteral("welcome"));
        ASSERT_TRUE(program.skipIntro());
    }

    // The job editor's new job with the chart, saved under `name`; the
    // front page shows it ready for its shot.
    void createJob(const road::Chart& chart, const QString& name)
    {
        ASSERT_TRUE(program.newJobUpToSave(chart.name, name));
        program.picture(name + QStringLiteral("-job-named"));
        ASSERT_TRUE(program.saveAndStartProfiling());
        ASSERT_TRUE(QFile::exists(k4_Application::getJobsPath() + QLatin1Char('/') + name + QStringLiteral(".xml")));
        program.picture(name + QStringLiteral("-job-saved"));
    }

    // Drops the shot on the job; the grid placement page opens with the
    // grid found on the chart's outline.
    void dropShot(const QString& shot, const road::Chart& chart, const road::Placement& placement)
    {
        page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page) << program.alertsText().toStdString();
        program.picture(QFileInfo(shot).completeBaseName() + QStringLiteral("-grid-found"));
        k4_Job* job = program.controller().currentJob();
        ASSERT_TRUE(job);
        PatchGrid* grid = job->currentPatchGrid();
        const road::Outline outline = road::outlineOf(chart, placement);
        const double pitch = QLineF(outline.corners[0], outline.corners[1]).length() / chart.columns;
        const int point[4] = {0, 2, 6, 4}; // top-left, top-right, bottom-left, bottom-right
        for (int i = 0; i < 4; ++i)
            EXPECT_LT(QLineF(QPointF(grid->point(point[i])), outline.corners[i]).length(), 0.25 * pitch)
                << "corner " << i;
    }

    // NEXT offers the expert settings once; their START PROFILING runs the
    // profile, and quality control opens when it is written.
    void startProfiling(const QString& name)
    {
        // The job's corrections (the gray correction is on in a new job)
        // write the profile again a moment after quality control opens.
        QSignalSpy rewritten(&program.controller().colorCorrections(), &k4_QaColorCorrections::signalEditedProfilePath);
        QQuickItem* gridBar = program.find(page, QStringLiteral("gridBar"));
        ASSERT_TRUE(program.click(program.find(gridBar, QStringLiteral("rightButton"))));
        // NEXT shows the expert settings (or starts the run) in its click.
        QQuickItem* expert = program.find(page, QStringLiteral("processExpertPage"), 0);
        if (expert && expert->isVisible()) {
            program.picture(name + QStringLiteral("-expert-settings"));
            ASSERT_TRUE(
                program.click(program.find(program.find(expert, QStringLiteral("expertBar")), QStringLiteral("saveButton"))));
        }
        program.picture(name + QStringLiteral("-profiling"));
        QQuickItem* qaBar = program.find(page, QStringLiteral("qaBar"), 100); // hidden until the profile is written
        ASSERT_TRUE(program.waitFor([&] { return qaBar && qaBar->isVisible(); }, 4 * road::kPatience)) << program.alertsText().toStdString();
        program.picture(name + QStringLiteral("-quality-control"));
        profilePath = program.controller().jobProfilePath();
        ASSERT_TRUE(QFile::exists(profilePath)) << profilePath.toStdString();
        chartItem = program.find(page, QStringLiteral("chartItem"));
        ASSERT_TRUE(chartItem);
        // The verdict that counts is the one painted over the profile as
        // the corrections left it: until then the view may still show the
        // verdict of the profile as the engine wrote it.
        if (program.controller().isColorCorrectionEnabled(QStringLiteral("gray"))
            || program.controller().isColorCorrectionEnabled(QStringLiteral("prim"))) {
            ASSERT_TRUE(program.waitFor([&] { return !rewritten.isEmpty(); })) << "the corrections write the profile";
        }
        QSignalSpy judged(chartItem, SIGNAL(signalQualityControlPassedChanged()));
        chartItem->update();
        ASSERT_TRUE(program.waitFor([&] { return !judged.isEmpty(); })) << "a verdict painted";
    }

    // The verdict as the quality-control bar shows it.
    void expectPassed()
    {
        const QString statistics = chartItem->property("deltaEStatistics").toString();
        std::printf("road: %s\n", qPrintable(QString(statistics).replace(QLatin1Char('\n'), QLatin1String(" - "))));
        EXPECT_TRUE(statistics.contains(QStringLiteral("QC Quality Criteria Passed"))) << statistics.toStdString();
        EXPECT_TRUE(chartItem->property("qualityControlPassed").toBool());
        QQuickItem* verdict = program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("verdict"));
        ASSERT_TRUE(verdict && verdict->isVisible());
        // A figure is shown; a camera whose values a matrix holds exactly reads 0.0.
        bool shown = false;
        const double deltaE = chartItem->property("deltaEValue").toString().toDouble(&shown);
        EXPECT_TRUE(shown) << chartItem->property("deltaEValue").toString().toStdString();
        EXPECT_GE(deltaE, 0.0);
        EXPECT_LT(deltaE, 3.0);
    }

    // REPORT: saved where the user says, opened in the browser, rendered by
    // headless Chromium; the report's text.
    QString writeReport(const QString& name)
    {
        const QString chromium = testsupport::findTool(QStringLiteral("chromium"));
        program.desktop().savePath = shots.filePath(name + QStringLiteral(" report.html"));
        program.desktop().openedUrls.clear();
        EXPECT_TRUE(program.click(program.find(program.find(page, QStringLiteral("qaTopBar")), QStringLiteral("reportButton"))));
        EXPECT_TRUE(program.waitFor([&] { return !program.desktop().openedUrls.isEmpty(); }));
        EXPECT_EQ(program.desktop().openedUrls.value(0), QUrl::fromLocalFile(program.desktop().savePath));
        if (chromium.isEmpty()) {
            EXPECT_FALSE(testsupport::checkersRequired()) << "checker 'chromium' missing";
        } else {
            const QImage shown = road::renderInChromium(chromium, program.desktop().savePath,
                                                        program.pictureFolder() + QLatin1Char('/') + name
                                                            + QStringLiteral("-report.png"));
            EXPECT_FALSE(shown.isNull());
            lastReportPicture = shown;
        }
        return QString::fromUtf8(road::readBytes(program.desktop().savePath));
    }

    QTemporaryDir shots;
    road::Program program;
    QQuickItem* page = nullptr;
    QQuickItem* chartItem = nullptr;
    QString profilePath;
    QImage lastReportPicture;
};

// Whether the picture holds a pixel of that colour.
bool holds(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

TEST_F(RoadWalk, TiffOfTheColorChecker24ToACorrectedIccProfileAndItsReport)
{
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    const road::Chart chart = road::colorChecker24();
    const road::Placement placement;
    const QString shot = shots.filePath(QStringLiteral("Studio 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, placement));

    ASSERT_NO_FATAL_FAILURE(createJob(chart, QStringLiteral("Studio")));
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, chart, placement));
    ASSERT_NO_FATAL_FAILURE(startProfiling(QStringLiteral("Studio")));
    ASSERT_NO_FATAL_FAILURE(expectPassed());

    // The profile, in the user's colour folder: lcms2 and iccdump read it.
    EXPECT_EQ(QFileInfo(profilePath).absoluteFilePath(),
              qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/Road Simulated 5 Studio.icc"));
    const QByteArray profile = road::readBytes(profilePath);
    const road::IccFacts facts = road::readIcc(profile);
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.deviceClass, QByteArray("scnr"));
    EXPECT_EQ(facts.colourSpace, QByteArray("RGB "));
    EXPECT_NEAR(facts.white[0], 100.0, 0.5);
    EXPECT_TRUE(road::iccProblem(iccdump, profilePath).isEmpty()) << road::iccProblem(iccdump, profilePath).toStdString();

    // A gray correction: the panel from the tool bar, the correction on,
    // one gray's a* raised well past what quality control allows a neutral
    // patch; the profile is written again at once.
    ASSERT_TRUE(program.click(program.find(program.find(page, QStringLiteral("toolBar")), QStringLiteral("grayButton"))));
    QQuickItem* grayPanel = program.find(page, QStringLiteral("grayPanel"));
    ASSERT_TRUE(grayPanel && grayPanel->isVisible());
    QQuickItem* toggle = program.find(grayPanel, QStringLiteral("enableToggle"));
    ASSERT_TRUE(toggle);
    if (toggle->property("state").toString() != QLatin1String("ENABLED")) {
        ASSERT_TRUE(program.click(toggle));
    }
    // The knob slides first; the correction is switched on, and the profile
    // written again, when it arrives.
    ASSERT_TRUE(program.waitFor([&] { return program.controller().isColorCorrectionEnabled(QStringLiteral("gray")); }));
    const QByteArray enabled = road::readBytes(profilePath);
    QQuickItem* row = program.find(grayPanel, QStringLiteral("correctionRow1"));
    ASSERT_TRUE(row);
    ASSERT_TRUE(program.click(program.find(program.find(row, QStringLiteral("fielda")), QStringLiteral("deltaInput"))));
    program.type(QStringLiteral("12.0"));
    program.pressKey(Qt::Key_Return);
    ASSERT_TRUE(program.waitFor([&] { return road::readBytes(profilePath) != enabled; })) << "the profile is rebuilt";
    program.picture(QStringLiteral("Studio-gray-correction"));
    const QByteArray corrected = road::readBytes(profilePath);
    EXPECT_TRUE(road::readIcc(corrected).opened);
    EXPECT_TRUE(road::iccProblem(iccdump, profilePath).isEmpty()) << road::iccProblem(iccdump, profilePath).toStdString();
    std::vector<std::array<double, 3>> grays; // the chart's grays as the shot holds them
    for (size_t i = 19; i < 23; ++i)
        grays.push_back(road::encodedCamera(chart.camera[i]));
    const auto before = road::labOf(enabled, grays), after = road::labOf(corrected, grays);
    ASSERT_EQ(after.size(), grays.size());
    double largestShift = 0;
    for (size_t i = 0; i < grays.size(); ++i) {
        EXPECT_NEAR(after[i][0], before[i][0], 0.5) << "lightness stays";
        largestShift = std::max(largestShift, after[i][1] - before[i][1]);
    }
    // More than twice the chroma a neutral patch may have (2): the moved gray
    // fails however near its reference the profile had put it.
    EXPECT_GT(largestShift, 4.0) << "a gray moves towards +a*";

    // The report follows the corrected profile: the moved gray fails now.
    const QString report = writeReport(QStringLiteral("Studio"));
    EXPECT_TRUE(report.contains(QStringLiteral("Road Simulated 5 Studio")));
    EXPECT_TRUE(report.contains(QStringLiteral("Studio 24.tif")));
    if (!lastReportPicture.isNull()) {
        EXPECT_TRUE(holds(lastReportPicture, qRgb(0xEE, 0x55, 0x55)) || holds(lastReportPicture, qRgb(0xCC, 0x44, 0x44)))
            << "a failed row";
        EXPECT_TRUE(holds(lastReportPicture, qRgb(0, 240, 0))) << "passed rows";
    }
}

TEST_F(RoadWalk, JpegWithExifOfTheColorChecker24ToAnIccProfileWhoseReportTellsTheExposure)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    const road::Chart chart = road::colorChecker24();
    road::Placement placement;
    placement.degrees = -2.0;
    const QString shot = shots.filePath(QStringLiteral("Daylight 24.jpg"));
    ASSERT_TRUE(road::writeJpeg(shot, chart, placement, exiftool));

    ASSERT_NO_FATAL_FAILURE(createJob(chart, QStringLiteral("Daylight")));
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, chart, placement));
    ASSERT_NO_FATAL_FAILURE(startProfiling(QStringLiteral("Daylight")));
    ASSERT_NO_FATAL_FAILURE(expectPassed());
    const road::IccFacts facts = road::readIcc(road::readBytes(profilePath));
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(QFileInfo(profilePath).fileName(), QStringLiteral("Road Simulated 5 Daylight.icc"));

    const QString report = writeReport(QStringLiteral("Daylight"));
    for (const char* exposure : {"1/125", "ISO", "100"})
        EXPECT_TRUE(report.contains(QLatin1String(exposure))) << exposure;
}

// A converter's TIFF of the SG, its values sRGB-encoded: the camera profile
// the program writes is as good as a matrix on the same values, as the file's
// reader sees it.
TEST_F(RoadWalk, SrgbTiffOfTheColorCheckerSGToAnIccProfileAsGoodAsAMatrix)
{
    const QString simulation = testsupport::sharedDataPath(QStringLiteral("camera-sim"));
    const road::Chart chart = road::colorCheckerSG(simulation);
    const road::Placement placement;
    const QString shot = shots.filePath(QStringLiteral("Converted SG.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, placement, {}, road::Encoding::Srgb));

    ASSERT_NO_FATAL_FAILURE(createJob(chart, QStringLiteral("Converted")));
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, chart, placement));
    ASSERT_NO_FATAL_FAILURE(startProfiling(QStringLiteral("Converted")));
    ASSERT_NO_FATAL_FAILURE(expectPassed());

    // lcms2 on the patches' encoded values, absolute intent, one exposure.
    const QByteArray written = road::readBytes(profilePath);
    const std::vector<uint8_t> bytes(written.begin(), written.end());
    const SyntheticChart values =
        camsim::encodedChart(camsim::loadCameraSimChart(simulation.toStdString()), camsim::Encoding::Srgb);
    const camsim::Judgement j = camsim::judgeProfile(bytes, values);
    ASSERT_TRUE(j.opened);
    std::printf("road: sRGB TIFF of the SG, mean %.2f, max %.2f dE2000\n", j.mean, j.max);
    EXPECT_LE(j.mean, 0.8);
    EXPECT_LE(j.max, 3.4);
}

TEST_F(RoadWalk, RawDngOfTheColorCheckerSGToADngCameraProfile)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    OMBREL_NEED_TOOL(dcraw, "dcraw_emu", "libraw-bin");
    const road::Chart chart = road::colorCheckerSG(testsupport::sharedDataPath(QStringLiteral("camera-sim")));
    const road::Placement placement;
    const QString shot = shots.filePath(QStringLiteral("Raw SG.dng"));
    ASSERT_TRUE(road::writeDng(shot, chart, placement));

    ASSERT_NO_FATAL_FAILURE(createJob(chart, QStringLiteral("Raw")));
    ASSERT_NO_FATAL_FAILURE(dropShot(shot, chart, placement));
    ASSERT_NO_FATAL_FAILURE(startProfiling(QStringLiteral("Raw")));
    ASSERT_NO_FATAL_FAILURE(expectPassed());

    // A DNG camera profile in the camera-profile folder that exiftool
    // validates without a warning.
    EXPECT_EQ(QFileInfo(profilePath).absoluteFilePath(),
              qEnvironmentVariable("XDG_DATA_HOME")
                  + QStringLiteral("/Adobe/CameraRaw/CameraProfiles/Road Simulated 5 Raw.dcp"));
    const QString validation = road::exiftoolValidationProblem(exiftool, profilePath);
    EXPECT_TRUE(validation.isEmpty()) << validation.toStdString();

    const QString report = writeReport(QStringLiteral("Raw"));
    EXPECT_TRUE(report.contains(QStringLiteral("Raw SG.dng")));
    EXPECT_TRUE(report.contains(QStringLiteral("N10"))) << "the chart's last patch";
}

} // namespace
