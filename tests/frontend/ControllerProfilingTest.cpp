// The profiling stage: the chart item in each stage, the profile name and
// its tag, the profiles to compare with (against real ICC and DCP files),
// the comparison switch, the file manager, loading progress and alerts.
#include "ControllerFixture.h"

#include "../jobs/ShotFixtures.h"
#include "TestSupport.h"
#include "app/DesktopServices.h"
#include "app/k4_Settings.h"
#include "engine/DcpWriter.h"
#include "jobs/k4_Job.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>
#include <lcms2.h>

namespace {

// Each call asks Qt afresh, so the folders below follow the environment the test process runs in.
// Several tests delete these folders with all their content before filling them, so a run rewrites
// whatever this location resolves to.
QString dataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString colourFolder()
{
    return dataLocation() + QStringLiteral("/icc");
}

QString dcpFolder()
{
    return dataLocation() + QStringLiteral("/Adobe/CameraRaw/CameraProfiles");
}

// An ICC profile of the given class and colour space named `description`.
void writeIccProfile(const QString& path, const char* description, cmsProfileClassSignature profileClass,
                     bool gray = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // One curve serves all three channels of the RGB profile, or the single channel of the gray
    // one, so it is freed just once, after either branch has built its profile.
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = gray ? cmsCreateGrayProfile(cmsD50_xyY(), gamma) : [&] {
        cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
        cmsToneCurve* curves[3] = {gamma, gamma, gamma};
        return cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves);
    }();
    // lcms2 keeps its own copy of a curve written into a profile, so the curve can go before the
    // profile is saved. The description text below is freed early for the same reason.
    cmsFreeToneCurve(gamma);
    // lcms2 creates both kinds of profile as display profiles. The class has to be overwritten for
    // those the tests want found as input profiles.
    cmsSetDeviceClass(profile, profileClass);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    // Replaces the description lcms2 put in when it created the profile. The compare list shows
    // this text rather than the file name, so the tests tell profiles apart by it.
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    // An ASSERT in a helper returns from the helper alone: the test is marked as failed but runs
    // on, so later failures may be consequences of this one. The helpers are void because ASSERT
    // needs that.
    ASSERT_TRUE(cmsSaveProfileToFile(profile, QFile::encodeName(path).constData()));
    cmsCloseProfile(profile);
}

// Every DCP written here holds the same strings and the same tone curve whatever its path. Tests
// that want different DCPs must therefore differ in the file name.
void writeGrayDcp(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A straight line of 256 points: index 0 gives 0.0, index 51 gives 0.2 and index 255 gives
    // exactly 1.0.
    std::vector<float> tone(256);
    for (int i = 0; i < 256; ++i)
        tone[size_t(i)] = float(i) / 255.0f;
    // The buffer has the full size the writer asks for, while `length` receives the bytes really
    // used; only those go to the file, without the unused rest.
    std::vector<uint8_t> image(kGrayDcpImageSize);
    size_t length = 0;
    ASSERT_EQ(BuildGrayDcp(image.data(), image.size(), &length, "Nikon D850", "Studio", "(c) us", tone.data(), 256),
              kEngineOk);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(image.data()), qint64(length));
}

// An input profile made by Argyll's colprof from a synthetic camera's
// readings of an RGB cube.
void writeColprofProfile(const QString& program, const QString& path, const QString& description)
{
    QTemporaryDir work;
    const QString base = work.filePath(QStringLiteral("camera"));
    // The header must agree with the loops below: 7 fields are the id, three RGB and three XYZ
    // values, and 64 sets are 4 x 4 x 4 steps. Changing the number of steps means changing
    // NUMBER_OF_SETS too.
    QByteArray ti3 = "CTI3\n\nDESCRIPTOR \"synthetic camera\"\nORIGINATOR \"ombrel tests\"\n"
                     "DEVICE_CLASS \"INPUT\"\nCOLOR_REP \"XYZ_RGB\"\n\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
                     "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS 64\nBEGIN_DATA\n";
    int id = 1;
    for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g)
            for (int b = 0; b < 4; ++b) {
                // The steps 0 to 3 become 0, 1/3, 2/3 and 1 and are made linear with gamma 2.2, so
                // step 1 gives about 0.089. The RGB columns below keep the values before this,
                // scaled to 0 to 100.
                const double lr = std::pow(r / 3.0, 2.2), lg = std::pow(g / 3.0, 2.2), lb = std::pow(b / 3.0, 2.2);
                // Each of X, Y and Z is a weighted sum of the linear channels plus 0.2, so black
                // is not zero. White comes to X 96.6, Y 100.2 and Z 82.7; the green weight
                // dominates Y, as with a real camera.
                const double x = 43.6 * lr + 38.5 * lg + 14.3 * lb + 0.2;
                const double y = 22.2 * lr + 71.7 * lg + 6.1 * lb + 0.2;
                const double z = 1.4 * lr + 9.7 * lg + 71.4 * lb + 0.2;
                // Four fixed decimals keep the columns plain numbers. The first row, black, reads
                // "1 0.0000 0.0000 0.0000 0.2000 0.2000 0.2000".
                ti3 += QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                           .arg(id++)
                           .arg(r * 100.0 / 3.0, 0, 'f', 4)
                           .arg(g * 100.0 / 3.0, 0, 'f', 4)
                           .arg(b * 100.0 / 3.0, 0, 'f', 4)
                           .arg(x, 0, 'f', 4)
                           .arg(y, 0, 'f', 4)
                           .arg(z, 0, 'f', 4)
                           .toLatin1();
            }
    ti3 += "END_DATA\n";
    ASSERT_TRUE(shots::writeFile(base + QStringLiteral(".ti3"), ti3));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // colprof takes the base name and adds .ti3 itself, which is why the readings were written to
    // base + ".ti3". -D sets the description the compare list is expected to show, and -O puts the
    // result straight into the wanted folder.
    const auto made = testsupport::runTool(
        program, {QStringLiteral("-am"), QStringLiteral("-D"), description, QStringLiteral("-O"), path, base});
    ASSERT_EQ(made.exitCode, 0) << made.transcript();
}

