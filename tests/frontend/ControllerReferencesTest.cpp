// The reference files of the current target's folder: the list the pages
// show, switching to another file, the name proposed for a new reference,
// empty references to measure, and importing CGATS and CxF files.
#include "../jobs/BrokenReferences.h"
#include "ReferenceFixture.h"

#include "charts/Patch.h"
#include "colour/MeasurementFileReader.h"
#include "colour/MeasurementSetOps.h"
#include "frontend/ReferenceSet.h"
#include "jobs/JobFile.h"
#include "jobs/TargetDescription.h"
#include "jobs/k4_Job.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kSmallReference = "IT8.7/2\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                                   "END_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\nA01 50 0 0\nEND_DATA\n";

// A CxF file of two patches with Lab and a four-band spectrum.
const QByteArray kSmallCxf =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<cc:CxF xmlns:cc='http://colorexchangeformat.com/CxF3-core'><cc:Resources><cc:ObjectCollection>\n"
    "<cc:Object Id='A1'><cc:ColorValues><cc:ColorCIELab><cc:L>50</cc:L><cc:A>1</cc:A><cc:B>2</cc:B></cc:ColorCIELab>"
    "<cc:ReflectanceSpectrum>0.1 0.2 0.3 0.4</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object>\n"
    "<cc:Object Id='A2'><cc:ColorValues><cc:ColorCIELab><cc:L>60</cc:L><cc:A>3</cc:A><cc:B>4</cc:B></cc:ColorCIELab>"
    "<cc:ReflectanceSpectrum>0.5 0.6 0.7 0.8</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object>\n"
    "</cc:ObjectCollection><cc:ColorSpecificationCollection><cc:ColorSpecification Id='CS0'><cc:MeasurementSpec>"
    "<cc:WavelengthRange StartWL='400' Increment='100'/></cc:MeasurementSpec></cc:ColorSpecification>"
    "</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>\n";

} // namespace

class ControllerReferences : public ReferenceTest {};

TEST_F(ControllerReferences, ListLeavesOutReadmesBackupsArchivesAndCxfFiles)
{
    for (const char* name : {"Read_me.txt", "a.bak", "X.CXF", "b.ZIP", "Notes"})
        writeFile(ref(QLatin1String(name)), "x");
    QDir().mkpath(ref(QStringLiteral("folder.d")));
    startWithReference(QStringLiteral("ref.txt"), kSmallReference);
    EXPECT_EQ(controller->allCurrentReferences().value("list"),
              QVariant(QStringLiteral("Import new reference file…|ref.txt")));
    EXPECT_EQ(value("currentReference"), QStringLiteral("ref.txt"));

    writeFile(ref(QStringLiteral("0 first.txt")), kSmallReference);
    controller->currentJobMap().insert(QStringLiteral("currentReference"), QStringLiteral("gone.txt"));
    controller->makeReferencesUIList();
    EXPECT_EQ(listedReferences(), QStringList({"0 first.txt", "ref.txt"}));
    EXPECT_EQ(value("currentReference"), QStringLiteral("0 first.txt")) << "the first file stands in";
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("0 first.txt"));

    QFile::remove(ref(QStringLiteral("0 first.txt")));
    QFile::remove(ref(QStringLiteral("ref.txt")));
    controller->makeReferencesUIList();
    EXPECT_EQ(controller->allCurrentReferences().value("list"), QVariant(QStringLiteral("Import new reference file…")));
    EXPECT_EQ(value("currentReference"), QString()) << "no file, no current reference";
    EXPECT_EQ(controller->currentReferenceName(), QString());
}

