// The current chart's model from its description, the grid's tag file, where
// profiles and film curves go, and forgetting a job's shots.
#include "BrokenReferences.h"
#include "ProfilingFixtures.h"
#include "ShotFixtures.h"

#include "charts/PatchGrid.h"
#include "framework/tSRO_ColorCurve.h"
#include "framework/tSRO_ProfileFolders.h"
#include "jobs/CgatsTexts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace profiling;

namespace {

QString referenceText()
{
    QFile file(QString::fromLatin1(kColorCheckerReference));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

struct JobInFolder {
    QTemporaryDir dir;
    k4_Job job{dir.filePath("Film Curves"), dir.filePath("tmp")};
};

} // namespace

TEST(JobTargetData, LoadResultsNameWhatIsWrong)
{
    const QString reference = referenceText();
    if (reference.isEmpty())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    struct Case {
        const char* name;
        std::function<void(TargetDescription&)> edit;
        int expected;
    } cases[] = {
        {"the chart and its reference file", [](TargetDescription&) {}, k4_Job::kTargetDataOk},
        {"reference data held in the description", [&](TargetDescription& d) { d.ReferenceData = reference; },
         k4_Job::kTargetDataOk},
        {"quoted reference data", [&](TargetDescription& d) { d.ReferenceData = "\"" + reference.split('\n').join("\"\n\"") + "\""; },
         k4_Job::kTargetDataOk},
        {"reference data without BEGIN_DATA",
         [&](TargetDescription& d) { d.ReferenceData = QString(reference).remove("BEGIN_DATA"); }, k4_Job::kNoCgatsData},
        {"no reference at all", [](TargetDescription& d) { d.referenceFile.clear(); }, k4_Job::kNoCgatsData},
        {"reference data that do not parse",
         [](TargetDescription& d) { d.ReferenceData = "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L\nBEGIN_DATA\n1 2\n"; },
         k4_Job::kReferenceUnparsable},
        {"a definition that does not parse",
         [](TargetDescription& d) { d.targetdefinition = "NUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nBEGIN_DATA\n1\n"; },
         k4_Job::kDefinitionUnparsable},
        {"a definition of another size gives way to the default layout",
         [](TargetDescription& d) { d.patches = 20; }, k4_Job::kTargetDataOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobInFolder j;
        j.job.targets().push_back(colorCheckerDescription());
        c.edit(*j.job.currentTarget());
        EXPECT_EQ(j.job.prepareCurrentTarget() ? 0 : j.job.loadTargetData(false), c.expected);
    }
    JobInFolder none;
    EXPECT_EQ(none.job.loadTargetData(false), k4_Job::kNoCgatsData);
    EXPECT_FALSE(none.job.prepareCurrentTarget());
}

// A reference that holds no colours a chart can take gives the chart none:
// the chart is not prepared, and the user is told the file, the sample and
// the field. Before, each was read (a missing b* as 0, NaN as NaN, a short
// line shifting every later sample) and profiled.
TEST(JobTargetData, ABrokenReferenceIsRefusedNamingTheFileTheSampleAndTheField)
{
    const QString reference = referenceText();
    if (reference.isEmpty())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    const QString chooseAnother = QStringLiteral(" Please choose another reference for the chart \"ColorChecker\".");
    for (const brokenrefs::BrokenReference& broken : brokenrefs::brokenColorCheckers(reference.toLatin1())) {
        SCOPED_TRACE(broken.name);
        JobInFolder j;
        j.job.targets().push_back(colorCheckerDescription());
        j.job.currentTarget()->ReferenceData = QString::fromLatin1(broken.text);
        EXPECT_FALSE(j.job.prepareCurrentTarget());
        EXPECT_EQ(j.job.referenceRefusal(), broken.told.arg(QStringLiteral("ColorChecker.cie")) + chooseAnother);

        // Its own reference again: taken, and the refusal gone.
        j.job.currentTarget()->ReferenceData = reference;
        EXPECT_TRUE(j.job.prepareCurrentTarget());
        EXPECT_EQ(j.job.referenceRefusal(), QString());
    }
}

// A chart read column by column from the right: with the reorder flag, every
// patch is paired with its own reference row, whether the rows name their
// patches or are numbered; rows that name them pair so without it too.
TEST(JobTargetData, ColumnOrderedChartsPairEveryPatchWithItsReference)
{
    const QString reference = referenceText();
    if (reference.isEmpty())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    QString numbered = unquoteCgatsLines(reference);
    for (int i = 0; i < 24; ++i)
        numbered.replace(QStringLiteral("%1%2 ").arg(QChar('A' + i / 6)).arg(i % 6 + 1, 2, 10, QChar('0')),
                         QStringLiteral("%1 ").arg(i + 1));
    for (const bool named : {true, false}) {
        for (const bool reorder : {true, false}) {
            SCOPED_TRACE(std::string(named ? "named" : "numbered") + (reorder ? ", reordered" : ""));
            if (!named && !reorder)
                continue; // numbered rows read as given pair by their position
            JobInFolder j;
            auto description = colorCheckerDescription();
            description->field_order = QStringLiteral("TRR");
            description->targetdefinition = columnsFromTheRight(colorCheckerDefinition(), 4, 6);
            description->ReferenceData = columnsFromTheRight(named ? unquoteCgatsLines(reference) : numbered, 4, 6);
            j.job.targets().push_back(std::move(description));
            ASSERT_TRUE(j.job.prepareCurrentTarget());
            ASSERT_EQ(j.job.loadTargetData(reorder), k4_Job::kTargetDataOk);
            const Target* model = j.job.currentTargetData();
            // A01 (dark skin) top left, D01 (white) bottom left, A06 (bluish green) top right.
            EXPECT_NEAR(model->patchAt(0, 0)->referenceLab(0), 37.99, 0.05);
            EXPECT_NEAR(model->patchAt(0, 3)->referenceLab(0), 96.54, 0.05);
            EXPECT_NEAR(model->patchAt(5, 0)->referenceLab(1), -33.40, 0.05);
            EXPECT_EQ(model->patchAt(0, 3)->control(), QStringLiteral("LC"));
        }
    }
}

TEST(JobTargetData, PreparingSetsLayoutFillRatioAndShape)
{
    if (referenceText().isEmpty())
        GTEST_SKIP() << "Argyll reference files missing (Debian package argyll-ref)";
    struct Case {
        float width;
        float gap;
        int shape;
        double scale;
    } cases[] = {{3, 1, 0, 0.75}, {10, 0, 1, 1.0}, {0, 0, 0, 1.0}, {0, 2, 1, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        JobInFolder j;
        auto description = colorCheckerDescription();
        description->patchWidth = c.width;
        description->horizontalGap = c.gap;
        description->patchShape = c.shape;
        j.job.targets().push_back(std::move(description));
        ASSERT_TRUE(j.job.prepareCurrentTarget());
        EXPECT_EQ(j.job.currentTargetData()->rows(), 4);
        EXPECT_EQ(j.job.currentTargetData()->columns(), 6);
        EXPECT_DOUBLE_EQ(j.job.currentTargetData()->scale(), c.scale);
        EXPECT_EQ(j.job.currentTargetData()->patchShape(), c.shape);
    }
}

TEST(JobTargetData, ChartDataDescribingADcp)
{
    QTemporaryDir dir;
    struct Case {
        const char* file;
        QByteArray content;
        bool dcp;
    } cases[] = {
        {"dcp.txt", "CGATS.17\nDESCRIPTOR \"DCP Profile of a camera\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n"
                    "BEGIN_DATA\n1\nEND_DATA\n", true},
        {"other.txt", "CGATS.17\nDESCRIPTOR \"ICC Profile\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n"
                      "BEGIN_DATA\n1\nEND_DATA\n", false},
        {"lower.txt", "CGATS.17\nDESCRIPTOR \"dcp profile\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID\nEND_DATA_FORMAT\n"
                      "BEGIN_DATA\n1\nEND_DATA\n", false},
        {"dcp.tif", "DESCRIPTOR \"DCP Profile\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        JobInFolder j;
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(shots::writeFile(path, c.content));
        j.job.setChartImagePath(path);
        EXPECT_EQ(j.job.isChartImageFileTxt(), QString(c.file).endsWith(".txt"));
        EXPECT_EQ(j.job.isChartDcpData(), c.dcp);
        // Chart data describing a DCP makes a DCP, into the raw software's folder.
        j.job.setC1InsteadOfDCP(true);
        EXPECT_EQ(j.job.profileFolder(), c.dcp ? tSRO_dcpProfileFolder() : tSRO_profileFolder(tSRO_profileKindCamera));
    }
}

TEST(JobTargetData, ProfilesAreLookedForWhereTheyWillGo)
{
    JobInFolder j;
    k4_Job& job = j.job;
    // No shot yet counts as every shot raw: a DCP unless the job is for Capture One.
    EXPECT_EQ(job.profileFolder(), tSRO_dcpProfileFolder());
    ASSERT_TRUE(QDir().mkpath(tSRO_dcpProfileFolder()));
    ASSERT_TRUE(shots::writeFile(tSRO_dcpProfileFolder() + "Studio.dcp", "dcp"));
    EXPECT_TRUE(job.doesProfileExist(QStringLiteral("Studio")));
    EXPECT_FALSE(job.doesProfileExist(QStringLiteral("Other")));
    // A name with a folder in it is looked for as the file the run would write.
    ASSERT_TRUE(QDir().mkpath(tSRO_dcpProfileFolder() + "sub"));
    ASSERT_TRUE(shots::writeFile(tSRO_dcpProfileFolder() + "sub/Studio.dcp", "dcp"));
    EXPECT_FALSE(job.doesProfileExist(QStringLiteral("sub/Studio")));

    job.setC1InsteadOfDCP(true);
    EXPECT_EQ(job.profileFolder(), tSRO_profileFolder(tSRO_profileKindCamera));
    EXPECT_FALSE(job.doesProfileExist(QStringLiteral("Studio")));
}

TEST(JobTargetData, FilmCurvesAreSavedBesideNeverOver)
{
    JobInFolder j;
    k4_Job& job = j.job;
    tSRO_ColorCurve curve;
    curve.setCurveType(QStringLiteral("n"));
    curve.setPoint(0.0, 0.0, 0);
    curve.setPoint(0.5, 0.6, 0);
    curve.setPoint(1.0, 1.0, 0);
    const QString folder = job.filmCurveFolder();

    EXPECT_FALSE(job.hasFilmCurve(QStringLiteral("Phase One IQ180")));
    ASSERT_TRUE(job.saveFilmCurve(curve, QStringLiteral("Phase One IQ180")));
    EXPECT_TRUE(QFile::exists(folder + "/PhaseOneIQ180.xml"));
    EXPECT_TRUE(job.hasFilmCurve(QStringLiteral("PHASEONE iq180")));
    const QByteArray first = shots::readFile(folder + "/PhaseOneIQ180.xml");

    curve.setPoint(0.5, 0.7, 0);
    ASSERT_TRUE(job.saveFilmCurve(curve, QStringLiteral("Phase One IQ180")));
    EXPECT_EQ(shots::readFile(folder + "/PhaseOneIQ180.xml"), first);
    EXPECT_TRUE(QFile::exists(folder + "/Extracted/PhaseOneIQ180.xml"));

    // A name is a file name in the folder, whatever it holds.
    ASSERT_TRUE(job.saveFilmCurve(curve, QStringLiteral("../Escaped")));
    EXPECT_FALSE(QFile::exists(j.dir.filePath("Escaped.xml")));
    EXPECT_TRUE(QFile::exists(folder + "/.._Escaped.xml"));

    tSRO_ColorCurve empty;
    ASSERT_TRUE(job.saveFilmCurve(empty, QStringLiteral("Empty")));
    EXPECT_FALSE(job.hasFilmCurve(QStringLiteral("Empty")));

    k4_Job noFolder{QString(), j.dir.filePath("tmp")};
    EXPECT_FALSE(noFolder.saveFilmCurve(curve, QStringLiteral("x")));
    EXPECT_FALSE(noFolder.hasFilmCurve(QStringLiteral("x")));
}

TEST(JobTargetData, GridPlacementsTravelWithTheirShot)
{
    setUpProgramFolders();
    JobInFolder j;
    k4_Job& job = j.job;
    EXPECT_FALSE(job.saveGridTagFile(0));
    EXPECT_FALSE(job.loadGridTagFile(0));

    RenderedChart chart;
    const QString shot = j.dir.filePath("chart.tif");
    ASSERT_TRUE(renderColorChecker(shot, chart));
    QSignalSpy loaded(&job, &k4_JobIF::chartImageLoaded);
    job.setChartImagePath(shot);
    ASSERT_TRUE(waitFor(loaded));
    // At a quarter turn the grid lies on the shot turned: its sides swapped.
    PatchGrid* grid = job.currentPatchGrid();
    grid->setSize(QSize(chart.height, chart.width));
    grid->setLayout(4, 6, 1.0);
    grid->setCorners(chart.topLeft, chart.topRight, chart.bottomLeft, chart.bottomRight);
    ASSERT_TRUE(job.saveGridTagFile(90));

    job.resetPatchGrid();
    EXPECT_EQ(grid->point(0), QPoint(0, 0));
    EXPECT_EQ(grid->point(4), QPoint(chart.height, chart.width));
    EXPECT_TRUE(grid->noneFixed());
    ASSERT_TRUE(job.loadGridTagFile(90));
    EXPECT_EQ(grid->point(0), chart.topLeft);
    EXPECT_EQ(grid->point(4), chart.bottomRight);

    // Tag files are kept across starts by the shot's name: another shot of
    // that name in another folder must not take this placement.
    ASSERT_TRUE(QDir(j.dir.path()).mkdir("day2"));
    const QString namesake = j.dir.filePath("day2/chart.tif");
    ASSERT_TRUE(QFile::copy(shot, namesake));
    job.setChartImagePath(namesake);
    ASSERT_TRUE(waitFor(loaded, 2));
    job.resetPatchGrid();
    EXPECT_FALSE(job.loadGridTagFile(90));
    EXPECT_EQ(grid->point(0), QPoint(0, 0));
}

TEST(JobTargetData, ResetRuntimeForgetsTheShots)
{
    JobInFolder j;
    k4_Job& job = j.job;
    job.targets().push_back(colorCheckerDescription());
    job.targets().front()->addShot(QStringLiteral("/shots/a.tif"));
    job.selectTarget(2);
    job.setChartImagePath(j.dir.filePath("missing.tif"));
    job.setProfileName(QStringLiteral("Old"));
    job.resetRuntime();
    EXPECT_EQ(job.currentTargetIndex(), 0);
    EXPECT_EQ(job.profileName(), QString());
    EXPECT_EQ(job.chartImagePaths(), QStringList({QString()}));
    EXPECT_TRUE(job.targets().front()->shots.isEmpty());
    EXPECT_EQ(job.targetData(), job.lastTargetData());
    QCoreApplication::processEvents();
}
