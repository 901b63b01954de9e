// Bad input along the road, each through the window: the program says what
// went wrong on the page the user is on, and nothing is lost.
#include "RoadProgram.h"
#include "RoadChecks.h"
#include "RoadFaults.h"
#include "RoadShots.h"

#include "TestSupport.h"
#include "app/k4_Application.h"
#include "charts/PatchGrid.h"
#include "frontend/UserFileNames.h"
#include "jobs/k4_Job.h"
#include "views/CppImageWidget.h"
#include "views/k4_ImagePatchGridWidget.h"
#include "tests/jobs/ShotFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The chart as a raw developer exports it: a PNG of 16 bits a sample,
// holding what the road's 16-bit TIFF holds (gamma 2.2).
bool writePng16(const QString& path, const road::Chart& chart, const road::Placement& placement)
{
    QImage png(placement.width, placement.height, QImage::Format_RGBX64);
    const auto sample = [](double v) { return quint16(std::lround(65535.0 * std::clamp(v, 0.0, 1.0))); };
    for (int y = 0; y < placement.height; ++y) {
        auto* row = reinterpret_cast<QRgba64*>(png.scanLine(y));
        for (int x = 0; x < placement.width; ++x) {
            const std::array<double, 3> v = road::encodedCamera(road::sceneAt(chart, placement, x + 0.5, y + 0.5));
            row[x] = QRgba64::fromRgba64(sample(v[0]), sample(v[1]), sample(v[2]), 65535);
        }
    }
    return png.save(path, "PNG");
}

class RoadBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ROAD_INSTALL_CHARTS();
        program.setPictureSet(QStringLiteral("bad"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
    }

    road::Program program;
};

// The critical message the window shows (on the page the user is on), as
// "<title>|<message>"; "" when none shows.
QString shownCritical(road::Program& program)
{
    for (const char* owner : {"windowAlerts", "gridPlacement", "profilingProgress"}) {
        QQuickItem* alerts = program.find(QLatin1String(owner), 0);
        QQuickItem* critical = alerts ? program.find(alerts, QStringLiteral("criticalAlert"), 0) : nullptr;
        if (critical && critical->isVisible())
            return critical->property("titleText").toString() + QLatin1Char('|')
                + critical->property("messageText").toString();
    }
    return QString();
}

TEST_F(RoadBadInput, AFullDiskWhenSavingTheJobIsSaidAndTheJobIsKept)
{
    ASSERT_TRUE(program.newJobUpToSave(QStringLiteral("ColorChecker 24"), QStringLiteral("Full disk")));
    const QString file = k4_Application::getJobsPath() + QStringLiteral("/Full disk.xml");
    {
        testsupport::FileSizeLimit full(512);
        ASSERT_TRUE(full.active());
        ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    }
    QQuickItem* alert = program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("criticalAlert"));
    ASSERT_TRUE(alert && alert->isVisible()) << "the message shows on the page";
    EXPECT_EQ(alert->property("titleText").toString(), QStringLiteral("Job not saved"));
    EXPECT_TRUE(alert->property("messageText").toString().contains(QStringLiteral("File too large")));
    program.picture(QStringLiteral("job-not-saved"));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(program.click(program.find(alert, QStringLiteral("okButton"))));

    // Nothing lost: the job editor still has the job, which saves once
    // there is room.
    ASSERT_TRUE(program.click(program.find(QStringLiteral("editorHalf"))));
    QQuickItem* tile = program.find(QStringLiteral("tile_Full disk"));
    ASSERT_TRUE(tile);
    program.hover(tile, QPointF(tile->width() / 2, tile->height() / 2));
    ASSERT_TRUE(program.click(program.find(tile, QStringLiteral("editTool"))));
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("targetBar")), QStringLiteral("saveButton"))));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    QQuickItem* exists = program.find(QStringLiteral("alertJobExists"), 0); // asked in the click
    if (exists && exists->isVisible()) {
        ASSERT_TRUE(program.click(program.find(exists, QStringLiteral("okButton"))));
    }
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(program.alerts().isEmpty()) << program.alertsText().toStdString();
}

