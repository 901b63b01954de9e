// The job list: which files of the Jobs folder become jobs and in which
// order, moving and sorting jobs, lookups that find nothing.
#include "JobFixtures.h"

#include "jobs/k4_JobList.h"
#include "TestSupport.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace jobfixtures;

namespace {

QStringList names(const k4_JobListIF& list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.jobAt(i)->name();
    return out;
}

QStringList logged;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged << message;
}

// Three jobs J0, J1, J2 in that order.
std::unique_ptr<k4_JobListIF> threeJobs(QTemporaryDir& dir)
{
    for (const char* id : {"J0", "J1", "J2"})
        EXPECT_TRUE(writeBytes(dir.filePath(QLatin1String(id) + QStringLiteral(".xml")),
                               simpleJobText(QLatin1String(id), QStringLiteral("C")).toUtf8()));
    return std::unique_ptr<k4_JobListIF>(k4_JobListIF::create(dir.path(), QString(), QString()));
}

} // namespace

TEST(JobList, FilesInCharacterCodeOrderAndBadOnesAsEmptyJobs)
{
    QTemporaryDir dir;
    const std::pair<const char*, QByteArray> files[] = {
        {"b.xml", simpleJobText(QStringLiteral("b"), QStringLiteral("Cb")).toUtf8()},
        {"A.XML", simpleJobText(QStringLiteral("A"), QStringLiteral("Ca")).toUtf8()},
        {"Outdoor.v2.xml", simpleJobText(QStringLiteral("Outdoor"), QStringLiteral("Co")).toUtf8()},
        {"empty.xml", QByteArray()},
        {"broken.xml", simpleJobText(QStringLiteral("x"), QStringLiteral("C")).toUtf8().left(70)},
        {"note.txt", "not a job"},
        {"_under.xml", simpleJobText(QStringLiteral("u"), QStringLiteral("C")).toUtf8()},
    };
    for (const auto& f : files)
        ASSERT_TRUE(writeBytes(dir.filePath(QLatin1String(f.first)), f.second));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));

    // The order `LC_ALL=C ls` gives, whatever order the folder lists its entries in.
    EXPECT_EQ(k4_JobList::jobFiles(dir.path()),
              (QStringList{dir.filePath("A.XML"), dir.filePath("Outdoor.v2.xml"), dir.filePath("_under.xml"),
                           dir.filePath("b.xml"), dir.filePath("broken.xml"), dir.filePath("empty.xml")}));
    std::unique_ptr<k4_JobListIF> list(k4_JobListIF::create(dir.path(), QStringLiteral("/curves"), QStringLiteral("/tmp")));
    EXPECT_EQ(names(*list), (QStringList{"A", "Outdoor.v2", "_under", "b", "broken", "empty"}));
    EXPECT_EQ(list->size(), list->count());
    EXPECT_EQ(list->jobAt(0)->targets().size(), 1u);
    EXPECT_EQ(list->jobAt(1)->jobId(), QStringLiteral("Outdoor"));
    EXPECT_TRUE(list->jobAt(4)->targets().empty());
    EXPECT_EQ(list->jobAt(0)->filmCurveFolder(), QStringLiteral("/curves"));
    EXPECT_EQ(list->jobIds(), (QStringList{"A", "Outdoor", "u", "b", "", ""}));

    std::unique_ptr<k4_JobListIF> none(k4_JobListIF::create(dir.filePath("missing"), QString(), QString()));
    EXPECT_EQ(none->count(), 0);
}

TEST(JobList, MoveJob)
{
    struct Case {
        int from, to;
        bool ok;
        QStringList expected;
    };
    const Case cases[] = {{0, 2, true, {"J1", "J2", "J0"}}, {2, 0, true, {"J2", "J0", "J1"}},
                          {1, 1, true, {"J0", "J1", "J2"}}, {0, 3, false, {"J0", "J1", "J2"}},
                          {-1, 0, false, {"J0", "J1", "J2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        QTemporaryDir dir;
        auto list = threeJobs(dir);
        EXPECT_EQ(list->moveJob(c.from, c.to), c.ok);
        EXPECT_EQ(names(*list), c.expected);
    }
}

TEST(JobList, SortJobList)
{
    QTemporaryDir dir;
    auto list = threeJobs(dir);
    k4_Job* j1 = list->jobAt(1);
    logged.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
    QtMessageHandler previous = qInstallMessageHandler(captureLog);
    list->sortJobList({"J2", "X", "J0", "J2"});
    qInstallMessageHandler(previous);
    EXPECT_EQ(names(*list), (QStringList{"J2", "J0", "J1"}));
    EXPECT_EQ(list->jobAt(2), j1); // moved, not made anew
    EXPECT_EQ(logged.filter(QStringLiteral("sortJobList: did not find job named: X")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("sortJobList: did not find job named: J2")).size(), 1);
    EXPECT_EQ(logged.filter(QStringLiteral("sortJobList: job not sorted, added at the end of the list: J1")).size(), 1);
}

TEST(JobList, LookupsThatFindNothing)
{
    QTemporaryDir dir;
    auto list = threeJobs(dir);
    k4_Job* added = list->addEmptyJob();
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->jobAt(3), added);
    added->setJobId(QStringLiteral("ID only"));
    EXPECT_EQ(list->jobName(QStringLiteral("ID only")), QStringLiteral("ID only"));
    EXPECT_EQ(list->findJobById(QStringLiteral("J1")), list->jobAt(1));
    EXPECT_EQ(list->findJobById(QStringLiteral("j1")), nullptr);
    EXPECT_EQ(list->jobAt(4), nullptr);
    EXPECT_EQ(list->jobName(QStringLiteral("nobody")), QString());
    const JobTargetSummary summary = list->jobSummary(QStringLiteral("nobody"));
    EXPECT_TRUE(summary.targetName.isEmpty());
    EXPECT_EQ(summary.patches, 0);
    EXPECT_FALSE(summary.spectral);
    EXPECT_TRUE(list->jobPixmap(QStringLiteral("nobody")).isNull());
    EXPECT_EQ(list->jobSummary(QStringLiteral("J0")).targetName, QStringLiteral("C"));
}
