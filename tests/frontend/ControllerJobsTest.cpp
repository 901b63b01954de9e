// Job management: the current job and the save guard, saving and renaming,
// job files and custom-target files, duplicating and deleting, enabled jobs,
// the two job orders, expert and information edits.
#include "ControllerFixture.h"
#include "TestSupport.h"

#include "app/k4_Settings.h"
#include "frontend/UserFileNames.h"
#include "jobs/TargetList.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_JobListIF.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

using testsupport::FileSizeLimit;

class ControllerJobs : public ControllerTest {
protected:
    // The display names in job-list order.
    QStringList jobNames() const
    {
        QStringList names;
        for (int i = 0; i < controller->jobList()->count(); ++i)
            names.append(controller->jobList()->jobAt(i)->name());
        return names;
    }
    QString currentName() const { return controller->currentJob() ? controller->currentJob()->name() : QString(); }
    void select(const QString& name)
    {
        ASSERT_TRUE(controller->setCurrentJob(name, QStringLiteral("jobsSlide"), false)) << name.toStdString();
        controller->refreshCurrentJob4UI();
    }
};

TEST_F(ControllerJobs, SavingUnderANewNameWritesANewJobAndKeepsTheOld)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    createJob(QStringLiteral("A"), {QStringLiteral("C")});
    ASSERT_TRUE(QFileInfo::exists(jobFile(QStringLiteral("A"))));
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    const QByteArray original = readFile(jobFile(QStringLiteral("A")));

    select(QStringLiteral("A"));
    controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("Auto Exposure"), false);
    controller->currentJobMap().insert(QStringLiteral("name"), QStringLiteral("B"));
    controller->saveCurrentJob(false);

    EXPECT_EQ(readFile(jobFile(QStringLiteral("A"))), original) << "the old job file stays as it was";
    const QByteArray renamed = readFile(jobFile(QStringLiteral("B")));
    EXPECT_TRUE(renamed.contains("<Job_ID>B</Job_ID>"));
    EXPECT_TRUE(renamed.contains("<ExpertWhitePoint>Auto Exposure</ExpertWhitePoint>"));
    EXPECT_TRUE(renamed.contains("<name>C</name>"));
    QStringList names = jobNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"A", "B"}));
    EXPECT_EQ(currentName(), QStringLiteral("B"));
    EXPECT_EQ(controller->allJobs().value("currentIndex").toInt(), jobNames().indexOf(QStringLiteral("B")));

    // Saving the job under its own name writes its file again, and nothing more.
    select(QStringLiteral("B"));
    controller->saveCurrentJob(true);
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("B"))).contains("<Job_IsC1InsteadOfDCP>true</Job_IsC1InsteadOfDCP>"));
    EXPECT_EQ(jobNames().size(), 2);
    EXPECT_FALSE(controller->isJobModified(QStringLiteral("B")));
}

TEST_F(ControllerJobs, SelectionsAreIgnoredFor2000MsAfterASaveMadeAJob)
{
    const struct {
        qint64 after;
        bool ignored;
    } cases[] = {{0, true}, {1999, true}, {2000, true}, {2001, false}};
    start();
    createJob(QStringLiteral("Other"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        const QString name = QStringLiteral("New %1").arg(c.after);
        controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        controller->currentJobMap().insert(QStringLiteral("name"), name);
        controller->saveCurrentJob(false);
        ASSERT_EQ(currentName(), name);
        clockMs += c.after;
        EXPECT_TRUE(controller->setCurrentJob(QStringLiteral("Other"), QStringLiteral("afterSave"), false));
        EXPECT_EQ(currentName(), c.ignored ? name : QStringLiteral("Other"));
        EXPECT_EQ(value("name"), c.ignored ? name : QStringLiteral("Other"));
        passSaveGuard();
    }

    // Saving an existing job arms no guard.
    select(QStringLiteral("Other"));
    controller->saveCurrentJob(false);
    controller->setCurrentJob(QStringLiteral("New 0"), QStringLiteral("afterSave"), false);
    EXPECT_EQ(currentName(), QStringLiteral("New 0"));
}

TEST_F(ControllerJobs, ANewJobStartsFromAnEmptyScratchJob)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    createJob(QStringLiteral("A"), {QStringLiteral("C")});
    select(QStringLiteral("A"));

    EXPECT_TRUE(controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true));
    EXPECT_EQ(controller->currentJob(), nullptr);
    EXPECT_TRUE(controller->workingJob()->targets().empty());
    EXPECT_EQ(controller->currentJobMap().value("index"), QVariant(0));
    EXPECT_EQ(controller->currentJobMap().value("targetCount"), QVariant(0));
    EXPECT_EQ(controller->allJobs().value("currentIndex"), QVariant(-1));
    EXPECT_EQ(controller->allEnabledJobs().value("currentIndex"), QVariant(-1));
    EXPECT_EQ(value("name"), QStringLiteral("New Job"));
    EXPECT_EQ(chart.resets.last(), false) << "a switch resets the chart item without keeping rotations";

    // A name no job has leaves no job current; its position is the job count.
    controller->setCurrentJob(QStringLiteral("Nope"), QStringLiteral("jobsSlide"), false);
    EXPECT_EQ(controller->currentJob(), nullptr);
    EXPECT_EQ(controller->currentJobMap().value("index"), QVariant(1));
}