// Shots the program cannot read: a message names the file (and says when
// it is damaged or cut short: a photograph whose decoder would fill in gray
// is no picture of the chart; or too small to hold the chart, with its size),
// nothing is placed, and the job takes a good shot right after.
TEST_F(RoadBadInput, ShotsThatCannotBeReadAreNamedAndTheJobGoesOn)
{
    const road::Chart chart = road::colorChecker24();
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.tif"));
    ASSERT_TRUE(road::writeTiff16(good, chart, road::Placement()));
    const QByteArray tiff = shots::readFile(good);
    const QByteArray photograph =
        shots::readFile(testsupport::sharedDataPath(QStringLiteral("real-charts/jarrelscy_IMG_20140613_203438.jpg")));
    if (photograph.isEmpty()) {
        if (testsupport::checkersRequired())
            FAIL() << "real photographs missing (../shared/data/real-charts)";
        GTEST_SKIP() << "real photographs missing (../shared/data/real-charts)";
    }
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(120, 80, 40));
    const QString pngPath = dir.filePath(QStringLiteral("whole.png"));
    ASSERT_TRUE(picture.save(pngPath));
    QByteArray badCrc = shots::readFile(pngPath);
    const int iend = badCrc.indexOf("IEND") - 4;
    ASSERT_GT(iend, 0);
    badCrc[iend - 1] = char(badCrc[iend - 1] ^ 1); // the last byte of the picture data's check
    shots::TiffSpec onePixel;
    onePixel.width = onePixel.height = 1;
    const QString onePixelPath = dir.filePath(QStringLiteral("made one pixel.tif"));
    ASSERT_TRUE(shots::writeTiff(onePixelPath, onePixel));
    const QString eightPath = dir.filePath(QStringLiteral("made eight.png"));
    ASSERT_TRUE(picture.scaled(8, 8).save(eightPath));
    road::Placement tiny;
    tiny.width = tiny.height = 1;
    const QString onePixelPng = dir.filePath(QStringLiteral("made one pixel 16-bit.png"));
    ASSERT_TRUE(writePng16(onePixelPng, chart, tiny));
    const QByteArray cutBmp = shots::readFile(
        testsupport::sharedDataPath(QStringLiteral("found-inputs/shot-bmp-cut-60-of-2358-bytes.bmp")));
    ASSERT_EQ(cutBmp.size(), 60);
    struct Case {
        const char* file;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"letter.jpg", QByteArray("Dear studio,\nthe chart arrived.\n").repeated(40),
         "is no picture the program opens"},
        {"cut.tif", tiff.left(tiff.size() / 3), "damaged or cut short"},
        {"cut.jpg", photograph.left(400000), "damaged or cut short"},
        {"bad crc.png", badCrc, "damaged or cut short"},
        {"one pixel.tif", shots::readFile(onePixelPath),
         "it is only 1 x 1 pixels; a chart of 6 x 4 patches needs a shot of at least 18 x 12 pixels"},
        {"eight.png", shots::readFile(eightPath), "it is only 8 x 8 pixels"},
        {"cut.bmp", cutBmp, "damaged or cut short"},
        {"one pixel 16-bit.png", shots::readFile(onePixelPng), "it is only 1 x 1 pixels"},
    };
    ASSERT_TRUE(program.newJobUpToSave(chart.name, QStringLiteral("Bad shots")));
    ASSERT_TRUE(program.saveAndStartProfiling());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly) && bad.write(c.bytes) == c.bytes.size());
        bad.close();
        ASSERT_TRUE(program.drop(program.currentJobDrop(), {path}));
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 2 * road::kPatience))
            << program.alertsText().toStdString();
        program.picture(QStringLiteral("unreadable-") + QFileInfo(path).fileName().replace(QLatin1Char('.'), QLatin1Char('-')));
        EXPECT_TRUE(shownCritical(program).contains(QLatin1String(c.file))) << shownCritical(program).toStdString();
        EXPECT_TRUE(shownCritical(program).contains(QLatin1String(c.says))) << shownCritical(program).toStdString();
        QQuickItem* placement = program.find(QStringLiteral("gridPlacement"), 0);
        EXPECT_FALSE(placement && placement->isVisible()) << "nothing is placed";
        EXPECT_TRUE(road::Program::logText().contains(QStringLiteral("shot not read: ") + path))
            << "the log file names the whole path";
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));
        EXPECT_TRUE(shownCritical(program).isEmpty());
    }
    {
        road::German german(program);
        ASSERT_TRUE(german.loaded());
        ASSERT_TRUE(program.drop(program.currentJobDrop(), {dir.filePath(QStringLiteral("eight.png"))}));
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 2 * road::kPatience));
        program.picture(QStringLiteral("unreadable-eight-png-de"));
        EXPECT_TRUE(shownCritical(program).contains(QStringLiteral("Es ist nur 8 x 8 Pixel groß")))
            << shownCritical(program).toStdString();
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));
        ASSERT_TRUE(program.drop(program.currentJobDrop(), {dir.filePath(QStringLiteral("cut.bmp"))}));
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 2 * road::kPatience));
        program.picture(QStringLiteral("unreadable-cut-bmp-de"));
        EXPECT_TRUE(shownCritical(program).contains(QStringLiteral("Die Datei ist beschädigt oder unvollständig")))
            << shownCritical(program).toStdString();
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));
    }
    EXPECT_TRUE(program.dropShot(program.currentJobDrop(), good));
}