TEST_F(ControllerReferences, SwitchingFindsTheFileOfThatExactName)
{
    writeFile(ref(QStringLiteral("0A.txt")), kSmallReference);
    startWithReference(QStringLiteral("A.txt"), kSmallReference, 1, 1);
    controller->currentReferenceChanged(QStringLiteral("0A.txt"));
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("0A.txt"));
    controller->currentReferenceChanged(QStringLiteral("A.txt"));
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A.txt")) << "not the longer name listed first";
    EXPECT_EQ(value("currentReference"), QStringLiteral("A.txt"));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("A.txt")));
    EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->referenceFile, ref(QStringLiteral("A.txt")));
    ASSERT_FALSE(chart.shots.isEmpty()) << "the chart's picture is shown again";
    EXPECT_TRUE(chart.shots.last().endsWith(QStringLiteral("Images/Chart.png")));

    // A file written since the list was made is found.
    writeFile(ref(QStringLiteral("B.txt")), kSmallReference);
    controller->currentReferenceChanged(QStringLiteral("B.txt"));
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("B.txt"));

    // The import entry, names of no file and names leaving the folder change nothing.
    for (const QString& name : {QStringLiteral("Import new reference file…"), QStringLiteral("Nope.txt"),
                                QStringLiteral("../refs/A.txt")}) {
        SCOPED_TRACE(name.toStdString());
        controller->currentReferenceChanged(name);
        EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("B.txt"));
        EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("B.txt")));
    }

    QSignalSpy changed(controller.get(), &ombrelQt::referenceChanged);
    controller->setCurrentReference(QString());
    EXPECT_EQ(changed.count(), 0);
    controller->setCurrentReference(QStringLiteral("A.txt"));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ControllerReferences, CxfFilesArePointedAtOnlyThroughTheImport)
{
    startWithReference(QStringLiteral("A.txt"), kSmallReference);
    controller->changeTargetReferenceFile(QStringLiteral("Chart"), QUrl::fromLocalFile(ref(QStringLiteral("x.CXF"))).toString());
    EXPECT_EQ(desktop.errors, QStringList({"Reference refused|Please import this CxF file in Reference Review mode!"}));
    EXPECT_TRUE(desktop.informations.isEmpty()) << "told as an error, not as an information";
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("A.txt")));
    EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->referenceFile, ref(QStringLiteral("A.txt")));
}

// The ColorChecker SG's reference (140 samples, A01 to N10) chosen for the
// ColorChecker of 24 patches, from the measuring page's list, the target
// page's file dialog and the import: refused each time with a message naming
// both; the chart keeps its reference and the file is left alone.
TEST_F(ControllerReferences, AReferenceOfAnotherChartIsRefusedNamingBoth)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    QByteArray sg = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                    "NUMBER_OF_SETS 140\nBEGIN_DATA\n";
    for (int row = 1; row <= 10; ++row)
        for (char column = 'A'; column <= 'N'; ++column)
            sg += QStringLiteral("%1%2 %3 0 0\n").arg(QChar(column)).arg(row, 2, 10, QChar('0')).arg(5 * row).toLatin1();
    sg += "END_DATA\n";
    const QString sgName = QStringLiteral("ColorChecker SG.cie");
    writeFile(ref(sgName), sg);
    writeFile(dataPath(QStringLiteral("elsewhere/SG import.txt")), sg);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    const QString expected = QStringLiteral("Reference refused|Sample \"E01\" of the reference \"%1\" names no patch of "
                                            "the chart \"Chart\": the reference holds 140 samples, the chart has 24 "
                                            "patches. It is not used; the chart keeps its reference.");
    QSignalSpy republished(controller.get(), &ombrelQt::referenceChanged);
    auto keptItsReference = [&] {
        EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("ColorChecker.cie")));
        EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->referenceFile,
                  ref(QStringLiteral("ColorChecker.cie")));
        EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker.cie"));
        EXPECT_EQ(value("currentReference"), QStringLiteral("ColorChecker.cie"));
        EXPECT_EQ(readFile(ref(sgName)), sg);
        EXPECT_TRUE(chart.shots.isEmpty()) << "the chart is not shown again";
    };

    controller->currentReferenceChanged(sgName);
    EXPECT_EQ(desktop.errors, QStringList({expected.arg(sgName)}));
    EXPECT_EQ(republished.count(), 1) << "the page shows the reference in use again";
    keptItsReference();

    desktop.errors.clear();
    controller->changeTargetReferenceFile(QStringLiteral("Chart"), QUrl::fromLocalFile(ref(sgName)).toString());
    EXPECT_EQ(desktop.errors, QStringList({expected.arg(sgName)}));
    keptItsReference();

    desktop.errors.clear();
    controller->copyTargetReferenceFile(
        QStringLiteral("currentTarget"),
        QUrl::fromLocalFile(dataPath(QStringLiteral("elsewhere/SG import.txt"))).toString());
    EXPECT_EQ(desktop.errors, QStringList({expected.arg(QStringLiteral("SG import.txt"))}));
    EXPECT_FALSE(QFileInfo::exists(ref(QStringLiteral("SG import.txt")))) << "nothing imported";
    keptItsReference();

    // The chart's own reference is taken without a word.
    desktop.errors.clear();
    writeFile(ref(QStringLiteral("Copy.cie")), colorChecker);
    controller->currentReferenceChanged(QStringLiteral("Copy.cie"));
    EXPECT_TRUE(desktop.errors.isEmpty());
    EXPECT_TRUE(desktop.informations.isEmpty());
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("Copy.cie")));
}