TEST_F(ControllerJobs, DuplicatingOntoAnExistingNameIsRefused)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    createJob(QStringLiteral("A"), {QStringLiteral("C")});
    createJob(QStringLiteral("B"));
    const QByteArray b = readFile(jobFile(QStringLiteral("B")));
    const QStringList files = allFiles();

    controller->duplicateJob(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(readFile(jobFile(QStringLiteral("B"))), b) << "never written over";
    EXPECT_EQ(allFiles(), files);
    EXPECT_FALSE(value("alertCriticalTitle").isEmpty());

    // A file of that name counts even when no job was read from it.
    writeFile(jobFile(QStringLiteral("Stray")), "not a job");
    controller->duplicateJob(QStringLiteral("A"), QStringLiteral("Stray"));
    EXPECT_EQ(readFile(jobFile(QStringLiteral("Stray"))), QByteArray("not a job"));

    controller->duplicateJob(QStringLiteral("A"), QStringLiteral("A copy"));
    const QByteArray copy = readFile(jobFile(QStringLiteral("A copy")));
    EXPECT_TRUE(copy.contains("<Job_ID>A</Job_ID>")) << "the copy keeps the Job_ID";
    EXPECT_TRUE(copy.contains("<name>C</name>"));
    EXPECT_EQ(currentName(), QStringLiteral("A copy"));
    EXPECT_TRUE(jobNames().contains(QStringLiteral("A copy")));
    EXPECT_TRUE(controller->doesJobExist(QStringLiteral("A copy")));

    controller->duplicateJob(QStringLiteral("Nope"), QStringLiteral("D"));
    EXPECT_FALSE(QFileInfo::exists(jobFile(QStringLiteral("D"))));
}

TEST_F(ControllerJobs, DeletingRemovesTheFileAndTheOrderEntries)
{
    start();
    for (const char* name : {"A", "B", "C"})
        createJob(QLatin1String(name));
    controller->justUsedJob(QStringLiteral("B"));
    controller->jobDisabled(QStringLiteral("C"));

    controller->deleteJob(QStringLiteral("B"));
    EXPECT_FALSE(QFileInfo::exists(jobFile(QStringLiteral("B"))));
    EXPECT_EQ(jobNames(), QStringList({"A", "C"}));
    EXPECT_EQ(k4_Settings::instance()->getAutoJobsList(), QStringLiteral("A|C"));
    EXPECT_EQ(k4_Settings::instance()->getFixedJobsList(), QStringLiteral("A|C"));
    EXPECT_EQ(controller->allEnabledJobs().value("xml").toString().count(QStringLiteral("<job ")), 1)
        << "C stays disabled";
    EXPECT_FALSE(controller->doesJobExist(QStringLiteral("B")));

    controller->deleteJob(QStringLiteral("Nope"));
    EXPECT_EQ(jobNames(), QStringList({"A", "C"}));
}