// A 16-bit PNG of the chart, as raw developers export it, is read with its
// 16 bits, as the same shot in a 16-bit TIFF: the chart is found, the grid
// placed and the profile made.
TEST_F(RoadBadInput, ASixteenBitPngOfTheChartIsReadWithItsSixteenBitsAndProfiled)
{
    const road::Chart chart = road::colorChecker24();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("developed 16-bit.png"));
    ASSERT_TRUE(writePng16(png, chart, road::Placement()));
    ASSERT_TRUE(program.newJobUpToSave(chart.name, QStringLiteral("Sixteen bits")));
    ASSERT_TRUE(program.saveAndStartProfiling());
    QQuickItem* page = program.dropShot(program.currentJobDrop(), png);
    ASSERT_TRUE(page) << program.alertsText().toStdString();
    EXPECT_TRUE(program.alerts().isEmpty()) << "the chart is found: " << program.alertsText().toStdString();
    const RawImageIF* raw = program.controller().currentJob()->chartRawImage();
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->type(), RawImageIF::kUInt16);
    EXPECT_EQ(raw->channels(), 3);
    program.picture(QStringLiteral("png-16-bit-placed"));
    ASSERT_TRUE(program.profile(page)) << program.alertsText().toStdString();
    program.picture(QStringLiteral("png-16-bit-profiled"));
}

// A job name longer than a file name can be: the message says so, with the
// limit; the name comes back in the save alert to be shortened, and the new
// job keeps its chart, with which the shorter name saves it.
TEST_F(RoadBadInput, ANameTooLongIsSaidAndTheNewJobKeepsItsChart)
{
    const road::Chart chart = road::colorChecker24();
    const QString tooLong = QStringLiteral("A long name ").repeated(25);
    ASSERT_EQ(tooLong.size(), 300);
    ASSERT_TRUE(program.newJobUpToSave(chart.name, tooLong));
    ASSERT_TRUE(program.click(program.find(QStringLiteral("startProfilingThird"))));
    ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }));
    program.picture(QStringLiteral("name-too-long"));
    const int limit = fileNameLimit(k4_Application::getJobsPath()) - 11; // "<name>.xml.XXXXXX"
    EXPECT_TRUE(shownCritical(program).contains(QStringLiteral("is too long for the name of a job")))
        << shownCritical(program).toStdString();
    EXPECT_TRUE(shownCritical(program).contains(QStringLiteral("at most %1 characters").arg(limit)))
        << shownCritical(program).toStdString();
    ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));

    QQuickItem* alert = program.find(QStringLiteral("saveJobAlert"));
    ASSERT_TRUE(alert && alert->isVisible()) << "the name comes back";
    EXPECT_EQ(alert->property("nameText").toString(), tooLong);
    program.picture(QStringLiteral("name-too-long-back"));
    EXPECT_TRUE(QDir(k4_Application::getJobsPath()).entryList({QStringLiteral("A long*")}, QDir::Files).isEmpty());
    const k4_Job* working = program.controller().workingJob();
    ASSERT_TRUE(working);
    ASSERT_EQ(working->targets().size(), 1u) << "the chart stays chosen";
    EXPECT_EQ(working->targets().front()->name, chart.name);
    {
        road::German german(program);
        ASSERT_TRUE(german.loaded());
        ASSERT_TRUE(program.click(program.find(alert, QStringLiteral("startProfilingThird"))));
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }));
        program.picture(QStringLiteral("name-too-long-de"));
        EXPECT_TRUE(shownCritical(program).contains(QStringLiteral("ist zu lang für den Namen eines Jobs")))
            << shownCritical(program).toStdString();
        ASSERT_TRUE(program.click(program.find(program.find(QStringLiteral("windowAlerts")), QStringLiteral("okButton"))));
    }

    // Shortened (the alert opens with the name selected), the job saves
    // with its chart.
    ASSERT_TRUE(alert->isVisible());
    program.type(QStringLiteral("Shorter name"));
    ASSERT_TRUE(program.click(program.find(alert, QStringLiteral("startProfilingThird"))));
    const QString file = k4_Application::getJobsPath() + QStringLiteral("/Shorter name.xml");
    ASSERT_TRUE(program.waitFor([&] { return QFile::exists(file); })) << program.alertsText().toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("<name>" + chart.name.toUtf8() + "</name>"));
    EXPECT_TRUE(program.alerts().isEmpty()) << program.alertsText().toStdString();
}

