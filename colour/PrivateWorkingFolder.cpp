#include "colour/PrivateWorkingFolder.h"

#include "colour/SafePath.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string g_folder;
std::once_flag g_once;
std::atomic<unsigned> g_counter{0};

void removeFolderAtExit()
{
    if (g_folder.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec); // does not follow links inside
}

std::string systemTempFolder()
{
    const char* t = std::getenv("TMPDIR");
    std::string base = (t && *t == '/') ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

// Makes the folder with mode 0700, or checks what stands there: a real
// folder of this user. A folder that others can write to is refused; one
// they can only read is refused too, unless `closeReadable` allows closing it.
bool makeOwnFolderAt(const std::string& path, bool closeReadable, std::string* error)
{
    if (::mkdir(path.c_str(), 0700) == 0) {
        // mkdir's mode passes through the umask; make sure nothing more is open.
        ::chmod(path.c_str(), 0700);
        return true;
    }
    if (errno != EEXIST) {
        if (error)
            *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (error)
            *error = "cannot inspect " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = path + " exists and is not a folder (a link or a file): refused";
        return false;
    }
    const bool othersWrite = (st.st_mode & 022) != 0;
    const bool othersRead = (st.st_mode & 077) != 0;
    if (st.st_uid != ::geteuid() || othersWrite || (othersRead && !closeReadable)) {
        if (error)
            *error = path + " belongs to another user or is open to others: refused";
        return false;
    }
    if (othersRead && ::chmod(path.c_str(), 0700) != 0) {
        if (error)
            *error = "cannot close " + path + " to others: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool makePrivateFolder(const std::string& path, std::string* error)
{
    return makeOwnFolderAt(path, false, error);
}

bool makeKeptFolder(const std::string& path, std::string* error)
{
    return makeOwnFolderAt(path, true, error);
}

const std::string& privateWorkingFolder()
{
    std::call_once(g_once, [] {
        const std::string path = systemTempFolder() + "/ombrel-" + std::to_string(::geteuid()) + "-"
                                 + std::to_string(::getpid());
        if (makePrivateFolder(path)) {
            g_folder = path;
            std::atexit(removeFolderAtExit);
        }
    });
    return g_folder;
}

std::string workingFilePath(const std::string& name)
{
    const std::string& folder = privateWorkingFolder();
    if (folder.empty() || !isPlainFileName(name))
        return {};
    return folder + "/" + name;
}

std::string uniqueWorkingFileName(const std::string& stem, const std::string& suffix)
{
    return stem + "-" + std::to_string(++g_counter) + suffix;
}