TEST_F(ControllerJobs, CustomTargetFilesAreTheJobsOwnAndNumberedAfterTheHighest)
{
    const QString targets = folders.targets + QLatin1Char('/');
    const QByteArray jobText = "<?xml version=\"1.0\"?>\n<Job>\n</Job>\n";
    writeFile(targets + QStringLiteral(" 007 B.xml"), jobText);
    writeFile(targets + QStringLiteral(" 001 A.xml"), jobText);
    writeFile(targets + QStringLiteral(" 002 AB.xml"), jobText);
    writeDefinition(QStringLiteral("Mine"), QStringLiteral("Mine"), QStringLiteral("Tessaro custom"));
    writeFile(folders.images + QStringLiteral("/Tessaro custom.png"), "custom picture");
    writeFile(folders.images + QStringLiteral("/A.png"), "A's own picture");
    start();

    createJob(QStringLiteral("C"), {QStringLiteral("Mine")});
    const QByteArray c = readFile(targets + QStringLiteral(" 008 C.xml"));
    EXPECT_TRUE(c.startsWith("<?xml") && c.contains("<Job_ID>C</Job_ID>") && c.contains("<name>Mine</name>"));
    EXPECT_EQ(c, readFile(jobFile(QStringLiteral("C")))) << "the definition is the job's own file text";
    EXPECT_EQ(readFile(folders.images + QStringLiteral("/C.png")), QByteArray("custom picture"));
    EXPECT_EQ(readFile(folders.images + QStringLiteral("/C@2x.png")), QByteArray("custom picture"));

    const QByteArray ab = readFile(targets + QStringLiteral(" 002 AB.xml"));
    createJob(QStringLiteral("A"), {QStringLiteral("Mine")});
    EXPECT_TRUE(readFile(targets + QStringLiteral(" 001 A.xml")).contains("<Job_ID>A</Job_ID>")) << "A's file rewritten";
    EXPECT_EQ(readFile(targets + QStringLiteral(" 002 AB.xml")), ab) << "AB's file is not A's";
    EXPECT_FALSE(QFileInfo::exists(targets + QStringLiteral(" 009 A.xml")));
    EXPECT_EQ(readFile(folders.images + QStringLiteral("/A.png")), QByteArray("A's own picture")) << "kept";
    EXPECT_EQ(readFile(folders.images + QStringLiteral("/A@2x.png")), QByteArray("custom picture"));

    // The stored definitions are read again: the new files are chart definitions now.
    int named = 0;
    for (const auto& definition : controller->targetDefinitions())
        named += definition->name == QLatin1String("Mine");
    EXPECT_EQ(named, 3) << "Mine.xml, 001 A and 008 C";
}

TEST_F(ControllerJobs, AFailedSaveKeepsTheOldFileAndTheEdits)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    createJob(QStringLiteral("A"), {QStringLiteral("C")});
    const QByteArray original = readFile(jobFile(QStringLiteral("A")));
    ASSERT_GT(original.size(), 200);
    select(QStringLiteral("A"));
    controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("Auto Exposure"), false);
    {
        FileSizeLimit limit(64);
        controller->saveCurrentJob(false);
    }
    EXPECT_EQ(readFile(jobFile(QStringLiteral("A"))), original);
    EXPECT_EQ(QDir(folders.jobs).entryList(QDir::Files | QDir::Hidden), QStringList({"A.xml"})) << "no stray file";
    EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Job not saved"));
    EXPECT_EQ(currentName(), QStringLiteral("A"));
    EXPECT_TRUE(controller->isJobModified(QStringLiteral("A"))) << "the edit is still there to be saved";

    // A new job whose file cannot be written stays in memory, current, to be saved again.
    controller->currentJobMap().insert(QStringLiteral("name"), QStringLiteral("N"));
    {
        FileSizeLimit limit(64);
        controller->saveCurrentJob(false);
    }
    EXPECT_FALSE(QFileInfo::exists(jobFile(QStringLiteral("N"))));
    EXPECT_EQ(currentName(), QStringLiteral("N"));
    // The job editor reloads the job from its file first: without a file
    // the job keeps what it holds.
    controller->reloadJob(QStringLiteral("N"));
    ASSERT_TRUE(controller->currentJob());
    EXPECT_EQ(currentName(), QStringLiteral("N"));
    EXPECT_EQ(controller->currentJob()->targets().size(), 1u);
    controller->saveCurrentJob(false);
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("N"))).contains("<ExpertWhitePoint>Auto Exposure</ExpertWhitePoint>"));
}