// A reference file that is no CGATS text, chosen for the chart: the user
// is told when it is chosen, naming it, and the chart keeps its own
// reference, untouched, which the shot is then placed and judged with.
// (Before, the file was taken and the user told only, and not which file,
// "Error, either targetdefinition or reference data are malformed" when the
// shot was placed, then "Empty target" when profiling.)
TEST_F(RoadBadInput, AReferenceThatIsNoCgatsTextIsSaid)
{
    const road::Chart chart = road::colorChecker24();
    QTemporaryDir dir;
    const QString shot = dir.filePath(QStringLiteral("shot.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    const QString notes = dir.filePath(QStringLiteral("measured.txt"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Measured on Tuesday: the chart looked fine.\nA01 37.9 13.5 14.1\n");
    f.close();
    const QString installed = k4_Application::getTemplatesPath() + QStringLiteral("/References/ColorChecker.cie");
    QFile original(installed);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();

    ASSERT_TRUE(program.newJobUpToSave(chart.name, QStringLiteral("Bad reference")));
    // What the reference button's file dialog does when the file is chosen.
    QQuickItem* selectTargets = program.find(QStringLiteral("selectTargets"));
    ASSERT_TRUE(QMetaObject::invokeMethod(selectTargets, "referenceFileChosen", Q_ARG(QVariant, chart.name),
                                          Q_ARG(QVariant, QUrl::fromLocalFile(notes).toString())));
    EXPECT_EQ(program.desktop().errors,
              QStringList({"Reference refused|The reference \"measured.txt\" cannot be read as CGATS text: BEGIN_DATA is "
                           "missing. It is not used; the chart keeps its reference."}));
    ASSERT_TRUE(program.saveAndStartProfiling());
    const QString jobFile = k4_Application::getJobsPath() + QStringLiteral("/Bad reference.xml");
    EXPECT_TRUE(road::readBytes(jobFile).contains("<ReferenceName>" + chart.referenceName.toUtf8() + "</ReferenceName>"))
        << road::readBytes(jobFile).toStdString();
    QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
    ASSERT_TRUE(page);
    // The shot loaded, its page in place: a message would have come by now.
    ASSERT_TRUE(program.waitFor([&] { return !program.controller().currentJob()->isChartLoading(); }));
    ASSERT_TRUE(program.waitUntilPlaced(page));
    EXPECT_TRUE(program.alerts().isEmpty()) << program.alertsText().toStdString();
    program.picture(QStringLiteral("bad-reference-refused"));
    QFile after(installed);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), originalBytes);
}