// Argyll's ColorChecker reference broken one way each (a column left out,
// NaN, inf, L* 300, a line a value short, no samples), chosen from the
// measuring page's list, the target page's file dialog and the import:
// refused each time, naming the file, the sample and the field; the chart
// keeps its reference and nothing is written. Before, each was taken.
TEST_F(ControllerReferences, ABrokenReferenceIsRefusedWhereverItIsChosenAndNothingIsWritten)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    const QStringList before = allFiles();
    int n = 0;
    for (const brokenrefs::BrokenReference& broken : brokenrefs::brokenColorCheckers(colorChecker)) {
        SCOPED_TRACE(broken.name);
        const QString name = QStringLiteral("Broken %1.cie").arg(++n);
        const QString elsewhere = dataPath(QStringLiteral("elsewhere/Import %1.cie").arg(n));
        writeFile(ref(name), broken.text);
        writeFile(elsewhere, broken.text);
        auto refusal = [&](const QString& file) {
            return QStringList{QStringLiteral("Reference refused|") + broken.told.arg(file)
                               + QStringLiteral(" It is not used; the chart keeps its reference.")};
        };
        auto keptItsReference = [&] {
            EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("ColorChecker.cie")));
            EXPECT_EQ(job()->currentTarget()->ReferenceData, QString::fromLatin1(colorChecker));
            EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->referenceFile,
                      ref(QStringLiteral("ColorChecker.cie")));
            EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker.cie"));
            EXPECT_EQ(value("currentReference"), QStringLiteral("ColorChecker.cie"));
            EXPECT_TRUE(chart.shots.isEmpty()) << "the chart is not shown again";
        };

        desktop.errors.clear();
        controller->currentReferenceChanged(name);
        EXPECT_EQ(desktop.errors, refusal(name));
        keptItsReference();

        desktop.errors.clear();
        controller->changeTargetReferenceFile(QStringLiteral("Chart"), QUrl::fromLocalFile(ref(name)).toString());
        EXPECT_EQ(desktop.errors, refusal(name));
        keptItsReference();

        desktop.errors.clear();
        controller->copyTargetReferenceFile(QStringLiteral("currentTarget"), QUrl::fromLocalFile(elsewhere).toString());
        EXPECT_EQ(desktop.errors, refusal(QFileInfo(elsewhere).fileName()));
        keptItsReference();
        EXPECT_FALSE(QFileInfo::exists(ref(QFileInfo(elsewhere).fileName()))) << "nothing imported";
        EXPECT_EQ(readFile(ref(name)), broken.text);
    }
    // Only the files the test wrote came into being.
    QStringList now = allFiles();
    for (const QString& file : before)
        now.removeAll(file);
    EXPECT_EQ(now.filter(QRegularExpression(QStringLiteral("^(?!.*(Broken|Import) \\d+\\.cie$)"))), QStringList());
    EXPECT_EQ(readFile(jobFile(QStringLiteral("J"))).contains("Broken"), false) << "the job file names none";
}

// A chosen reference that cannot be read at all is refused with the reason,
// not as a text that does not parse.
TEST_F(ControllerReferences, AReferenceThatCannotBeOpenedIsRefusedSayingWhy)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    const QString huge = ref(QStringLiteral("Huge.cie"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(kMaxJobFileBytes + 1)); // sparse
    file.close();
    desktop.errors.clear();
    controller->changeTargetReferenceFile(QStringLiteral("Chart"), QUrl::fromLocalFile(huge).toString());
    EXPECT_EQ(desktop.errors,
              QStringList{QStringLiteral("Reference refused|The reference \"Huge.cie\" could not be opened: it is larger "
                                         "than 64 MB. It is not used; the chart keeps its reference.")});
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("ColorChecker.cie")));
}

