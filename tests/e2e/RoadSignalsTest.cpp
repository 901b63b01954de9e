// The program ended by the system (SIGTERM: a logout, a shutdown) or from
// its terminal (SIGINT: Ctrl+C) ends as a close ends it: exit code 0, its
// per-process working folder gone from the temporary folder, what the user
// saved as it was. The program runs in a process of its own: the real
// program as a user starts it, and, for a signal during a profiling run,
// this test program again, walking the road up to the run and then running
// the event loop as the program does.
#include "RoadProgram.h"
#include "RoadShots.h"
#include "RoadXWindows.h"

#include "TestSupport.h"
#include "tests/jobs/ShotFixtures.h"
#include "app/TerminationSignals.h"
#include "app/k4_Application.h"
#include "framework/tSRO_ProfileCreators.h"
#include "frontend/ombrelStartup.h"
#include "jobs/k4_Job.h"
#include "jobs/k4_ProfilingThreadMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

const char* const kChildVariable = "OMBREL_ROAD_END_BY_SIGNAL";
const char* const kRunningLine = "road: the profiling run is under way";

// A home and temporary folder of the program's own, apart from the test's.
struct OwnHome {
    QTemporaryDir dir;

    QString data() const { return dir.filePath(QStringLiteral(".local/share")); }
    QString temporary() const { return dir.filePath(QStringLiteral("tmp")); }
    // The place in this home of a path in the test's own data folder.
    QString inData(const QString& path) const
    {
        const QString ours = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        return data() + QLatin1Char('/') + QDir(ours).relativeFilePath(path);
    }
    QString jobFile(const QString& name) const
    {
        return inData(k4_Application::getJobsPath()) + QLatin1Char('/') + name + QStringLiteral(".xml");
    }
    QString logFile() const { return inData(logFolderPath()) + QLatin1Char('/') + QLatin1String(kLogFileName); }
    // The per-process working folder of the program `pid`.
    QString workingFolder(qint64 pid) const
    {
        return temporary() + QStringLiteral("/ombrel-%1-%2").arg(::geteuid()).arg(pid);
    }
    // The grid tag file the program keeps for a shot once it has placed the grid on it.
    QString tagFile(const QString& shot) const
    {
        return dir.filePath(QStringLiteral(".cache/Tessaro/ombrel6/")) + QFileInfo(shot).completeBaseName()
               + QStringLiteral(".rst");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("TMPDIR"), temporary());
        return env;
    }

    // The front page at start (no intro), and the job the user saved.
    bool prepare(const QString& jobName, const QByteArray& job) const
    {
        const QString settings = dir.filePath(QStringLiteral(".config/Tessaro"));
        return QDir().mkpath(settings) && QDir().mkpath(temporary())
               && shots::writeFile(settings + QStringLiteral("/ombrel6.conf"), "[General]\nshowIntro=false\n")
               && QDir().mkpath(QFileInfo(jobFile(jobName)).path())
               && shots::writeFile(jobFile(jobName), job);
    }
};

// A job of the chart, as the program saves it.
QByteArray jobFileText(const road::Chart& chart, const QString& name)
{
    QTemporaryDir folder;
    k4_Job job(folder.filePath(QStringLiteral("Film Curves")), folder.filePath(QStringLiteral("tmp")));
    job.setName(name);
    job.setJobId(name);
    auto target = std::make_unique<TargetDescription>();
    target->name = target->model = chart.name;
    target->rows = chart.rows;
    target->columns = chart.columns;
    target->patches = chart.rows * chart.columns;
    target->targetdefinition = chart.definition();
    target->ReferenceName = chart.referenceName;
    target->ReferenceData = chart.reference;
    job.targets().push_back(std::move(target));
    return (job.toXml(false, name, QString()) + QLatin1Char('\n')).toUtf8();
}