// A profile that cannot be written (a full disk, a folder without write
// permission): the run ends with a message naming the profile, the profile
// written before stays as it was, and the run works again once it can.
class RoadProfileStorage : public RoadBadInput {
protected:
    // A job with a profile written, quality control showing.
    void SetUp() override
    {
        RoadBadInput::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const road::Chart chart = road::colorChecker24();
        const QString shot = dir.filePath(QStringLiteral("shot.tif"));
        ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
        // Each test its own job (the jobs folder is the process's).
        static int jobs = 0;
        const QString job = QStringLiteral("Storage %1").arg(++jobs);
        ASSERT_TRUE(program.newJobUpToSave(chart.name, job));
        ASSERT_TRUE(program.saveAndStartProfiling());
        page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page);
        qaBar = program.find(page, QStringLiteral("qaBar"), 100); // hidden until the profile is written
        startRun();
        ASSERT_TRUE(program.waitFor([&] { return qaBar->isVisible(); }, 4 * road::kPatience));
        folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc");
        profile = folder + QStringLiteral("/Road Simulated 5 ") + job + QStringLiteral(".icc");
        written = road::readBytes(profile);
        ASSERT_FALSE(written.isEmpty());
        files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }

    // From grid placement (or quality control) to a running profile, over
    // the expert settings and the question whether to overwrite.
    void startRun()
    {
        if (qaBar->isVisible())
            program.click(program.find(qaBar, QStringLiteral("backButton")));
        // Each click shows what comes next before it returns.
        program.startProfiling(page);
        QQuickItem* exists = program.find(page, QStringLiteral("profileExistsAlert"), 0);
        if (exists && exists->isVisible())
            program.click(program.find(exists, QStringLiteral("okButton")));
    }

    // The run that could not write: its message, the profile before
    // untouched, nothing beside it; then, with room again, a run writes it.
    void expectSaidAndKept(const QString& picture)
    {
        program.picture(picture);
        const QString message = shownCritical(program);
        EXPECT_EQ(message.section(QLatin1Char('|'), 0, 0), QStringLiteral("An error occured"));
        EXPECT_TRUE(message.contains(QStringLiteral("Could not write profile")) && message.contains(profile))
            << message.toStdString();
        EXPECT_EQ(road::readBytes(profile), written) << "the profile before stays whole";
        EXPECT_TRUE(road::Program::logText().contains(QStringLiteral("Could not write profile '%1'").arg(profile)))
            << "and the log file says so";
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files) << "no half-written file beside it";
        QQuickItem* progress = program.find(QStringLiteral("profilingProgress"));
        ASSERT_TRUE(program.click(program.find(program.find(progress, QStringLiteral("criticalAlert")), QStringLiteral("okButton"))));
        startRun();
        ASSERT_TRUE(program.waitFor([&] { return qaBar->isVisible(); }, 4 * road::kPatience))
            << program.alertsText().toStdString();
        EXPECT_TRUE(road::readIcc(road::readBytes(profile)).opened);
    }

    QTemporaryDir dir;
    QQuickItem* page = nullptr;
    QQuickItem* qaBar = nullptr;
    QString folder, profile;
    QByteArray written;
    QStringList files;
};

TEST_F(RoadProfileStorage, AFullDiskIsSaidAndTheProfileBeforeStays)
{
    {
        testsupport::FileSizeLimit full(32 * 1024);
        ASSERT_TRUE(full.active());
        startRun();
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 4 * road::kPatience))
            << program.alertsText().toStdString();
    }
    expectSaidAndKept(QStringLiteral("profile-full-disk"));
}

TEST_F(RoadProfileStorage, AFolderWithoutWritePermissionIsSaidAndTheProfileBeforeStays)
{
    {
        road::UnwritableFolder locked(folder);
        if (!locked.active())
            GTEST_SKIP() << qPrintable(locked.reason());
        startRun();
        ASSERT_TRUE(program.waitFor([&] { return !shownCritical(program).isEmpty(); }, 4 * road::kPatience))
            << program.alertsText().toStdString();
    }
    expectSaidAndKept(QStringLiteral("profile-folder-locked"));
}

// A shot of a gray card with some clutter and no chart.
bool writeCardShot(const QString& path)
{
    shots::TiffSpec spec;
    spec.width = 1200;
    spec.height = 800;
    spec.rowsPerStrip = 16;
    spec.make = "Road";
    spec.model = "Simulated 5";
    spec.value = [](uint32_t x, uint32_t y, uint16_t c) {
        // A light gradient, a blue notebook and a red pen.
        double v = 0.55 + 0.15 * x / 1200.0 - 0.1 * y / 800.0;
        if (x > 150 && x < 450 && y > 200 && y < 600)
            v = c == 2 ? 0.6 : 0.15;
        if (x > 700 && x < 1000 && y > 380 && y < 410)
            v = c == 0 ? 0.8 : 0.1;
        return std::round(65535.0 * std::pow(v, 1 / 2.2));
    };
    return shots::writeTiff(path, spec);
}

