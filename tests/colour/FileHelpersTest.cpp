#include "colour/AtomicFile.h"
#include "colour/PrivateWorkingFolder.h"
#include "colour/SafePath.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string tempPath(const QTemporaryDir& d, const char* name)
{
    return (d.path() + "/" + name).toStdString();
}

std::string contentOf(const std::string& path)
{
    std::string s;
    EXPECT_TRUE(readWholeFile(path, s)) << path;
    return s;
}

} // namespace

TEST(PrivateWorkingFolder, IsPrivateAndHoldsPlainNamesOnly)
{
    const std::string& folder = privateWorkingFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(workingFilePath("CamData.txt"), folder + "/CamData.txt");
    EXPECT_EQ(workingFilePath("../CamData.txt"), "");
    EXPECT_NE(uniqueWorkingFileName("CamData", ".txt"), uniqueWorkingFileName("CamData", ".txt"));
}

TEST(PrivateWorkingFolder, RefusesWhatOthersPlantedWhereItGoes)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const std::string target = tempPath(d, "elsewhere");
    ASSERT_TRUE(fs::create_directory(target));

    const std::string link = tempPath(d, "planted-link");
    fs::create_directory_symlink(target, link);
    std::string why;
    EXPECT_FALSE(makePrivateFolder(link, &why));
    EXPECT_NE(why.find("refused"), std::string::npos) << why;

    const std::string open = tempPath(d, "open-folder");
    ASSERT_TRUE(fs::create_directory(open));
    ::chmod(open.c_str(), 0777);
    EXPECT_FALSE(makePrivateFolder(open));

    const std::string file = tempPath(d, "plain-file");
    ASSERT_TRUE(writeFileAtomically(file, std::string("x")));
    EXPECT_FALSE(makePrivateFolder(file));

    const std::string fresh = tempPath(d, "fresh");
    ASSERT_TRUE(makePrivateFolder(fresh));
    struct stat st {};
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {

// A process that makes its locked working folder below `base`, says so
// through a pipe and, unless told to end at once, waits to be killed.
pid_t runWithWorkingFolder(const std::string& base, bool endAtOnce)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        const bool made = !makeLockedWorkingFolder(base).empty();
        const char answer = made ? '1' : '0';
        if (::write(ready[1], &answer, 1) != 1 || endAtOnce)
            ::_exit(0);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    const bool heard = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
    ::close(ready[0]);
    if (endAtOnce && child > 0)
        ::waitpid(child, nullptr, 0);
    return heard ? child : -1;
}

// The number of a process that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace

// A start removes the working folders that ended runs of this user left -
// with their lock free, or, made without a lock, of a process that is gone
// - with everything in them, following no link. It keeps the folder of a run
// still going, its own, one made without a lock whose process runs, another
// user's, links, files, and names not quite ours.
TEST(PrivateWorkingFolder, StartRemovesTheFoldersOfEndedRunsOnly)
{
    QTemporaryDir d;
    ASSERT_TRUE(d.isValid());
    const std::string base = d.path().toStdString();
    const std::string ours = base + "/ombrel-" + std::to_string(::geteuid()) + "-";
    const auto folder = [&](pid_t pid) { return ours + std::to_string(pid); };

    const pid_t running = runWithWorkingFolder(base, false);
    ASSERT_GT(running, 0);
    struct Ender {
        pid_t pid;
        ~Ender()
        {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } ender{running};
    const pid_t killed = runWithWorkingFolder(base, true);
    ASSERT_GT(killed, 0);
    // Something of everything in the ended run's folder, links to what must stay among it.
    const std::string outside = base + "/outside";
    ASSERT_TRUE(fs::create_directories(outside + "/inner"));
    ASSERT_TRUE(writeFileAtomically(outside + "/inner/keep.txt", std::string("kept")));
    ASSERT_TRUE(fs::create_directories(folder(killed) + "/home/.cache"));
    ASSERT_TRUE(writeFileAtomically(folder(killed) + "/home/.cache/CamData.txt", std::string("x")));
    fs::create_directory_symlink(outside, folder(killed) + "/home/link to a folder");
    fs::create_symlink(outside + "/inner/keep.txt", folder(killed) + "/link to a file");

    // Made without a lock (by an older program): judged by its process.
    const pid_t gone = endedProcess();
    ASSERT_TRUE(fs::create_directory(folder(gone)));
    ASSERT_TRUE(fs::create_directory(folder(::getppid())));
    // A lock nobody holds, under the number of a process that runs but is no run of ours.
    ASSERT_TRUE(fs::create_directory(folder(1)));
    ASSERT_TRUE(writeFileAtomically(folder(1) + "/ombrel.lock", std::string()));

    const pid_t linked = endedProcess();
    fs::create_directory_symlink(outside, folder(linked));
    const pid_t filed = endedProcess();
    ASSERT_TRUE(writeFileAtomically(folder(filed), std::string("a file")));
    ASSERT_TRUE(fs::create_directory(folder(::getpid())));
    std::vector<std::string> kept = {folder(running), folder(::getppid()), folder(linked), folder(filed),
                                     folder(::getpid()), outside + "/inner/keep.txt"};
    for (const std::string& name : {ours + "0" + std::to_string(gone), ours + std::to_string(gone) + "x", ours,
                                    base + "/ombrel-" + std::to_string(::geteuid() + 1) + "-" + std::to_string(gone),
                                    base + "/other"}) {
        ASSERT_TRUE(fs::create_directory(name)) << name;
        kept.push_back(name);
    }
    if (::geteuid() == 0) { // another user's folder under our name
        const pid_t foreign = endedProcess();
        ASSERT_TRUE(fs::create_directory(folder(foreign)));
        ASSERT_EQ(::chown(folder(foreign).c_str(), 65534, 65534), 0);
        kept.push_back(folder(foreign));
    }

    std::vector<std::string> removed = removeStaleWorkingFolders(base);
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = {folder(killed), folder(gone), folder(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    for (const std::string& path : expected)
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    EXPECT_TRUE(fs::is_symlink(folder(linked)));
    EXPECT_EQ(contentOf(outside + "/inner/keep.txt"), "kept");

    // The run ends, as a killed one does: its folder goes at the next start.
    ender.pid = 0;
    ASSERT_EQ(::kill(running, SIGKILL), 0);
    ASSERT_EQ(::waitpid(running, nullptr, 0), running);
    EXPECT_EQ(removeStaleWorkingFolders(base), std::vector<std::string>{folder(running)});
}

TEST(AtomicFile, ReplacesWholeFile)
{
    QTemporaryDir d;
    const std::string path = tempPath(d, "profile.icc");
    ASSERT_TRUE(writeFileAtomically(path, std::string("first")));
    ASSERT_TRUE(writeFileAtomically(path, std::string("second, longer")));
    EXPECT_EQ(contentOf(path), "second, longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path().toStdString()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailedWriteLeavesOldFileWhole)
{
    QTemporaryDir d;
    const std::string path = tempPath(d, "reference.txt");
    ASSERT_TRUE(writeFileAtomically(path, std::string("old content")));

    // A file-size limit makes the write fail part-way, as a full disk would (and works as root).
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    std::string why;
    int reason = 0;
    const bool ok = writeFileAtomically(path, std::string(4096, 'n'), &why, &reason);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(reason, EFBIG) << "the system's reason, for the user's message";
    EXPECT_EQ(contentOf(path), "old content");
    EXPECT_EQ(std::distance(fs::directory_iterator(d.path().toStdString()), fs::directory_iterator()), 1)
        << "the half-written file beside the target must be removed";
}

TEST(AtomicFile, MissingFolderIsAnError)
{
    int reason = 0;
    EXPECT_FALSE(writeFileAtomically("/nonexistent-folder-ombrel/x.txt", std::string("x"), nullptr, &reason));
    EXPECT_EQ(reason, ENOENT);
}

TEST(SafePath, NamesCannotLeaveTheirFolder)
{
    QTemporaryDir d;
    const std::string folder = d.path().toStdString();
    struct Case {
        const char* name;
        bool plain;
        const char* sanitized;
    };
    const Case cases[] = {
        {"Camera Profile v4.icc", true, "Camera Profile v4.icc"},
        {"../x", false, ".._x"},
        {"..", false, "_"},
        {".", false, "_"},
        {"", false, "_"},
        {"a/b", false, "a_b"},
        {"a\\b", false, "a_b"},
        {"/etc/passwd", false, "_etc_passwd"},
        {"tab\tname", false, "tab_name"},
        {"..hidden", true, "..hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPlainFileName(c.name), c.plain);
        EXPECT_EQ(sanitizeFileName(c.name), c.sanitized);
        EXPECT_EQ(pathInsideFolder(folder, c.name).empty(), !c.plain);
        const std::string fixed = pathInsideFolder(folder, sanitizeFileName(c.name));
        EXPECT_TRUE(liesInsideFolder(folder, fixed)) << fixed;
    }
    EXPECT_FALSE(liesInsideFolder(folder, folder + "/../x"));
    EXPECT_FALSE(liesInsideFolder(folder, folder));
    EXPECT_FALSE(liesInsideFolder(folder, folder + "-sibling/x"));

    // A link inside the folder that points out of it does not make a way out.
    fs::create_directory_symlink("/tmp", folder + "/out");
    EXPECT_FALSE(liesInsideFolder(folder, folder + "/out/x"));
}