// A job holds a half-measured reference of its own (spot measuring's
// "_trans" copy). After a restart, the job shown on the front page lends the
// chart definitions its reference for as long as it is shown: a new job
// starts with the reference the chart's definition names, not the other
// job's. A reference chosen for a chart while the program runs stays the
// chart's reference for the new jobs after it.
TEST_F(ControllerReferences, ANewJobAfterARestartStartsWithTheReferenceOfTheChartsDefinition)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    writeFile(ref(QStringLiteral("ColorChecker.cie")), colorChecker);
    writeFile(ref(QStringLiteral("CC24-walk_trans.cie")), colorChecker);
    writeFile(ref(QStringLiteral("Other.cie")), colorChecker);
    writeFile(folders.targets + QStringLiteral("/ColorChecker 24.xml"),
              QStringLiteral("<targetdescription>\n<name>Chart</name>\n<TargetVendor>Maker</TargetVendor>\n"
                             "<patches>24</patches>\n<rows>4</rows>\n<columns>6</columns>\n"
                             "<ReferencePath>%1</ReferencePath>\n<ReferenceName>ColorChecker.cie</ReferenceName>\n"
                             "</targetdescription>\n")
                  .arg(refs())
                  .toUtf8());
    start();
    createJob(QStringLiteral("One"), {QStringLiteral("Chart")});
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("One"), QStringLiteral("jobsSlide"), true));
    controller->refreshCurrentJob4UI();
    controller->changeTargetReferenceFile(QStringLiteral("Chart"),
                                          QUrl::fromLocalFile(ref(QStringLiteral("CC24-walk_trans.cie"))).toString());
    controller->saveCurrentJob(false);
    ASSERT_TRUE(readFile(jobFile(QStringLiteral("One"))).contains("CC24-walk_trans.cie"));

    // The restart; the front page shows job One.
    controller.reset();
    start();
    const TargetDescription* definition = controller->findTargetDefinition(QStringLiteral("Chart"));
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->ReferenceName, QStringLiteral("ColorChecker.cie"));
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("One"), QStringLiteral("FrontPage"), true));
    controller->refreshCurrentJob4UI();
    EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->ReferenceName,
              QStringLiteral("CC24-walk_trans.cie"))
        << "the job shown names its own reference in the list";

    // JOB EDITOR > NEW, the chart selected.
    auto newJobsReference = [&] {
        if (controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true))
            controller->refreshCurrentJob4UI();
        EXPECT_TRUE(controller->allTargets().value("xml").toString().contains(
            QStringLiteral("<referenceName>%1</referenceName>")
                .arg(controller->findTargetDefinition(QStringLiteral("Chart"))->ReferenceName)));
        controller->targetSelected(QStringLiteral("Chart"));
        const k4_Job* scratch = controller->workingJob();
        return scratch && !scratch->targets().empty() ? scratch->targets().front()->referenceFile : QString();
    };
    EXPECT_EQ(newJobsReference(), ref(QStringLiteral("ColorChecker.cie")));
    EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->ReferenceName,
              QStringLiteral("ColorChecker.cie"));
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("One"))).contains("CC24-walk_trans.cie")) << "job One keeps its own";

    // A reference chosen for the new job stays the chart's while the
    // program runs, whatever job was shown in between.
    controller->changeTargetReferenceFile(QStringLiteral("Chart"),
                                          QUrl::fromLocalFile(ref(QStringLiteral("Other.cie"))).toString());
    ASSERT_TRUE(controller->setCurrentJob(QStringLiteral("One"), QStringLiteral("FrontPage"), true));
    controller->refreshCurrentJob4UI();
    EXPECT_EQ(newJobsReference(), ref(QStringLiteral("Other.cie")));
}