// A new job of `chart` with the card dropped on it: the grid placement page
// once it shows, and on it the warning that the chart was not found.
struct CardDropped {
    QQuickItem* page = nullptr;
    QQuickItem* warning = nullptr;
};
CardDropped dropCard(road::Program& program, const QString& chart, const QString& job, const QString& card)
{
    CardDropped shown;
    if (!writeCardShot(card) || !program.newJobUpToSave(chart, job) || !program.saveAndStartProfiling())
        return shown;
    shown.page = program.dropShot(program.currentJobDrop(), card);
    if (!shown.page)
        return shown;
    shown.warning = program.find(program.find(shown.page, QStringLiteral("stageAlerts")), QStringLiteral("warningAlert"));
    return shown;
}

// The user is told, the grid waits in the middle to be placed by hand, and
// nothing is written.
TEST_F(RoadBadInput, AShotWithoutTheChartIsSaid)
{
    QTemporaryDir dir;
    const CardDropped shown = dropCard(program, QStringLiteral("ColorChecker SG"), QStringLiteral("No chart"),
                                       dir.filePath(QStringLiteral("card.tif")));
    ASSERT_TRUE(shown.page);
    program.picture(QStringLiteral("no-chart"));
    ASSERT_TRUE(shown.warning && shown.warning->isVisible()) << program.alertsText().toStdString();
    EXPECT_TRUE(shown.warning->property("messageText").toString().contains(QStringLiteral("card.tif")));
}

// A grid nobody placed (the chart was not found, the grid not moved) makes
// no profile unless the user says so; once the user has moved it, the
// profile is made without a question.
TEST_F(RoadBadInput, AGridNobodyPlacedIsProfiledOnlyWhenTheUserSaysSo)
{
    QTemporaryDir dir;
    const CardDropped shown = dropCard(program, QStringLiteral("ColorChecker 24"), QStringLiteral("Unplaced"),
                                       dir.filePath(QStringLiteral("card.tif")));
    QQuickItem* page = shown.page;
    ASSERT_TRUE(page && shown.warning && shown.warning->isVisible());
    ASSERT_TRUE(program.click(program.find(shown.warning, QStringLiteral("okButton"))));

    const QString profile = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/icc/Road Simulated 5 Unplaced.icc");
    QQuickItem* gridBar = program.find(page, QStringLiteral("gridBar"));
    QQuickItem* question = program.find(page, QStringLiteral("unplacedGridAlert"), 0);
    // START PROFILING (over the expert settings): the question, not the run.
    program.startProfiling(page);
    ASSERT_TRUE(question && question->isVisible()) << "the user is asked before profiling";
    program.picture(QStringLiteral("unplaced-grid-question"));
    ASSERT_TRUE(program.click(program.find(question, QStringLiteral("cancelButton"))));
    // The question answered: a run it let start would show its progress by now.
    ASSERT_TRUE(program.waitFor([&] { return !question->isVisible(); }));
    EXPECT_FALSE(program.find(QStringLiteral("profilingProgress"), 0)->isVisible());
    EXPECT_TRUE(program.controller().jobProfilePath().isEmpty());
    EXPECT_FALSE(QFile::exists(profile));

    // The user drags the grid's top-left corner onto the chart, as it were.
    QQuickItem* chartItem = program.find(page, QStringLiteral("chartItem"));
    auto* view = qobject_cast<CppImageWidget*>(chartItem);
    ASSERT_TRUE(view && view->gridWidget());
    PatchGrid* grid = program.controller().currentJob()->currentPatchGrid();
    ASSERT_TRUE(grid);
    const QPointF corner = view->gridWidget()->mapToItem(grid->point(0));
    ASSERT_TRUE(program.drag(chartItem, corner, corner + QPointF(20, 16)));
    EXPECT_TRUE(program.waitFor([&] { return !view->hasUnplacedGrid(); }));

    program.click(program.find(gridBar, QStringLiteral("rightButton")));
    EXPECT_FALSE(question->isVisible()) << "a grid the user moved is profiled without a question";
    QQuickItem* qaBar = program.find(page, QStringLiteral("qaBar"), 100); // hidden until the profile is written
    ASSERT_TRUE(program.waitFor([&] { return qaBar->isVisible() || !program.alerts().isEmpty(); }, 4 * road::kPatience));
    program.picture(QStringLiteral("moved-grid-profiled"));
    EXPECT_TRUE(QFile::exists(profile)) << program.alertsText().toStdString();
}

} // namespace