// What a program started from a terminal or a desktop session gets: these
// signals at their default, whatever this test process was started with (a
// non-interactive shell starts its background jobs with SIGINT ignored, and
// the program keeps a signal it was started to ignore).
class DefaultSignalsForChildren {
public:
    DefaultSignalsForChildren()
    {
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        for (size_t i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], &standard, &previous_[i]);
    }
    ~DefaultSignalsForChildren()
    {
        for (size_t i = 0; i < 3; ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
    }

private:
    static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction previous_[3];
};

// Ends the process when the test gives up on it.
void endAtOnce(QProcess& process)
{
    process.kill();
    process.waitForFinished();
}

} // namespace

// The real program, as a user starts it on a job and a shot: ended with its
// window shown, or while it still starts.
TEST(RoadProgramEnd, EndedByTheSystemOrItsTerminalTheProgramEndsAsACloseDoes)
{
    road::XDisplay display;
    ASSERT_TRUE(display.connected());
    const road::Chart chart = road::colorChecker24();
    if (!chart.isValid()) {
        if (testsupport::checkersRequired())
            FAIL() << "the chart's reference is missing (argyll-ref)";
        GTEST_SKIP() << "the chart's reference is missing (argyll-ref)";
    }
    QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("Ended 24.tif"));
    ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
    const QString jobName = QStringLiteral("Ended");
    const QByteArray job = jobFileText(chart, jobName);
    ASSERT_FALSE(job.isEmpty());

    const DefaultSignalsForChildren asStartedByAUser;
    struct Case {
        const char* name;
        int signalNumber;
        bool windowShown; // else as soon as the working folder is there
    } cases[] = {
        {"SIGTERM with the window shown", SIGTERM, true},
        {"SIGINT with the window shown", SIGINT, true},
        {"SIGTERM during start-up", SIGTERM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnHome home;
        ASSERT_TRUE(home.prepare(jobName, job));
        QProcess ombrel;
        ombrel.setProcessEnvironment(home.environment());
        ombrel.setProcessChannelMode(QProcess::MergedChannels);
        ombrel.start(QStringLiteral(OMBREL_PROGRAM),
                     {QStringLiteral("-jobName"), jobName, QStringLiteral("-chartImage"), shot});
        ASSERT_TRUE(ombrel.waitForStarted());
        const qint64 pid = ombrel.processId();
        const QString working = home.workingFolder(pid);
        const bool reached = road::Program::waitFor([&] {
            if (ombrel.state() != QProcess::Running)
                return false;
            if (!c.windowShown)
                return QFileInfo(working).isDir();
            // The window shown, with the shot loaded and its grid placed.
            if (!QFileInfo::exists(home.tagFile(shot)))
                return false;
            for (const road::XWindow& window : display.windowsOf(uint32_t(pid)))
                if (window.viewable && window.name.startsWith(QLatin1String("Tessaro ombrel")))
                    return true;
            return false;
        });
        if (!reached) {
            endAtOnce(ombrel);
            FAIL() << "the program did not come so far: " << ombrel.readAll().toStdString();
        }
        ASSERT_TRUE(QFileInfo(working).isDir()) << working.toStdString();

        ASSERT_EQ(::kill(pid_t(pid), c.signalNumber), 0);
        const bool ended = ombrel.waitForFinished(30000);
        if (!ended)
            endAtOnce(ombrel);
        const std::string output = ombrel.readAll().toStdString();
        EXPECT_TRUE(ended) << "the program still ran 30 s after the signal";
        EXPECT_EQ(ombrel.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(ombrel.exitCode(), 0) << output;
        EXPECT_FALSE(QFileInfo::exists(working)) << "the working folder is left behind: " << working.toStdString();
        EXPECT_EQ(shots::readFile(home.jobFile(jobName)), job) << "the saved job as it was";
        EXPECT_TRUE(shots::readFile(home.logFile()).contains(QStringLiteral("signal %1").arg(c.signalNumber).toUtf8()))
            << "the log file says why the program ended";
    }
}

// A signal while a profile is being made: the run stops with the event loop,
// as after a close, and leaves no profile half-written; the job file stays
// as it was and the working folder goes. This test runs itself in a process
// of its own, which walks to the run and waits for the signal there.
TEST(RoadProgramEnd, EndedByASignalDuringAProfilingRunTheRunStops)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        // --- In the process that is ended ---------------------------------------
        ROAD_INSTALL_CHARTS();
        const road::Chart chart = road::colorChecker24();
        QTemporaryDir shots;
        const QString shot = shots.filePath(QStringLiteral("Run 24.tif"));
        ASSERT_TRUE(road::writeTiff16(shot, chart, road::Placement()));
        road::Program program;
        program.setPictureSet(QStringLiteral("ended-in-a-run"));
        ASSERT_TRUE(program.start());
        ASSERT_TRUE(program.skipIntro());
        ASSERT_TRUE(program.newJobUpToSave(chart.name, QStringLiteral("Ended in a run")));
        ASSERT_TRUE(program.saveAndStartProfiling());
        QQuickItem* page = program.dropShot(program.currentJobDrop(), shot);
        ASSERT_TRUE(page);
        const QString jobFile = k4_Application::getJobsPath() + QStringLiteral("/Ended in a run.xml");
        const QByteArray job = shots::readFile(jobFile);
        ASSERT_FALSE(job.isEmpty());
        const QString profiles = program.controller().currentJob()->profileFolder();

        // As the program's main runs its event loop.
        TerminationSignals termination;
        QObject::connect(&termination, &TerminationSignals::arrived, QCoreApplication::instance(),
                         &QCoreApplication::quit);
        ASSERT_TRUE(program.startProfiling(page));
        ASSERT_TRUE(k4_ProfilingThreadMgr::instance()->isRunning());
        std::printf("%s\n", kRunningLine);
        std::fflush(stdout);
        EXPECT_EQ(termination.exec(), 0);
        EXPECT_EQ(termination.received(), SIGTERM);

        EXPECT_FALSE(k4_ProfilingThreadMgr::instance()->isRunning()) << "the run ended with the event loop";
        const QStringList left = QDir(profiles).entryList(QDir::Files | QDir::Hidden);
        for (const QString& file : left) {
            SCOPED_TRACE(file.toStdString());
            EXPECT_TRUE(file.endsWith(QLatin1String(".icc")) || file.endsWith(QLatin1String(".dcp")))
                << "no file of a write cut off";
            const QString path = QDir(profiles).filePath(file);
            const std::unique_ptr<tSRO_ColorProfileIF> profile(tSRO_createProfileFromPath(path));
            EXPECT_TRUE(profile) << "a profile left is whole";
        }
        std::printf("road: the signal came %s\n", left.isEmpty() ? "before the profile was written" : "after the run");
        EXPECT_EQ(shots::readFile(jobFile), job) << "the saved job as it was";
        return;
    }

    // --- In the test's own process ----------------------------------------------
    const DefaultSignalsForChildren asStartedByAUser;
    QTemporaryDir temporary;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RoadProgramEnd.EndedByASignalDuringAProfilingRunTheRunStops")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    const bool running = road::Program::waitFor(
        [&] {
            child.waitForReadyRead(50);
            output += child.readAll();
            return output.contains(kRunningLine) || child.state() != QProcess::Running;
        },
        4 * road::kPatience);
    if (!running || !output.contains(kRunningLine)) {
        endAtOnce(child);
        FAIL() << "the run did not start: " << (output + child.readAll()).toStdString();
    }
    const QString working = temporary.filePath(QStringLiteral("ombrel-%1-%2").arg(::geteuid()).arg(child.processId()));
    ASSERT_TRUE(QFileInfo(working).isDir()) << working.toStdString();
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
    const bool ended = child.waitForFinished(4 * road::kPatience);
    if (!ended)
        endAtOnce(child);
    output += child.readAll();
    std::printf("%s\n", output.mid(output.indexOf(kRunningLine)).constData());
    EXPECT_TRUE(ended) << "still running after the signal";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(working)) << "the working folder is left behind";
}
