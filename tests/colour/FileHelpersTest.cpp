#include "colour/AtomicFile.h"
#include "colour/PrivateWorkingFolder.h"
#include "colour/SafePath.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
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