TEST_F(ControllerJobs, JobNamesNeverLeaveTheJobsFolder)
{
    writeDefinition(QStringLiteral("Mine"), QStringLiteral("Mine"), QStringLiteral("Tessaro custom"));
    writeFile(folders.images + QStringLiteral("/Tessaro custom.png"), "custom picture");
    start();
    createJob(QStringLiteral("A"), {QStringLiteral("Mine")});
    const QStringList files = allFiles();
    for (const char* name : {"../evil", "../../evil", "a/b", "..", ".", ".hidden", "x|y", "", "sub\\x", "a\nb"}) {
        SCOPED_TRACE(name);
        controller->currentJobMap().insert(QStringLiteral("alertCriticalTitle"), QString());
        createJob(QLatin1String(name), {QStringLiteral("Mine")});
        EXPECT_EQ(allFiles(), files);
        EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Job not saved"));
        controller->duplicateJob(QStringLiteral("A"), QLatin1String(name));
        EXPECT_EQ(allFiles(), files);
    }
    EXPECT_EQ(jobNames(), QStringList({"A"}));
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/evil.xml")));

    // Names that are no trouble work as they are.
    createJob(QStringLiteral("R&D <2024>"), {QStringLiteral("Mine")});
    EXPECT_TRUE(QFileInfo::exists(jobFile(QStringLiteral("R&D <2024>"))));
    EXPECT_TRUE(jobNames().contains(QStringLiteral("R&D <2024>")));
}

// A name the file system cannot take for its length is refused for that,
// with the limit (counted as the file system counts: an umlaut takes two), and
// the new job keeps its chart, reference and settings for a shorter name.
TEST_F(ControllerJobs, ANameTooLongIsRefusedForItsLengthAndTheJobKeepsItsChoices)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    writeDefinition(QStringLiteral("Mine"), QStringLiteral("Mine"), QStringLiteral("Tessaro custom"));
    writeFile(folders.images + QStringLiteral("/Tessaro custom.png"), "custom picture");
    start();
    // "<name>.xml" and its safe write's "<name>.xml.XXXXXX"; a custom chart's
    // definition file is " 001 <name>.xml".
    const int limit = fileNameLimit(folders.jobs) - 11;
    ASSERT_GT(limit, 100);
    struct Case {
        const char* name;
        QString jobName;
        const char* chart;
        int shownLimit; // 0: saved
        int shownLength;
    } cases[] = {
        {"three hundred letters", QString(300, QLatin1Char('n')), "C", limit, 300},
        {"one over the limit", QString(limit + 1, QLatin1Char('o')), "C", limit, limit + 1},
        {"umlauts count two", QString(limit / 2 + 1, QChar(0xE4)), "C", limit, 2 * (limit / 2 + 1)},
        {"a custom chart leaves room for its definition", QString(limit - 4, QLatin1Char('c')), "Mine", limit - 5,
         limit - 4},
        {"at the limit", QString(limit, QLatin1Char('a')), "C", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->currentJobMap().insert(QStringLiteral("alertCriticalTitle"), QString());
        controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        const TargetDescription* definition = controller->findTargetDefinition(QLatin1String(c.chart));
        ASSERT_TRUE(definition);
        // A save of a custom chart reads the definitions again.
        const QString chartName = definition->name, referenceName = definition->ReferenceName;
        addTarget(controller->workingJob()->targets(), std::make_unique<TargetDescription>(*definition));
        controller->expertParamChanged(QStringLiteral("whitePoint"), QStringLiteral("Auto Exposure"), false);
        controller->currentJobMap().insert(QStringLiteral("name"), c.jobName);
        const QStringList files = allFiles();
        const QStringList jobs = jobNames();
        if (c.shownLimit == 0) {
            EXPECT_TRUE(controller->saveCurrentJob(false));
            EXPECT_TRUE(QFileInfo::exists(jobFile(c.jobName)));
            EXPECT_EQ(value("alertCriticalTitle"), QString());
            passSaveGuard();
            continue;
        }
        EXPECT_FALSE(controller->saveCurrentJob(false));
        EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Job not saved"));
        const QString message = value("alertCriticalMessage");
        const std::string said = message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("is too long for the name of a job"))) << said;
        EXPECT_TRUE(message.contains(QStringLiteral("at most %1 characters").arg(c.shownLimit))) << said;
        EXPECT_TRUE(message.endsWith(QStringLiteral("this one has %1.").arg(c.shownLength))) << said;
        EXPECT_LT(message.size(), 400) << "the name is shortened in the message: " << said;
        EXPECT_EQ(allFiles(), files) << "nothing written";
        EXPECT_EQ(jobNames(), jobs);

        // The new job as it was: shortened, its name saves it with every choice.
        const k4_Job* working = controller->workingJob();
        ASSERT_EQ(working->targets().size(), 1u);
        EXPECT_EQ(working->targets().front()->name, chartName);
        EXPECT_EQ(working->targets().front()->ReferenceName, referenceName);
        const QString shorter = c.jobName.left(40);
        controller->currentJobMap().insert(QStringLiteral("name"), shorter);
        EXPECT_TRUE(controller->saveCurrentJob(false));
        const QByteArray saved = readFile(jobFile(shorter));
        EXPECT_TRUE(saved.contains("<name>" + chartName.toUtf8() + "</name>"));
        EXPECT_TRUE(saved.contains("<ExpertWhitePoint>Auto Exposure</ExpertWhitePoint>"));
        passSaveGuard();
    }

    // Duplicating under a name too long says so too.
    controller->duplicateJob(QStringLiteral("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"), QString(300, QLatin1Char('d')));
    EXPECT_EQ(value("alertCriticalTitle"), QStringLiteral("Job not duplicated"));
    EXPECT_TRUE(value("alertCriticalMessage").contains(QStringLiteral("at most %1 characters").arg(limit)));
}

