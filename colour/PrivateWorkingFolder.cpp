#include "colour/PrivateWorkingFolder.h"

#include "colour/SafePath.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file in the working folder whose lock tells that its process runs.
constexpr const char* kLockName = "ombrel.lock";

std::string g_folder;
std::once_flag g_once;
std::atomic<unsigned> g_counter{0};

std::string folderPrefix()
{
    return "ombrel-" + std::to_string(::geteuid()) + "-";
}

// A file descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Removes what the open folder `folder` holds, descending into folders only
// through descriptors opened without following links: a link is removed as
// a link, wherever it leads. Takes over `folder`. False when anything stays.
bool removeContents(int folder)
{
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    bool removed = true;
    const int at = ::dirfd(listing);
    for (const std::string& name : names) {
        if (::unlinkat(at, name.c_str(), 0) == 0)
            continue;
        if (errno != EISDIR) {
            removed = false;
            continue;
        }
        const int inner = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0 || !removeContents(inner) || ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0)
            removed = false;
    }
    ::closedir(listing);
    return removed;
}

// Removes the folder `name` in the open folder `parent`, with all it holds.
bool removeFolderIn(int parent, const std::string& name)
{
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return folder >= 0 && removeContents(folder) && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

void removeFolderAtExit()
{
    if (g_folder.empty())
        return;
    const std::string::size_type slash = g_folder.rfind('/');
    const std::string above = slash == 0 ? std::string("/") : g_folder.substr(0, slash);
    const Descriptor parent(::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() >= 0)
        removeFolderIn(parent.get(), g_folder.substr(slash + 1));
}

// The process number in a working folder's name after the prefix: digits
// only, without a leading zero, of a number a process can have; 0 otherwise.
pid_t pidInName(const std::string& text)
{
    if (text.empty() || text.size() > 10 || text[0] == '0')
        return 0;
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > 0x7fffffff)
        return 0;
    return pid_t(value);
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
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

std::string makeLockedWorkingFolder(const std::string& base)
{
    const std::string path = base + "/" + folderPrefix() + std::to_string(::getpid());
    if (!makePrivateFolder(path))
        return {};
    // The lock is taken on a file of another name and the file then renamed
    // to the lock's name: a start looking at this folder meanwhile finds
    // either no lock file (and this process running) or the lock held.
    const std::string lock = path + "/" + kLockName;
    const std::string fresh = lock + ".new";
    Descriptor fd(::open(fresh.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::rename(fresh.c_str(), lock.c_str()) == 0)
        fd.release(); // held open, and so locked, until the process ends
    else
        ::unlink(fresh.c_str()); // usable without: a later start keeps it while this process runs
    return path;
}

std::vector<std::string> removeStaleWorkingFolders(const std::string& base)
{
    const std::string folder = base.empty() ? systemTempFolder() : base;
    std::vector<std::string> removed;
    const Descriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return removed;
    std::vector<std::string> names;
    {
        Descriptor copy(::dup(parent.get()));
        DIR* listing = copy.get() >= 0 ? ::fdopendir(copy.get()) : nullptr;
        if (!listing)
            return removed;
        copy.release(); // the listing's now
        const std::string prefix = folderPrefix();
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0)
                names.push_back(name);
        }
        ::closedir(listing);
    }
    const size_t prefixSize = folderPrefix().size();
    for (const std::string& name : names) {
        const pid_t pid = pidInName(name.substr(prefixSize));
        if (pid == 0 || pid == ::getpid())
            continue;
        const Descriptor stale(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (stale.get() < 0 || ::fstat(stale.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Held while the folder goes, so no other start judges it meanwhile.
        const Descriptor lock(::openat(stale.get(), kLockName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        bool unused;
        if (lock.get() >= 0) {
            struct stat lockStat {};
            unused = ::fstat(lock.get(), &lockStat) == 0 && S_ISREG(lockStat.st_mode)
                     && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
        } else {
            unused = errno == ENOENT && !processRuns(pid);
        }
        if (unused && removeFolderIn(parent.get(), name))
            removed.push_back(folder + "/" + name);
    }
    return removed;
}

const std::string& privateWorkingFolder()
{
    std::call_once(g_once, [] {
        g_folder = makeLockedWorkingFolder(systemTempFolder());
        if (!g_folder.empty())
            std::atexit(removeFolderAtExit);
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