// Lets queued signals arrive and the job's loaders end.
void settle(k4_Job& job)
{
    // Gives up after 30 seconds without failing the test, so a loader that hangs shows up in the
    // expectations that follow the call.
    QElapsedTimer clock;
    clock.start();
    while ((job.isChartLoading() || job.isWhiteLoading() || job.isC1TifLoading()) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round after the flags have dropped, for signals that were queued while the last
    // loader was ending.
    QCoreApplication::processEvents();
}

} // namespace

class ControllerProfiling : public ControllerTest {
protected:
    // Makes the job current and then refreshes the pages' view of it, the two steps the tests need
    // before they read values or emit the job's signals. The job must have been created under this
    // name first.
    void select(const QString& name)
    {
        controller->setCurrentJob(name, QStringLiteral("jobsSlide"), false);
        controller->refreshCurrentJob4UI();
        ASSERT_TRUE(controller->currentJob());
    }
    QVariant patchInfo(const char* key) const { return controller->qaPatchInfo().value(QLatin1String(key)); }
};

// Stage names are compared with their case: "Quality Control" locks the grid and hides the picker,
// while "quality control" is set up just like "Adjust the Mask". The calls are compared as an
// ordered list, so an extra call or a changed order fails as well.
TEST_F(ControllerProfiling, EachStageSetsTheChartItemUp)
{
    start();
    const struct {
        const char* stage;
        QStringList calls;
        bool pickerHidden;
        int profileSignals;
    } cases[] = {
        {"Quality Control",
         {"setGridMovable(false)", "setLightnessControlVisible(false)", "setRenderingIntentToLab(3)"},
         true,
         0},
        {"quality control",
         {"setGridMovable(true)", "setLightnessControlVisible(true)", "setRenderingIntentToLab(1)",
          "setImageProfileFromJob()"},
         false,
         1},
        {"Adjust the Mask",
         {"setGridMovable(true)", "setLightnessControlVisible(true)", "setRenderingIntentToLab(1)",
          "setImageProfileFromJob()"},
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        chart.calls.clear();
        // The picker starts out visible in each case. Without this, the state left by the case
        // before could pass for the result of this one.
        controller->qaColorPicker().insert(QStringLiteral("visible"), true);
        QSignalSpy changed(controller.get(), &ombrelQt::hasImageProfileChanged);
        LogCapture log;
        controller->setProfilingStage(QLatin1String(c.stage));
        EXPECT_EQ(chart.calls, c.calls);
        EXPECT_EQ(controller->qaColorPicker().value("visible").toBool(), !c.pickerHidden);
        EXPECT_EQ(changed.count(), c.profileSignals);
        EXPECT_EQ(controller->getProfilingStage(), QLatin1String(c.stage));
        EXPECT_TRUE(log.contains(QStringLiteral("PROFILING STAGE: ") + QLatin1String(c.stage)));
    }

    // Without a chart item only the stage is kept.
    controller->setChartItem(nullptr);
    // Cleared after the item is detached, so the empty list at the end speaks of the stage change
    // alone.
    chart.calls.clear();
    controller->setProfilingStage(QStringLiteral("Quality Control"));
    EXPECT_EQ(controller->getProfilingStage(), QStringLiteral("Quality Control"));
    EXPECT_TRUE(chart.calls.isEmpty());
}

// The prefix length is clamped to the name: 7 splits the 14 characters into "Nikon D" and "850
// Stu", 20 puts everything into the prefix, and 0 and -3 both leave it empty. This part runs
// without a job, so the pages' values do not depend on one.
TEST_F(ControllerProfiling, TheProfileNameSplitsAtThePrefixAndGoesWholeToTheJob)
{
    start();
    const QString name = QStringLiteral("Nikon D850 Stu"); // 14 characters
    const struct {
        int prefixLength;
        const char* prefix;
        const char* rest;
    } cases[] = {{7, "Nikon D", "850 Stu"}, {20, "Nikon D850 Stu", ""}, {0, "", "Nikon D850 Stu"}, {-3, "", "Nikon D850 Stu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefixLength);
        controller->setProfileName(name, c.prefixLength);
        EXPECT_EQ(value("profileNamePrefix"), QLatin1String(c.prefix));
        EXPECT_EQ(value("profileName"), QLatin1String(c.rest));
    }

    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    // Eleven characters take "Nikon D850 " with its trailing blank into the prefix. The split is
    // for the pages; the job must receive the name in one piece.
    controller->setProfileName(QStringLiteral("Nikon D850 Evening"), 11);
    EXPECT_EQ(controller->currentJob()->profileName(), QStringLiteral("Nikon D850 Evening"));
}

// A profile name becomes the profile's file name: one that could name a
// file elsewhere or no file at all reaches neither the pages nor the job.
TEST_F(ControllerProfiling, ProfileNamesThatCannotNameAFileAreRefused)
{
    start();
    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    // A known good name goes in first, so the loop can show that a refused name leaves the
    // previous one in place instead of clearing it.
    controller->setProfileName(QStringLiteral("Good name"), 0);
    // Covers both path separators, the characters Windows forbids in file names, a control
    // character, and the two names that mean a folder.
    const QStringList refused = {QStringLiteral("../escape"), QStringLiteral("a\\b"), QStringLiteral("c:d"),
                                 QStringLiteral("star*"),     QStringLiteral("what?"), QStringLiteral("say \"x\""),
                                 QStringLiteral("<tag>"),     QStringLiteral("a|b"),   QStringLiteral("line\nbreak"),
                                 QStringLiteral("."),         QStringLiteral("..")};
    for (const QString& bad : refused) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(ombrelQt::isUsableProfileName(bad));
        controller->setProfileName(bad, 0);
        EXPECT_EQ(value("profileName"), QStringLiteral("Good name"));
        EXPECT_EQ(controller->currentJob()->profileName(), QStringLiteral("Good name"));
    }
    // Characters that mean something to a shell or in markup are still legal in a file name, so
    // "&", "%" and "$(...)" have to be accepted.
    for (const QString& good : {QStringLiteral("R&D 50% v1.2"), QStringLiteral("tSRO Video Nikon $(touch x)")}) {
        SCOPED_TRACE(good.toStdString());
        EXPECT_TRUE(ombrelQt::isUsableProfileName(good));
    }
}

// The trimmed settings depend on both the tag and the job. With a tag but no job the key must be
// absent, not empty; with a job, each new tag has to produce the text again.
TEST_F(ControllerProfiling, TheTagTrimsTheExpertSettingsOfTheCurrentJob)
{
    start();
    controller->setProfileNameTag(QStringLiteral("DCP"));
    EXPECT_EQ(value("profileNameTag"), QStringLiteral("DCP"));
    EXPECT_FALSE(controller->currentJobMap().contains(QStringLiteral("expertTrimmed")));

    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    for (const char* tag : {"DCP", "C1", "ICC"}) {
        SCOPED_TRACE(tag);
        controller->setProfileNameTag(QLatin1String(tag));
        k4_Job* job = controller->currentJob();
        EXPECT_EQ(value("expertTrimmed"),
                  job->expertSettings()->toUiXml(true, job->hasSpectralReferenceData(), QLatin1String(tag)));
    }
    // Guards the comparison above: if trimming did nothing, the loop could pass with the full
    // settings. The tag in force here is the last of the loop, "ICC".
    EXPECT_NE(value("expertTrimmed"), value("expert"));
}

// A usable output name on the command line fixes the profile name. The exception "tSRO Video" is
// matched with its case, so "tsro video Studio" counts as an ordinary name. A name that cannot be
// a file name, or an option without its value, leaves the name editable.
TEST_F(ControllerProfiling, OnlyAnOutputNameThatIsNoVideoNameIsReadOnly)
{
    start();
    const struct {
        QStringList arguments;
        bool readOnly;
    } cases[] = {
        {{"ombrel"}, false},
        {{"ombrel", "-outputName", "Studio"}, true},
        {{"ombrel", "-outputName", "tSRO Video Studio"}, false},
        {{"ombrel", "-outputName", "tsro video Studio"}, true},
        {{"ombrel", "-outputName", "../Studio"}, false},
        {{"ombrel", "-outputName"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // The same controller gets every command line in turn, so the change from true back to
        // false also shows that an earlier output name does not linger.
        controller->setCommandLine(c.arguments);
        EXPECT_EQ(controller->isReadOnlyProfileName(), c.readOnly);
    }
}

// Real files in the desktop's colour and camera-profile folders: an input
// profile made by Argyll, profiles made by lcms2 and DCPs, listed for jobs
// whose shots make the job a DCP, a Capture One or an ICC job.
TEST_F(ControllerProfiling, TheCompareListHoldsTheInstalledProfilesOfTheJobsKind)
{
    OMBREL_NEED_TOOL(colprof, "colprof", "argyll");
    OMBREL_NEED_TOOL(iccdump, "iccdump", "argyll");
    // The lists are compared in full below, so profiles left by another test would break them.
    QDir(colourFolder()).removeRecursively();
    QDir(dcpFolder()).removeRecursively();

    const QString studio = colourFolder() + QStringLiteral("/studio.icc");
    writeColprofProfile(colprof, studio, QStringLiteral("Nikon D850 Studio"));
    // A second Argyll tool confirms that the profile really is of the input class and carries the
    // description. If colprof's output were different, the test would stop here and not at a
    // puzzling list.
    const auto dumped = testsupport::runTool(iccdump, {QStringLiteral("-v"), QStringLiteral("3"), studio});
    ASSERT_TRUE(dumped.out.contains(QStringLiteral("Input"))) << dumped.transcript();
    ASSERT_TRUE(dumped.out.contains(QStringLiteral("Nikon D850 Studio"))) << dumped.transcript();

    // These files each test one rule. The sub-folder and the .icm suffix must be found too; "Nikon
    // D850 Display" has a fitting name but the display class and must not be listed; the gray
    // profile may appear only when gray ones are asked for.
    writeIccProfile(colourFolder() + QStringLiteral("/c1.icc"), "NikonD850 Capture.icc", cmsSigInputClass);
    writeIccProfile(colourFolder() + QStringLiteral("/sub/upper.icm"), "NikonD850 Upper.ICC", cmsSigInputClass);
    writeIccProfile(colourFolder() + QStringLiteral("/display.icc"), "Nikon D850 Display", cmsSigDisplayClass);
    writeIccProfile(colourFolder() + QStringLiteral("/gray.icc"), "Gray 2.2", cmsSigDisplayClass, true);
    writeGrayDcp(dcpFolder() + QStringLiteral("/Nikon D850 Studio.dcp"));
    // The name lacks the blank in "Nikon D850", so it must not match a DCP job, although the same
    // spelling is what a Capture One job looks for in descriptions.
    writeGrayDcp(dcpFolder() + QStringLiteral("/NikonD850 Blank-free.dcp"));
    writeGrayDcp(dcpFolder() + QStringLiteral("/Canon R5 Studio.dcp"));

    // Without a current job nothing is listed.
    start();
    EXPECT_EQ(controller->allProfiles().value("list"), QVariant(QString()));
    EXPECT_EQ(value("compareProfileName"), QString());

    // A raw shot of a Nikon D850 (a stand-in converter gives its picture).
    QTemporaryDir shotFolder;
    // The script takes its last argument as the raw file and copies the prepared picture next to
    // it: for chart.NEF it copies chart.NEF.tif from the shot folder to the raw file's path plus
    // ".tiff".
    shots::FakeConverter converter(
        QStringLiteral("cp \"%1/$(basename \"${@: -1}\").tif\" \"${@: -1}.tiff\"").arg(shotFolder.path()));
    shots::TiffSpec spec;
    spec.width = 12;
    spec.height = 8;
    spec.bits = 8;
    // Maker and model are in capitals here, while the job is expected to give "Nikon D850" further
    // down. The DCP names above follow the job's spelling.
    spec.make = "NIKON CORPORATION";
    spec.model = "NIKON D850";
    ASSERT_TRUE(shots::writeTiff(shotFolder.filePath(QStringLiteral("chart.NEF.tif")), spec));
    // The raw file itself holds just three letters, since the picture and its camera data come
    // from the converter.
    ASSERT_TRUE(shots::writeFile(shotFolder.filePath(QStringLiteral("chart.NEF")), "raw"));
    spec.make = "Nikon";
    spec.model = "D850 TIFF";
    ASSERT_TRUE(shots::writeTiff(shotFolder.filePath(QStringLiteral("chart.tif")), spec));

    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    k4_Job* job = controller->currentJob();
    // The spy exists before the path is set, so a signal that comes at once is not missed. The
    // image's signal alone does not mean all loaders have ended, hence the settling afterwards.
    auto shoot = [&](const QString& file) {
        QSignalSpy loaded(job, &k4_JobIF::chartImageLoaded);
        job->setChartImagePath(shotFolder.filePath(file));
        ASSERT_TRUE(loaded.wait(20000));
        settle(*job);
    };
    shoot(QStringLiteral("chart.NEF"));
    // The DCP and Capture One filters both start from this name. A wrong name would empty their
    // lists, so it is checked before the table runs.
    ASSERT_EQ(job->cameraName(), QStringLiteral("Nikon D850"));

    const struct {
        const char* kind;
        bool c1;
        const char* shot;
        bool grayOnly;
        const char* list;
        const char* comparePath;
    } cases[] = {
        // DCPs whose names begin with the camera name as the job gives it.
        {"DCP", false, "chart.NEF", false, "Nikon D850 Studio", "Nikon D850 Studio.dcp"},
        // Input profiles whose descriptions begin with the name without blanks.
        {"C1", true, "chart.NEF", false, "NikonD850 Capture|NikonD850 Upper.ICC", "c1.icc"},
        // Every input profile; only the ICC kind lists gray profiles on request.
        {"ICC", false, "chart.tif", false, "Nikon D850 Studio|NikonD850 Capture|NikonD850 Upper.ICC", "studio.icc"},
        {"ICC", false, "chart.tif", true, "Gray 2.2", "gray.icc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.grayOnly ? " gray" : ""));
        // The kind follows from the switch and the shot together: a raw shot makes a DCP job with
        // the switch off and a Capture One job with it on, while the TIFF with the switch off
        // makes an ICC job.
        job->setC1InsteadOfDCP(c.c1);
        shoot(QLatin1String(c.shot));
        // A name that no list holds forces a new choice. For the Capture One case the list
        // "NikonD850 Capture|NikonD850 Upper.ICC" must then give "NikonD850 Capture", whose file
        // is c1.icc.
        controller->currentJobMap().insert(QStringLiteral("compareProfileName"), QStringLiteral("none"));
        controller->makeProfilesUIList(c.grayOnly);
        EXPECT_EQ(controller->allProfiles().value("list").toString(), QLatin1String(c.list));
        EXPECT_EQ(value("compareProfileName"), QString::fromLatin1(c.list).section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(QFileInfo(controller->compareProfilePath()).fileName(), QLatin1String(c.comparePath));
    }

    // A chosen name still on the list stays chosen.
    controller->makeProfilesUIList(false);
    // This is the second of the three names. Had the rebuilt list fallen back to its first entry,
    // "Nikon D850 Studio" would appear instead.
    controller->selectedProfileCompareChanged(QStringLiteral("NikonD850 Capture"));
    controller->makeProfilesUIList(false);
    EXPECT_EQ(value("compareProfileName"), QStringLiteral("NikonD850 Capture"));
    EXPECT_EQ(QFileInfo(controller->compareProfilePath()).fileName(), QStringLiteral("c1.icc"));

    // With no profile of the kind the list and the chosen name are empty.
    QDir(colourFolder()).removeRecursively();
    // The job is still an ICC job, so the DCPs left in their own folder must not fill the list.
    controller->makeProfilesUIList(false);
    EXPECT_EQ(controller->allProfiles().value("list"), QVariant(QString()));
    EXPECT_EQ(value("compareProfileName"), QString());
    EXPECT_TRUE(controller->compareProfilePath().isEmpty());
}

// The match is exact: .icc and .dcp go, .ICC and .icm stay. That is why the compare list above
// shows "NikonD850 Upper.ICC" with its suffix but "NikonD850 Capture" without.
TEST_F(ControllerProfiling, DisplayNamesLoseOnlyALowerCaseProfileSuffix)
{
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {{"Studio.icc", "Studio"}, {"Studio.dcp", "Studio"}, {"Studio.ICC", "Studio.ICC"},
                 {"Studio.icm", "Studio.icm"}, {".icc", ""}, {"Studio", "Studio"}};
    for (const auto& c : cases)
        EXPECT_EQ(ombrelQt::profileDisplayName(QLatin1String(c.name)), QLatin1String(c.shown)) << c.name;
}

TEST_F(ControllerProfiling, TheComparisonSwitchShowsTheCompareOrTheJobProfile)
{
    QDir(colourFolder()).removeRecursively();
    // Two files share one description, and both appear in the list. A name alone then cannot tell
    // them apart, which the test uses to pin down which one is taken.
    writeIccProfile(colourFolder() + QStringLiteral("/one.icc"), "Twin", cmsSigInputClass);
    writeIccProfile(colourFolder() + QStringLiteral("/two.icc"), "Twin", cmsSigInputClass);
    writeIccProfile(colourFolder() + QStringLiteral("/other.icc"), "Other", cmsSigInputClass);
    start();
    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    controller->makeProfilesUIList(false);
    ASSERT_EQ(controller->allProfiles().value("list").toString(), QStringLiteral("Other|Twin|Twin"));
    // Index 0 is "Other", so index 1 is the first "Twin". The path is read from the list, as the
    // order of the two files is not part of what is tested.
    const QString firstTwin = controller->compareProfiles().at(1).second;

    // A newly made profile becomes the job's profile and also the compare path, until a name is
    // chosen or the list is built again.
    controller->setCreatedProfilePath(QStringLiteral("/profiles/new.icc"));
    EXPECT_EQ(controller->jobProfilePath(), QStringLiteral("/profiles/new.icc"));
    EXPECT_EQ(controller->compareProfilePath(), QStringLiteral("/profiles/new.icc"));

    // The switch off: a chosen name changes the path only.
    chart.calls.clear();
    controller->selectedProfileCompareChanged(QStringLiteral("Twin"));
    EXPECT_EQ(controller->compareProfilePath(), firstTwin) << "the first entry of a name wins";
    EXPECT_TRUE(chart.calls.isEmpty());

    QSignalSpy changed(controller.get(), &ombrelQt::hasImageProfileChanged);
    LogCapture log;
    // Three steps, each with one call to the chart item and one signal: the tick shows the chosen
    // twin, an unknown name gives an empty path, and clearing the tick goes back to the job's own
    // profile.
    controller->setCompareProfileActiveChecked(true);
    controller->selectedProfileCompareChanged(QStringLiteral("Nothing of that name"));
    controller->setCompareProfileActiveChecked(false);
    EXPECT_EQ(chart.calls, QStringList({"setImageProfilePath(" + firstTwin + ")", "setImageProfilePath()",
                                        "setImageProfilePath(/profiles/new.icc)"}));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(log.contains(QStringLiteral("setCompareProfileActiveChecked: yes")));
    EXPECT_TRUE(log.contains(QStringLiteral("setCompareProfileActiveChecked: no")));
}

// After the next run, the box names what a tick compares with: a name the
// new list still holds, with its own profile (not the profile the run just
// made), else the new list's first name.
TEST_F(ControllerProfiling, TheNextRunsTickComparesWithWhatTheBoxNames)
{
    QDir(colourFolder()).removeRecursively();
    writeIccProfile(colourFolder() + QStringLiteral("/other.icc"), "Other", cmsSigInputClass);
    writeIccProfile(colourFolder() + QStringLiteral("/studio.icc"), "Studio", cmsSigInputClass);
    start();
    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    controller->makeProfilesUIList(false);
    controller->selectedProfileCompareChanged(QStringLiteral("Studio"));

    // Runs end as the chart item ends them; before the second, the chosen profile is gone.
    const struct {
        const char *named, *compared;
    } runs[] = {{"Studio", "studio.icc"}, {"Other", "other.icc"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.named);
        // The order matters. Setting the created path also points the compare path at the new
        // profile, so the list has to be rebuilt after it for the box's name to regain its own
        // file.
        controller->setCompareProfileActiveChecked(false);
        controller->setCreatedProfilePath(QStringLiteral("/profiles/new.icc"));
        controller->makeProfilesUIList(false);
        EXPECT_EQ(value("compareProfileName"), QLatin1String(run.named));
        chart.calls.clear();
        controller->setCompareProfileActiveChecked(true);
        EXPECT_EQ(chart.calls, QStringList({"setImageProfilePath(" + colourFolder() + "/" + run.compared + ")"}));
        // Takes effect for the second pass: the first still finds "Studio", the second sees a list
        // with "Other" alone and must fall back to it. Removing the file again at the end of that
        // pass does nothing.
        QFile::remove(colourFolder() + QStringLiteral("/studio.icc"));
    }
}

// An edit of the job's profile while the comparison is ticked leaves the
// compare profile in view, as the box says; cleared, the box shows the job's
// profile, edited.
TEST_F(ControllerProfiling, AnEditWhileComparingKeepsTheCompareProfileInView)
{
    QDir(colourFolder()).removeRecursively();
    writeIccProfile(colourFolder() + QStringLiteral("/other.icc"), "Other", cmsSigInputClass);
    start();
    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    controller->makeProfilesUIList(false);
    controller->setCreatedProfilePath(QStringLiteral("/profiles/new.icc"));
    controller->setCompareProfileActiveChecked(true);
    controller->selectedProfileCompareChanged(QStringLiteral("Other"));
    // Gives the controller a patch to remember, so that the edits below have a hover to show
    // again.
    controller->showHoverCenteredAtPatch(2, 1);

    chart.calls.clear();
    QSignalSpy changed(controller.get(), &ombrelQt::hasImageProfileChanged);
    // While the comparison is ticked, the edit renews just the hover. No new path is set on the
    // chart item, and no signal tells the pages of a changed profile.
    controller->catchEditedProfilePath(QStringLiteral("/profiles/new.icc"));
    EXPECT_EQ(chart.calls, QStringList({"showHoverCenteredAtPatch(2,1)"}));
    EXPECT_EQ(changed.count(), 0);

    controller->setCompareProfileActiveChecked(false);
    controller->catchEditedProfilePath(QStringLiteral("/profiles/new.icc"));
    // The calls have not been cleared since the first edit, so the list runs through all three
    // steps: the hover from that edit, the job's profile from clearing the tick, then the profile
    // and the hover from the second edit.
    EXPECT_EQ(chart.calls, QStringList({"showHoverCenteredAtPatch(2,1)", "setImageProfilePath(/profiles/new.icc)",
                                        "setImageProfilePath(/profiles/new.icc)", "showHoverCenteredAtPatch(2,1)"}));
}

// The argument has no effect; the path comes from the last created profile. With none made yet,
// the desktop is not called at all.
TEST_F(ControllerProfiling, TheFileManagerShowsTheJobsLastProfile)
{
    start();
    controller->showProfileInFinder(QStringLiteral("ignored"));
    EXPECT_EQ(desktop.calls, 0) << "no profile made yet";
    controller->setCreatedProfilePath(QStringLiteral("/profiles/Nikon D850 Studio.dcp"));
    controller->showProfileInFinder(QStringLiteral("ignored"));
    EXPECT_EQ(desktop.shownFiles, QStringList({"/profiles/Nikon D850 Studio.dcp"}));
}

// The desktop's file manager through the real desktop services with a
// stand-in xdg-open first on PATH and no session bus: the folder is its one
// argument, and no part of a name is ever run.
TEST_F(ControllerProfiling, TheFileManagerGetsTheFolderAsItsOneArgument)
{
    QTemporaryDir bin;
    QTemporaryDir work;
    const QString record = bin.filePath(QStringLiteral("argv.txt"));
    QFile script(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes the argument count and one argument per line into a .part file and then
    // renames it. The waiting loop below therefore never sees a half-written record.
    script.write("#!/bin/bash\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"" + QFile::encodeName(record)
                 + ".part\"\nmv \"" + QFile::encodeName(record) + ".part\" \"" + QFile::encodeName(record) + "\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The script's folder is put in front of the old PATH instead of replacing it, since the
    // script itself still needs bash and mv.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + oldPath);
    // The address names a socket that does not exist. A file manager reached over D-Bus would
    // bypass xdg-open, and nothing would be recorded.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(bin.filePath(QStringLiteral("no-bus"))));
    const QString previousFolder = QDir::currentPath();

    DesktopServices services;
    start();
    controller->setDesktopServices(&services);
    // Relative names in a command would land in the current folder, so a "touch x" that really ran
    // would leave its file in this empty one, where the last loop looks.
    QDir::setCurrent(work.path());
    const QString folder = work.filePath(QStringLiteral("Profiles $(touch x)"));
    QDir().mkpath(folder);
    controller->setCreatedProfilePath(folder + QStringLiteral("/Nikon $(touch x) `touch y`.icc"));
    controller->showProfileInFinder(QStringLiteral("$(touch x)"));

    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(record) && clock.elapsed() < 10000)
        QTest::qWait(20);
    // Folder and environment are put back before the first ASSERT that depends on the record. A
    // failing ASSERT leaves the test at once, and later tests in this process would inherit the
    // changes.
    QDir::setCurrent(previousFolder);
    qputenv("PATH", oldPath);
    // A null array means the variable was not set at all, which differs from set but empty, so it
    // is removed again in that case.
    if (oldBus.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);

    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "xdg-open was not started";
    // A count of 1 shows that the blank in the folder's name did not split it, and the text
    // "$(touch x)" must arrive unexpanded. The file name is not passed on, just its folder.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), QStringLiteral("1\n") + folder + QLatin1Char('\n'));
    for (const QString& place : {work.path(), folder, bin.path()})
        for (const char* name : {"x", "y"})
            EXPECT_FALSE(QFileInfo::exists(place + QLatin1Char('/') + QLatin1String(name))) << place.toStdString();
}

// The percentage is cut off, not rounded, so 0.999 gives 99 and 100 is kept for a finished load.
// Values outside 0 to 1 are clamped: -0.5 gives 0 and 1.5 gives 100.
TEST_F(ControllerProfiling, LoadingProgressIsPublishedInWholePercent)
{
    start();
    const struct {
        double fraction;
        int percent;
    } cases[] = {{0.0, 0}, {0.5, 50}, {0.999, 99}, {1.0, 100}, {-0.5, 0}, {1.5, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        controller->catchC1TifProgress(c.fraction);
        controller->catchWhiteProgress(c.fraction);
        controller->catchImageProgress(c.fraction);
        for (const char* key : {"C1TifProgress", "WhiteProgress", "imageProgress"})
            EXPECT_EQ(controller->currentJobMap().value(QLatin1String(key)), QVariant(c.percent)) << key;
    }
    controller->catchImageProgress(0.25);
    controller->catchImageProgress(std::nan(""));
    EXPECT_EQ(value("imageProgress").toInt(), 25) << "no number changes nothing";
    // The start of a load leaves the number as it is, while its end sets 100 even if the last
    // progress reported was 25.
    controller->catchImageLoading(true);
    EXPECT_EQ(value("imageProgress").toInt(), 25);
    controller->catchImageLoading(false);
    EXPECT_EQ(value("imageProgress").toInt(), 100);
}

// The progress keys follow the signals of the current job only.
TEST_F(ControllerProfiling, TheCurrentJobsLoadingSignalsReachTheProgressKeys)
{
    start();
    createJob(QStringLiteral("A"));
    createJob(QStringLiteral("B"));
    select(QStringLiteral("A"));
    k4_Job* a = controller->currentJob();
    controller->refreshCurrentJob4UI(); // connecting twice delivers once
    emit a->chartImageProgress(0.3);
    emit a->chartWhiteProgress(0.4);
    emit a->chartC1TifProgress(0.6);
    EXPECT_EQ(value("imageProgress").toInt(), 30);
    EXPECT_EQ(value("WhiteProgress").toInt(), 40);
    EXPECT_EQ(value("C1TifProgress").toInt(), 60);
    emit a->chartImageLoading(false);
    EXPECT_EQ(value("imageProgress").toInt(), 100);

    select(QStringLiteral("B"));
    // The 100 expected next is still the value from job A. Selecting B does not reset the key, so
    // it would turn to 10 if A were still connected.
    emit a->chartImageProgress(0.1);
    EXPECT_EQ(value("imageProgress").toInt(), 100) << "a job no longer current is not shown";
    emit controller->currentJob()->chartImageProgress(0.2);
    EXPECT_EQ(value("imageProgress").toInt(), 20);
}

TEST_F(ControllerProfiling, HoverAndMovesGoToTheChartItem)
{
    start();
    // A negative index stands for no patch and must not reach the chart item.
    controller->showHoverCenteredAtPatch(-1, 5);
    EXPECT_TRUE(chart.calls.isEmpty()) << "no patch";
    controller->showHoverCenteredAtPatch(2, 3);
    controller->hideHoverCenteredAtPatch();
    controller->setMoveImage(-165, 0);
    EXPECT_EQ(chart.calls,
              QStringList({"showHoverCenteredAtPatch(2,3)", "hideHoverCenteredAtPatch()", "setMoveImage(-165,0)"}));

    // The remembered patch is shown again after an edit of the profile: (-1, 5) is none.
    controller->showHoverCenteredAtPatch(-1, 5);
    // The call before this replaced the remembered (2,3). Had (-1,5) been ignored instead, the
    // edit would show the hover at (2,3) again.
    chart.calls.clear();
    controller->catchEditedProfilePath(QStringLiteral("/p.icc"));
    EXPECT_EQ(chart.calls, QStringList({"setImageProfilePath(/p.icc)"}));
    controller->showHoverCenteredAtPatch(4, 1);
    chart.calls.clear();
    controller->catchEditedProfilePath(QStringLiteral("/p.icc"));
    EXPECT_EQ(chart.calls, QStringList({"setImageProfilePath(/p.icc)", "showHoverCenteredAtPatch(4,1)"}));
}

TEST_F(ControllerProfiling, QuestionsAboutJobAndChartItem)
{
    start();
    EXPECT_FALSE(controller->hasJob());
    EXPECT_FALSE(controller->isChartImageFileICC());
    for (bool on : {false, true}) {
        // The two answers are set opposite to each other, so a controller that mixed them up would
        // fail in both rounds.
        chart.imageProfile = on;
        chart.statDeltaE = !on;
        EXPECT_EQ(controller->hasImageProfile(), on);
        EXPECT_EQ(controller->hasStatDeltaE(), !on);
    }
    // The chart still says it has an image profile from the loop's last round, so a false answer
    // can come only from the missing item. The two calls after the checks have no expectation;
    // they just have to return without an item.
    controller->setChartItem(nullptr);
    EXPECT_FALSE(controller->hasImageProfile());
    EXPECT_FALSE(controller->hasStatDeltaE());
    controller->hideHoverCenteredAtPatch();
    controller->setMoveImage(1, 1);

    createJob(QStringLiteral("Studio"));
    select(QStringLiteral("Studio"));
    EXPECT_TRUE(controller->hasJob());
    // Having a job is not enough: this one has no chart image yet, so the answer stays false.
    EXPECT_FALSE(controller->isChartImageFileICC());
}

// The title and the message go to separate keys for the pages, while the log gets both in one
// line, joined by " : ". The log capture must exist before the alert to catch that line.
TEST_F(ControllerProfiling, AlertsStayUntilThePagesClearThem)
{
    start();
    LogCapture log;
    controller->alertWarning(QStringLiteral("Aborted by user"), QStringLiteral("Profile creation aborted by user"));
    EXPECT_EQ(value("alertWarningTitle"), QStringLiteral("Aborted by user"));
    EXPECT_EQ(value("alertWarningMessage"), QStringLiteral("Profile creation aborted by user"));
    EXPECT_TRUE(log.contains(QStringLiteral("WARNING: Aborted by user : Profile creation aborted by user")));
}
