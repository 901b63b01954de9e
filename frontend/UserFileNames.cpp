#include "frontend/UserFileNames.h"

#include "colour/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

bool isUsableUserFileName(const QString& name)
{
    return isPlainFileName(name.toStdString()) && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char('|'));
}

int fileNameLimit(const QString& folder)
{
    // The folder may not exist yet (the first save makes it).
    QString existing = folder.isEmpty() ? QDir::currentPath() : QFileInfo(folder).absoluteFilePath();
    while (!QFileInfo(existing).isDir()) {
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    const long limit = ::pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
    return limit > 0 && limit <= NAME_MAX ? int(limit) : NAME_MAX;
}

namespace {

// The length of `name` as the file system counts it.
int fileNameLength(const QString& name)
{
    return int(QFile::encodeName(name).size());
}

// The name as a message shows it.
QString shownUserFileName(const QString& name)
{
    constexpr int kShown = 40;
    return name.size() > kShown ? name.left(kShown - 8) + QChar(0x2026) : name;
}

} // namespace

QString userFileNameTooLong(const QString& folder, const QString& name, int decoration, const QString& message)
{
    const int limit = fileNameLimit(folder) - decoration;
    if (!isUsableUserFileName(name) || fileNameLength(name) <= limit)
        return QString();
    return message.arg(shownUserFileName(name)).arg(limit).arg(fileNameLength(name));
}

QString userFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    if (folder.isEmpty() || !isUsableUserFileName(name))
        return QString();
    const std::string path =
        pathInsideFolder(QFile::encodeName(folder).toStdString(), QFile::encodeName(name + suffix).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(path));
}