TEST_F(ControllerJobs, OrderListsFollowTheJobs)
{
    start();
    for (const char* name : {"A", "B", "C"})
        createJob(QLatin1String(name));
    ASSERT_EQ(jobNames(), QStringList({"A", "B", "C"}));

    const struct {
        QStringList list;
        QStringList repaired;
        bool changed;
    } integrity[] = {
        {{"B", "A", "B", "X"}, {"B", "A", "C"}, true},
        {{"A", "B", "C"}, {"A", "B", "C"}, false},
        {{"C", "B", "A"}, {"C", "B", "A"}, false},
        {{}, {"A", "B", "C"}, true},
        {{"", "A"}, {"A", "B", "C"}, true},
        {{"a", "B"}, {"B", "A", "C"}, true}, // names compare exactly
    };
    for (const auto& c : integrity) {
        SCOPED_TRACE(c.list.join('|').toStdString());
        QStringList list = c.list;
        EXPECT_EQ(controller->checkSortedListIntegrity(list), c.changed);
        EXPECT_EQ(list, c.repaired);
    }

    // The automatic order: the job just used first.
    k4_Settings::instance()->setAutoJobsList(QStringLiteral("A|C|B|C"));
    controller->loadAndApplySortedJobsList(false);
    controller->justUsedJob(QStringLiteral("C"));
    EXPECT_EQ(controller->autoJobsList(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(k4_Settings::instance()->getAutoJobsList(), QStringLiteral("C|A|B"));
    EXPECT_EQ(jobNames(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(k4_Settings::instance()->getFixedJobsList(), QStringLiteral("A|B|C"));

    // The order the user arranged.
    const struct {
        const char* job;
        int from;
        int to;
        QStringList fixed;
        bool outOfRange;
    } moves[] = {
        {"A", 0, 2, {"B", "C", "A"}, false},
        {"C", 2, 0, {"C", "A", "B"}, false},
        {"B", 1, 1, {"A", "B", "C"}, false},
        {"A", 0, 3, {"A", "B", "C"}, true},
        {"A", -1, 1, {"A", "B", "C"}, true},
        {"A", 3, 0, {"A", "B", "C"}, true},
        // Counted in another order: the job named is the one moved.
        {"C", 0, 1, {"A", "C", "B"}, false},
    };
    controller->setSortingJobsAuto(false);
    for (const auto& m : moves) {
        SCOPED_TRACE(QStringLiteral("%1 %2 -> %3").arg(QLatin1String(m.job)).arg(m.from).arg(m.to).toStdString());
        k4_Settings::instance()->setFixedJobsList(QStringLiteral("A|B|C"));
        controller->loadAndApplySortedJobsList(false);
        LogCapture log;
        controller->movedJob(QLatin1String(m.job), m.from, m.to);
        EXPECT_EQ(controller->fixedJobsList(), m.fixed);
        EXPECT_EQ(log.contains(QStringLiteral("Indexes out of range")), m.outOfRange);
        if (!m.outOfRange && m.from != m.to) {
            EXPECT_EQ(jobNames(), m.fixed) << "the list follows the fixed order";
            EXPECT_EQ(k4_Settings::instance()->getFixedJobsList(), m.fixed.join('|'));
        }
    }

    // A drag: the first prepared index counts, the drop moves once.
    k4_Settings::instance()->setFixedJobsList(QStringLiteral("A|B|C"));
    controller->loadAndApplySortedJobsList(false);
    controller->movedJobReset();
    controller->movedJobPrepare(QStringLiteral("A"), 0, 1);
    controller->movedJobPrepare(QStringLiteral("A"), 1, 2);
    controller->movedJobNow();
    EXPECT_EQ(controller->fixedJobsList(), QStringList({"B", "C", "A"}));

    // Switching back to the automatic order.
    int sortingChanged = 0;
    QObject::connect(controller.get(), &ombrelQt::sortingJobsChanged, [&] { ++sortingChanged; });
    controller->setSortingJobsAuto(true);
    EXPECT_EQ(jobNames(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(sortingChanged, 1);
    EXPECT_TRUE(k4_Settings::instance()->getSortingJobsAuto());
}

TEST_F(ControllerJobs, StoredOrderAndDisabledJobsSurviveARestart)
{
    start();
    for (const char* name : {"A", "B", "C"})
        createJob(QLatin1String(name));
    controller->justUsedJob(QStringLiteral("C"));
    controller->jobDisabled(QStringLiteral("B"));
    EXPECT_EQ(k4_Settings::instance()->getDisabledJobsList(), QStringLiteral("B"));

    start();
    EXPECT_EQ(jobNames(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(controller->allEnabledJobs().value("xml").toString().count(QStringLiteral("<job ")), 2);
    controller->jobEnabled(QStringLiteral("B"));
    EXPECT_EQ(k4_Settings::instance()->getDisabledJobsList(), QString());

    // With no stored list yet, the files say which jobs start disabled.
    QByteArray text = readFile(jobFile(QStringLiteral("A")));
    text.replace("<Job_InitiallyDisabled>false</Job_InitiallyDisabled>",
                 "<Job_InitiallyDisabled>true</Job_InitiallyDisabled>");
    writeFile(jobFile(QStringLiteral("A")), text);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"), QStringLiteral("ombrel6"))
        .remove(QStringLiteral("disabledJobsList"));
    k4_Settings::release();
    start();
    EXPECT_EQ(k4_Settings::instance()->getDisabledJobsList(), QStringLiteral("A"));
    EXPECT_FALSE(controller->findJobByName(QStringLiteral("A"))->isEnabled());
    ASSERT_EQ(jobNames(), QStringList({"C", "A", "B"}));
    int index = -2;
    int enabledIndex = -2;
    EXPECT_TRUE(controller->findJobByName(QStringLiteral("B"), &index, &enabledIndex));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(enabledIndex, 1) << "A, before it, is disabled";
    EXPECT_TRUE(controller->setCurrentEnabledJobByIndex(1, QStringLiteral("jobsSlide"), false));
    EXPECT_EQ(currentName(), QStringLiteral("B"));
    EXPECT_FALSE(controller->setCurrentEnabledJobByIndex(2, QStringLiteral("jobsSlide"), false));
}

TEST_F(ControllerJobs, ExpertAndInformationEditsActOnTheWorkingJob)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    // Without a current job the scratch job takes the edits, and the next save keeps them.
    controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
    addTarget(controller->workingJob()->targets(),
              std::make_unique<TargetDescription>(*controller->findTargetDefinition(QStringLiteral("C"))));
    controller->infoParamChanged(QStringLiteral("CREATOR"), QStringLiteral("Ann & Bob"));
    EXPECT_TRUE(value("info").contains(QStringLiteral("<value>Ann &amp; Bob</value>")));
    controller->currentJobMap().insert(QStringLiteral("name"), QStringLiteral("A"));
    controller->saveCurrentJob(false);
    passSaveGuard();
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("A"))).contains("<InfoCreator>Ann &amp; Bob</InfoCreator>"));

    select(QStringLiteral("A"));
    EXPECT_FALSE(controller->isJobModified(QStringLiteral("A"))) << "just saved";
    controller->currentJob()->setExpertSetName(QStringLiteral("Studio"));
    controller->expertParamChanged(QStringLiteral("observer"), QStringLiteral("10-Degree"), true);
    EXPECT_EQ(value("expertSetName"), QString()) << "an edit leaves the set";
    EXPECT_TRUE(value("expert").contains(QStringLiteral("<value>10-Degree</value>")));
    EXPECT_FALSE(controller->isJobModified(QStringLiteral("A"))) << "temporary values are no modification";
    controller->clearTemporaries();
    EXPECT_FALSE(value("expert").contains(QStringLiteral("<value>10-Degree</value>")));

    controller->expertParamLockChanged(QStringLiteral("whitePoint"), true);
    EXPECT_TRUE(controller->isJobModified(QStringLiteral("A")));
    EXPECT_FALSE(controller->isExpertModeLocked());
    for (const char* key : {"profileTypeCamera", "profileTypeC1", "profileTypeICC", "profileOptimization",
                            "ICCIlluminant", "observer", "qualityControl", "grayCorrection", "primCorrection"})
        controller->expertParamLockChanged(QLatin1String(key), true);
    EXPECT_TRUE(controller->isExpertModeLocked());
    EXPECT_EQ(controller->currentJobMap().value("expertAllAllLocked"), QVariant(true));

    // Lab reference data: no spectra.
    controller->currentJob()->targets().front()->ReferenceData =
        QStringLiteral("BEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n");
    EXPECT_FALSE(controller->isJobD65StdAWithoutSpectral(QStringLiteral("ignored")));
    controller->expertParamChanged(QStringLiteral("cameraIlluminant"), QStringLiteral("D65 + Std. Illuminant A"), false);
    EXPECT_TRUE(controller->isJobD65StdAWithoutSpectral(QStringLiteral("ignored")));
    EXPECT_FALSE(controller->isJobModified(QStringLiteral("Nope")));
}

// The job editor's BACK (the target page reloads the job, the job manager
// drops temporary values) and editing the job again: the pages show the job
// as stored, whatever was edited before, and saving it writes the same file.
TEST_F(ControllerJobs, BackShowsAndSavesTheStoredJob)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    struct Case {
        const char* job;
        const char* storedIccType;
        const char* editedIccType;
    };
    // Scanner fixes gray and colour edit on; another type frees them again.
    const Case cases[] = {{"Art", "Art Repro / Archival", "Scanner"}, {"Scan", "Scanner", "Photography"}};
    const char* pageKeys[] = {"expert", "expertTrimmed", "expertSetName", "info", "isC1InsteadOfDCP",
                              "illuminantCamera", "illuminantICC", "expertAllAllLocked", "expertIccAllLocked",
                              "expertCameraAllLocked", "expertC1AllLocked", "targets", "targetCount"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.job);
        const QString name = QLatin1String(c.job);
        controller->setCurrentJob(QStringLiteral("New Job"), QStringLiteral("new job"), true);
        controller->expertParamChanged(QStringLiteral("profileTypeICC"), QLatin1String(c.storedIccType), false);
        createJob(name, {QStringLiteral("C")});
        const QByteArray stored = readFile(jobFile(name));
        ASSERT_TRUE(stored.contains("<Job_IsC1InsteadOfDCP>false</Job_IsC1InsteadOfDCP>"));

        auto edit = [&] {
            if (controller->setCurrentJob(name, QStringLiteral("edit"), false))
                controller->refreshCurrentJob4UI();
        };
        edit();
        QVariantMap shown;
        for (const char* key : pageKeys)
            shown.insert(QLatin1String(key), controller->currentJobMap().value(QLatin1String(key)));

        // Everything the job pages let the user change.
        controller->expertParamChanged(QStringLiteral("profileTypeICC"), QLatin1String(c.editedIccType), false);
        controller->expertParamChanged(QStringLiteral("observer"), QStringLiteral("10-Degree"), true);
        controller->expertParamLockChanged(QStringLiteral("whitePoint"), true);
        controller->currentJobMap().insert(QStringLiteral("isC1InsteadOfDCP"), true); // DCP / CAPTURE ONE
        controller->infoParamChanged(QStringLiteral("CREATOR"), QStringLiteral("Ann"));
        controller->saveSet(QStringLiteral("Studio"));
        ASSERT_NE(value("expert"), shown.value(QStringLiteral("expert")).toString());

        controller->reloadJob(name);
        controller->clearTemporaries();
        edit();
        for (const char* key : pageKeys)
            EXPECT_EQ(controller->currentJobMap().value(QLatin1String(key)), shown.value(QLatin1String(key))) << key;

        controller->saveCurrentJob(controller->currentJobMap().value(QStringLiteral("isC1InsteadOfDCP")).toBool());
        EXPECT_EQ(readFile(jobFile(name)), stored);
        controller->deleteSet(QStringLiteral("Studio"));
    }
}

TEST_F(ControllerJobs, EditingSlotsHoldTheMutexAndNoDialogRunsUnderIt)
{
    writeDefinition(QStringLiteral("C"), QStringLiteral("C"));
    start();
    writeFile(folders.manuals + QStringLiteral("/EN - Tessaro ombrel.pdf"), "%PDF");
    // The chart item sees the mutex held while a save rebuilds the list.
    createJob(QStringLiteral("A"), {QStringLiteral("C")});
    EXPECT_TRUE(chart.lockedAtLastBinding);
    EXPECT_FALSE(controller->isJobStateLocked()) << "released after the save";

    // A session through the slots that edit and the slots that open links:
    // the recording desktop fails the test when a call comes under the mutex.
    select(QStringLiteral("A"));
    controller->expertParamChanged(QStringLiteral("observer"), QStringLiteral("10-Degree"), false);
    controller->saveSet(QStringLiteral("Studio"));
    controller->applySet(QStringLiteral("Studio"));
    controller->saveCurrentJob(false);
    controller->deleteSet(QStringLiteral("Studio"));
    controller->openPDFManual();
    controller->helpFilmCurveExtraction();
    EXPECT_EQ(desktop.calls, 2);
    EXPECT_FALSE(controller->isJobStateLocked());
}

TEST_F(ControllerJobs, ReloadingAndCreatingJobsFromTheFolders)
{
    for (const char* name : {"A", "B"})
        writeDefinition(QLatin1String(name), QLatin1String(name));
    start();
    // One job per definition, only while there is no job at all.
    controller->createAllJobs();
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));
    EXPECT_TRUE(readFile(jobFile(QStringLiteral("B"))).contains("<name>B</name>"));
    EXPECT_FALSE(readFile(jobFile(QStringLiteral("B"))).contains("<name>A</name>"));
    EXPECT_EQ(controller->currentJob(), nullptr) << "the guard of the first save let the later selections pass";
    EXPECT_TRUE(controller->workingJob()->targets().empty()) << "the scratch job gives its targets back";
    passSaveGuard();
    controller->createAllJobs();
    EXPECT_EQ(jobNames(), QStringList({"A", "B"}));

    // Reloading reads the file again, targets and all, and makes the job current.
    select(QStringLiteral("B"));
    QByteArray text = readFile(jobFile(QStringLiteral("A")));
    text.replace("<name>A</name>", "<name>B</name>");
    writeFile(jobFile(QStringLiteral("A")), text);
    controller->reloadJob(QStringLiteral("A"));
    EXPECT_EQ(currentName(), QStringLiteral("A"));
    ASSERT_EQ(controller->currentJob()->targets().size(), 1u);
    EXPECT_EQ(controller->currentJob()->targets().front()->name, QStringLiteral("B"));
    EXPECT_EQ(controller->allTargets().value("firstSelectedIndex"), QVariant(1));
    controller->reloadJob(QStringLiteral("Nope"));
    EXPECT_EQ(currentName(), QStringLiteral("A"));

    // The runtime reset of the pages.
    int resets = 0;
    QObject::connect(controller.get(), &ombrelQt::currentJobReset, [&] { ++resets; });
    controller->resetRuntime(true, true);
    EXPECT_EQ(chart.resets.last(), true);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(controller->doesProfileExist(QStringLiteral("Studio")));
    EXPECT_EQ(value("compareProfileName"), QStringLiteral("Studio"));
}
