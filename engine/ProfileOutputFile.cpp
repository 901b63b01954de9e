#include "engine/ProfileOutputFile.h"

#include "colour/SafePath.h"
#include "framework/PlatformFolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstring>

struct ProfileOutputFile::Impl {
    QSaveFile file;
};

ProfileOutputFile::ProfileOutputFile() = default;

ProfileOutputFile::~ProfileOutputFile()
{
    discard();
}

bool ProfileOutputFile::isOpen() const
{
    return impl_ && impl_->file.isOpen();
}

bool ProfileOutputFile::write(const void* data, size_t size)
{
    if (!isOpen() || failed_) {
        failed_ = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const qint64 piece = size > (size_t(1) << 30) ? qint64(1) << 30 : qint64(size);
        const qint64 written = impl_->file.write(p, piece);
        if (written != piece) {
            failed_ = true;
            return false;
        }
        p += piece;
        size -= size_t(piece);
    }
    return true;
}

bool ProfileOutputFile::close()
{
    if (!isOpen())
        return false;
    if (failed_) {
        discard();
        return false;
    }
    const bool committed = impl_->file.commit();
    if (!committed)
        qDebug().noquote() << "Error, cannot write " + QString::fromUtf8(path_.c_str());
    impl_.reset();
    return committed;
}

void ProfileOutputFile::discard()
{
    if (impl_ && impl_->file.isOpen())
        impl_->file.cancelWriting();
    impl_.reset(); // without a commit QSaveFile removes its temporary file
}

int OpenProfileFile(ProfileOutputFile& outFile, const char* name, bool useFolder, int kind)
{
    outFile.discard();
    outFile.failed_ = false;
    outFile.path_.clear();
    if (!name || !*name)
        return 1;
    std::string path;
    if (useFolder && !std::strchr(name, '\\') && !std::strchr(name, '/')) {
        if (!isPlainFileName(name))
            return 1;
        const std::string folder = ProfileFolderForType(kind);
        if (folder.empty())
            return 1;
        path = folder + name;
    } else {
        path = name;
    }
    outFile.path_ = path;
    const QString qpath = QString::fromUtf8(path.c_str());
    qDebug().noquote() << "Profile path = " + qpath;
    outFile.impl_ = std::make_unique<ProfileOutputFile::Impl>();
    outFile.impl_->file.setFileName(qpath);
    if (!outFile.impl_->file.open(QIODevice::WriteOnly)) {
        qDebug().noquote() << "Error, cannot write " + qpath;
        outFile.impl_.reset();
        return 1;
    }
    return 0;
}

namespace {

const char* kindSubFolder(int kind)
{
    switch (kind) {
    case kProfileFolderMonitor: return "Monitor Profiles/";
    case kProfileFolderEmulation: return "Monitor Profiles/Emulation Profiles/";
    case kProfileFolderCamera: return "Camera Profiles/";
    case kProfileFolderScanner: return "Scanner Profiles/";
    case kProfileFolderPrinter: return "Printer Profiles/";
    case kProfileFolderColorSpace: return "ColorSpace Profiles/";
    case kProfileFolderVideo: return "Video Profiles/";
    default: return nullptr;
    }
}

std::string systemFolderMadeIfMissing()
{
    const QString folder = systemColourFolder();
    if (folder.isEmpty())
        return std::string();
    QDir().mkpath(folder);
    return folder.toUtf8().toStdString();
}

} // namespace

std::string ProfileFolderForType(int kind)
{
    const char* sub = kindSubFolder(kind);
    const QString data = machineDataFolder();
    if (!sub || data.isEmpty())
        return systemFolderMadeIfMissing();

    const QString folder = data + QStringLiteral("Tessaro Profiles/") + QLatin1String(sub);
    // The folder must take a file. The probe gets a name of its own, so a
    // user's file in that folder is never touched.
    QTemporaryFile probe(folder + QStringLiteral("test-XXXXXX"));
    const bool works = probe.open();
    const QString testPath = works ? probe.fileName() : folder + QStringLiteral("test-XXXXXX");
    qDebug().noquote() << "profileTestPath = " + testPath;
    if (!works) {
        qDebug().noquote() << "Error, " + testPath + " not working";
        return systemFolderMadeIfMissing();
    }
    probe.close();
    probe.remove();
    qDebug().noquote() << "profilePath = " + folder;
    return folder.toUtf8().toStdString();
}
