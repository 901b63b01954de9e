#include "colour/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps errno as the failing call left it: the clean-up after it may change it.
struct Failure {
    std::string* error;
    int* errorNumber;

    void operator()(const std::string& what) const
    {
        const int reason = errno;
        if (error)
            *error = what + ": " + std::strerror(reason);
        if (errorNumber)
            *errorNumber = reason;
    }
};

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string* error,
                         int* errorNumber)
{
    const Failure fail{error, errorNumber};
    if (path.empty() || path.back() == '/') {
        if (error)
            *error = "no file name";
        if (errorNumber)
            *errorNumber = EINVAL;
        return false;
    }
    std::string tmp = path + ".XXXXXX";
    static_assert(sizeof(".XXXXXX") - 1 == kAtomicWriteNameExtra, "the name beside is the target's and this");
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        fail("cannot create a file beside " + path);
        return false;
    }
    // Keep the permissions of the file we replace; new files get the usual 0666 & ~umask.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write " + path);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // A full disk may show only here; the file is closed either way.
    if (::fsync(fd) != 0) {
        fail("cannot write " + path);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        fail("cannot write " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        fail("cannot replace " + path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const std::string& content, std::string* error, int* errorNumber)
{
    return writeFileAtomically(path, content.data(), content.size(), error, errorNumber);
}

bool readWholeFile(const std::string& path, std::string& content, size_t maxBytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::string buf;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (buf.size() + n > maxBytes) {
            std::fclose(f);
            return false;
        }
        buf.append(chunk, n);
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        content.swap(buf);
    return ok;
}