TEST_F(ControllerReferences, NewReferenceNameFromTheChartAndTheTime)
{
    startWithReference(QStringLiteral("A.txt"), kSmallReference);
    controller->setCurrentTargetName();
    EXPECT_EQ(value("currentTargetName"), QStringLiteral("Chart"));
    EXPECT_EQ(value("newReferenceName"), QStringLiteral("Chart 2024-03-05-14-07.txt"));
    EXPECT_EQ(controller->currentJobMap().value("isRefNameEditingAllowed"), QVariant(true));
    EXPECT_EQ(value("Rows"), QStringLiteral("4"));
    EXPECT_EQ(value("Cols"), QStringLiteral("6"));
    EXPECT_EQ(value("targetName"), QStringLiteral("Chart"));
    EXPECT_EQ(value("targetVendor"), QStringLiteral("Maker"));

    job()->currentTarget()->TargetVendor = QStringLiteral("Tessaro custom");
    controller->newReferenceName();
    EXPECT_EQ(value("newReferenceName"), QStringLiteral("Chart.txt"));
    EXPECT_EQ(controller->currentJobMap().value("isRefNameEditingAllowed"), QVariant(false));

    job()->currentTarget()->name = QStringLiteral("IT8.7/2");
    controller->newReferenceName();
    EXPECT_EQ(value("newReferenceName"), QStringLiteral("IT8.7_2.txt")) << "a name the folder can hold";
}

TEST_F(ControllerReferences, EmptyReferenceKeepsTheSamplesOfTheGridItFits)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    const QString name = QStringLiteral("Chart 2024-03-05-14-07.txt");
    controller->createSetReference(name, QStringLiteral("4"), QStringLiteral("6"));
    EXPECT_FALSE(QFileInfo::exists(ref(name))) << "only in measure mode";

    controller->setMeasureMode(true);
    controller->createSetReference(name, QStringLiteral("4"), QStringLiteral("6"));
    ReferenceSet written;
    ASSERT_EQ(written.read(ref(name)), 0);
    ASSERT_EQ(written.count(), 24);
    EXPECT_TRUE(written.set().hasSpectra);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const MeasurementSample& s = written.sample(i);
        EXPECT_EQ(s.sampleId, i);
        EXPECT_STREQ(s.control, "N");
        EXPECT_EQ(s.spectrum.start, 400);
        EXPECT_EQ(s.spectrum.end, 700);
        EXPECT_DOUBLE_EQ(s.spectrum.values[0], 40.0);
        EXPECT_DOUBLE_EQ(s.spectrum.values[30], 40.0);
    }
    // The chart takes its reference colours from the flat 40 % spectra.
    ASSERT_TRUE(job()->prepareCurrentTarget());
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        const Patch* patch = job()->currentTargetData()->patch(i);
        ASSERT_TRUE(patch);
        EXPECT_NEAR(patch->referenceLab(0), 69.47, 0.01);
        EXPECT_NEAR(patch->referenceLab(1), 0.0, 0.01);
        EXPECT_NEAR(patch->referenceLab(2), 0.0, 0.01);
    }
    EXPECT_EQ(readFile(ref(QStringLiteral("ColorChecker.cie"))), colorChecker);
    EXPECT_EQ(controller->currentReferenceName(), name);
    EXPECT_EQ(value("currentReference"), name);
    EXPECT_TRUE(listedReferences().contains(name));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(name));
    EXPECT_EQ(chart.shots.size(), 1) << "the chart's picture to measure on";
    EXPECT_EQ(job()->currentPatchGrid()->rows(), 4);
}

TEST_F(ControllerReferences, EmptyReferenceOfAnotherLayoutNamesItsCells)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    controller->setMeasureMode(true);
    const QString name = QStringLiteral("Small.txt");
    controller->createSetReference(name, QStringLiteral("2"), QStringLiteral("3"));
    ReferenceSet written;
    ASSERT_EQ(written.read(ref(name)), 0);
    ASSERT_EQ(written.count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(written.sample(i).sampleId, i);
    EXPECT_EQ(job()->currentPatchGrid()->rows(), 2);
    EXPECT_EQ(job()->currentPatchGrid()->columns(), 3);
    ASSERT_EQ(job()->targets().size(), 1u);
    EXPECT_EQ(job()->targets().front()->rows, 2);
    EXPECT_EQ(job()->targets().front()->columns, 3);

    // A layout of no cells, or too many, changes nothing.
    for (const auto& size : {std::pair<const char*, const char*>{"0", "3"}, {"x", "3"}, {"1000", "1000"}}) {
        controller->createSetReference(QStringLiteral("Other.txt"), QLatin1String(size.first), QLatin1String(size.second));
        EXPECT_FALSE(QFileInfo::exists(ref(QStringLiteral("Other.txt"))));
        EXPECT_EQ(job()->currentPatchGrid()->rows(), 2);
    }
}

