#include "RoadFaults.h"

#include <QFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace road {
namespace {

bool canWriteInto(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
    return probe.open();
}

// Sets or clears the immutable attribute; false when the file system has none.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString& path) : path_(path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason_ = QStringLiteral("no folder %1").arg(path);
        return;
    }
    oldMode_ = st.st_mode & 07777;
    ::chmod(QFile::encodeName(path).constData(), oldMode_ & ~0222u);
    if (::geteuid() == 0) {
        immutable_ = setImmutable(path, true);
        if (!immutable_)
            reason_ = QStringLiteral("running as root, and the file system of %1 has no immutable attribute").arg(path);
    }
    active_ = !canWriteInto(path);
    if (!active_ && reason_.isEmpty())
        reason_ = QStringLiteral("%1 stays writable").arg(path);
}

UnwritableFolder::~UnwritableFolder()
{
    if (immutable_)
        setImmutable(path_, false);
    if (oldMode_)
        ::chmod(QFile::encodeName(path_).constData(), oldMode_);
}

} // namespace road
