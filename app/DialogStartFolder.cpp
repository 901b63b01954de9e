#include "app/DialogStartFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString dialogStartFolder(const QString& wanted)
{
    const QUrl url(wanted);
    const QString path = url.isLocalFile() ? url.toLocalFile() : wanted;
    const QFileInfo folder(path);
    // A relative path would be read against the program's folder.
    if (!path.isEmpty() && folder.isAbsolute() && folder.isDir())
        return QDir::cleanPath(folder.absoluteFilePath());
    return QDir::homePath();
}