TEST_F(ControllerReferences, EmptyReferenceNeverReplacesAnotherFile)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    writeFile(ref(QStringLiteral("Measured.txt")), kSmallReference);
    controller->setMeasureMode(true);
    controller->createSetReference(QStringLiteral("Measured.txt"), QStringLiteral("4"), QStringLiteral("6"));
    controller->createSetReference(QStringLiteral("ColorChecker.cie"), QStringLiteral("4"), QStringLiteral("6"));
    controller->createSetReference(QStringLiteral("../escape.txt"), QStringLiteral("4"), QStringLiteral("6"));
    EXPECT_EQ(readFile(ref(QStringLiteral("Measured.txt"))), kSmallReference);
    EXPECT_EQ(readFile(ref(QStringLiteral("ColorChecker.cie"))), colorChecker);
    EXPECT_FALSE(QFileInfo::exists(dataPath(QStringLiteral("escape.txt"))));
    ASSERT_EQ(desktop.errors.size(), 3);
    EXPECT_TRUE(desktop.errors[0].startsWith(QStringLiteral("Reference not saved|A reference file \"Measured.txt\" exists")));
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker.cie"));
}

TEST_F(ControllerReferences, CustomChartsAreMeasuredAgainIntoTheirOwnReference)
{
    startWithReference(QStringLiteral("Chart.txt"), kSmallReference, 4, 6, QStringLiteral("Tessaro custom"));
    controller->setMeasureMode(true);
    controller->createSetReference(QStringLiteral("Chart.txt"), QStringLiteral("3"), QStringLiteral("5"));
    ReferenceSet written;
    ASSERT_EQ(written.read(ref(QStringLiteral("Chart.txt"))), 0);
    EXPECT_EQ(written.count(), 15);
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("J"))).contains("<TargetVendor>from custom</TargetVendor>"))
        << "the job is saved with its chart";
}

TEST_F(ControllerReferences, ImportReplacesAFileOfTheSameNameAndKeepsOneInTheFolder)
{
    startWithReference(QStringLiteral("A.txt"), kSmallReference, 1, 1);
    const QByteArray other = QByteArray(kSmallReference).replace("50 0 0", "40 1 1");
    writeFile(dataPath(QStringLiteral("elsewhere/A.txt")), other);
    controller->copyTargetReferenceFile(QStringLiteral("currentTarget"),
                                        QUrl::fromLocalFile(dataPath(QStringLiteral("elsewhere/A.txt"))).toString());
    EXPECT_EQ(readFile(ref(QStringLiteral("A.txt"))), other);
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A.txt"));

    // The folder's own file, as a plain path: nothing to copy, nothing lost.
    controller->copyTargetReferenceFile(QStringLiteral("Chart"), ref(QStringLiteral("A.txt")));
    EXPECT_EQ(readFile(ref(QStringLiteral("A.txt"))), other);
    EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
}

TEST_F(ControllerReferences, CxfImportWritesTheReferenceTextAndMakesItCurrent)
{
    startWithReference(QStringLiteral("A.txt"), kSmallReference, 1, 2);
    writeFile(dataPath(QStringLiteral("in/Vendor Chart.CXF")), kSmallCxf);
    controller->copyTargetReferenceFile(QStringLiteral("currentTarget"),
                                        QUrl::fromLocalFile(dataPath(QStringLiteral("in/Vendor Chart.CXF"))).toString());
    const QString name = QStringLiteral("Vendor Chart.txt");
    ASSERT_TRUE(QFileInfo::exists(ref(name)));
    EXPECT_EQ(controller->currentReferenceName(), name);
    EXPECT_EQ(value("currentReference"), name);
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(name));
    EXPECT_TRUE(listedReferences().contains(name));
    ReferenceSet written;
    ASSERT_EQ(written.read(ref(name)), 0);
    EXPECT_EQ(written.count(), 2);
    EXPECT_STREQ(written.sample(1).name, "A2");
    EXPECT_TRUE(desktop.errors.isEmpty()) << "the conversion passes the reference check";
}

TEST_F(ControllerReferences, FailedCxfImportSaysWhyAndKeepsTheOldFile)
{
    startWithReference(QStringLiteral("A.txt"), kSmallReference);
    writeFile(ref(QStringLiteral("Broken.txt")), kSmallReference);
    writeFile(dataPath(QStringLiteral("in/Broken.cxf")), kSmallCxf.left(kSmallCxf.size() / 2));
    controller->copyTargetReferenceFile(QStringLiteral("currentTarget"), dataPath(QStringLiteral("in/Broken.cxf")));
    EXPECT_EQ(readFile(ref(QStringLiteral("Broken.txt"))), kSmallReference);
    ASSERT_EQ(desktop.errors.size(), 1);
    EXPECT_TRUE(desktop.errors[0].startsWith(QStringLiteral("Reference refused|The CxF file \"Broken.cxf\" cannot be used")))
        << desktop.errors[0].toStdString();
    EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("A.txt"));
    EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("A.txt")));
}

// A FIFO, a socket, a device or a folder chosen as a reference, in the job
// editor and in spot measuring's import (a CGATS text and a CxF file):
// refused at once, saying what it is, and never opened. Before, the window
// waited for good in open() on a FIFO. A watchdog opens each FIFO for
// writing whenever a reader waits on it, so this test fails on code that
// opens one instead of hanging.
TEST_F(ControllerReferences, APathThatIsNoFileIsRefusedAtOnceWithoutBeingOpened)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    QDir().mkpath(dataPath(QStringLiteral("elsewhere/CC24 folder.cie")));
    const QString fifo = dataPath(QStringLiteral("elsewhere/CC24 fifo.cie"));
    const QString cxfFifo = dataPath(QStringLiteral("elsewhere/CC24 fifo.cxf"));
    for (const QString& path : {fifo, cxfFifo})
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
    QTemporaryDir shortDir(QStringLiteral("/tmp/ombrel-sock-XXXXXX"));
    const QString socketPath = shortDir.filePath(QStringLiteral("CC24.sock"));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socketFd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", QFile::encodeName(socketPath).constData());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> readersSeen{0};
    std::thread watchdog([&] {
        while (!stop) {
            for (const QString& path : {fifo, cxfFifo}) {
                const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ++readersSeen;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    const QString kept = QStringLiteral(" It is not used; the chart keeps its reference.");
    const struct {
        const char* name;
        QString path;
        QString told;
    } cases[] = {
        {"a FIFO", fifo, QStringLiteral("The reference \"CC24 fifo.cie\" could not be opened: it is a pipe (FIFO), not a file.") + kept},
        {"a folder", dataPath(QStringLiteral("elsewhere/CC24 folder.cie")),
         QStringLiteral("The reference \"CC24 folder.cie\" could not be opened: it is a folder.") + kept},
        {"a socket", socketPath,
         QStringLiteral("The reference \"CC24.sock\" could not be opened: it is a socket, not a file.") + kept},
        {"a device", QStringLiteral("/dev/null"),
         QStringLiteral("The reference \"null\" could not be opened: it is a device, not a file.") + kept},
        {"a FIFO named as a CxF file", cxfFifo,
         QStringLiteral("The reference \"CC24 fifo.cxf\" could not be opened: it is a pipe (FIFO), not a file.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = QUrl::fromLocalFile(c.path).toString();
        if (!c.path.endsWith(QLatin1String(".cxf"))) {
            desktop.errors.clear();
            controller->changeTargetReferenceFile(QStringLiteral("Chart"), url);
            EXPECT_EQ(desktop.errors, QStringList{QStringLiteral("Reference refused|") + c.told});
        }
        desktop.errors.clear();
        controller->copyTargetReferenceFile(QStringLiteral("currentTarget"), url);
        EXPECT_EQ(desktop.errors, QStringList{QStringLiteral("Reference refused|") + c.told});
        EXPECT_EQ(job()->currentReferenceFilePath(), ref(QStringLiteral("ColorChecker.cie")));
        EXPECT_EQ(controller->findTargetDefinition(QStringLiteral("Chart"))->referenceFile,
                  ref(QStringLiteral("ColorChecker.cie")));
        EXPECT_EQ(controller->currentReferenceName(), QStringLiteral("ColorChecker.cie"));
    }
    stop = true;
    watchdog.join();
    ::close(socketFd);
    EXPECT_EQ(readersSeen.load(), 0) << "a FIFO was opened for reading";
    EXPECT_EQ(QDir(refs()).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("ColorChecker.cie")})
        << "nothing imported";
}

// Rows that do not pair with the chart's patches, and a CxF file with a
// value that is no number, said so that the user can mend the file: how many
// samples for how many patches and which patch has none; the CxF sample and
// field, the file's name quoted. Before, the first was "the reference of
// another chart", the second gave a line only.
TEST_F(ControllerReferences, RefusalsSayWhichSampleAndWhichPatch)
{
    OMBREL_NEED_COLORCHECKER(colorChecker);
    startWithReference(QStringLiteral("ColorChecker.cie"), colorChecker);
    QByteArray withoutD06 = colorChecker;
    withoutD06.replace("NUMBER_OF_SETS 24", "NUMBER_OF_SETS 23");
    withoutD06.remove(withoutD06.indexOf("\nD06") + 1, withoutD06.lastIndexOf("END_DATA") - withoutD06.indexOf("\nD06") - 1);
    QByteArray twice = colorChecker;
    twice.replace("A02 65.71", "A01 65.71");
    QByteArray columnByColumn = colorChecker;
    {
        QList<QByteArray> lines = colorChecker.split('\n');
        const int first = lines.indexOf("BEGIN_DATA") + 1;
        const QList<QByteArray> rows = lines.mid(first, 24);
        for (int k = 0; k < 24; ++k)
            lines[first + k] = rows[(k % 4) * 6 + k / 4];
        columnByColumn = lines.join('\n');
    }
    QByteArray cxfL = kSmallCxf;
    cxfL.replace("<cc:L>60</cc:L>", "<cc:L>x</cc:L>");
    QByteArray cxfSpectrum = kSmallCxf;
    cxfSpectrum.replace("0.1 0.2 0.3 0.4", "0.1 0.2 y 0.4");
    const QString kept = QStringLiteral(" It is not used; the chart keeps its reference.");
    const struct {
        const char* name;
        const char* file;
        QByteArray bytes;
        QString told; // empty: taken
    } cases[] = {
        {"a row deleted", "CC24 23.cie", withoutD06,
         QStringLiteral("The reference \"CC24 23.cie\" holds 23 samples for the 24 patches of the chart \"Chart\": "
                        "patch \"D6\" has none.") + kept},
        {"a name twice", "CC24 twice.cie", twice,
         QStringLiteral("The reference \"CC24 twice.cie\" names the patch \"A1\" twice, in its samples 1 and 2; a "
                        "patch takes its colour from one sample.") + kept},
        {"column by column", "CC24 columns.cie", columnByColumn, QString()},
        {"a Lab value of a CxF file", "Lab.cxf", cxfL,
         QStringLiteral("The CxF file \"Lab.cxf\" cannot be used: sample \"A2\" holds \"x\" in L, which is no number "
                        "(line 4).")},
        {"a spectral value of a CxF file", "Spectrum.cxf", cxfSpectrum,
         QStringLiteral("The CxF file \"Spectrum.cxf\" cannot be used: sample \"A1\" holds \"y\" at 600 nm in "
                        "ReflectanceSpectrum, which is no number (line 3).")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dataPath(QStringLiteral("elsewhere/") + QLatin1String(c.file));
        writeFile(path, c.bytes);
        const QString before = controller->currentReferenceName();
        desktop.errors.clear();
        controller->copyTargetReferenceFile(QStringLiteral("currentTarget"), QUrl::fromLocalFile(path).toString());
        if (c.told.isEmpty()) {
            EXPECT_TRUE(desktop.errors.isEmpty()) << desktop.errors.join('\n').toStdString();
            EXPECT_EQ(controller->currentReferenceName(), QLatin1String(c.file));
            continue;
        }
        EXPECT_EQ(desktop.errors, QStringList{QStringLiteral("Reference refused|") + c.told});
        EXPECT_EQ(controller->currentReferenceName(), before);
    }
    // The chart takes the file listed column by column as its own.
    ASSERT_TRUE(job()->prepareCurrentTarget());
    EXPECT_NEAR(job()->currentTargetData()->patch(1)->referenceLab(0), 65.71, 1e-4) << "A2's own colour";
    EXPECT_NEAR(job()->currentTargetData()->patch(18)->referenceLab(0), 96.54, 1e-4) << "D1's own colour";
}
