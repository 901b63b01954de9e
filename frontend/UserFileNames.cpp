#include "frontend/UserFileNames.h"

#include "colour/SafePath.h"

#include <QFile>

bool isUsableUserFileName(const QString& name)
{
    return isPlainFileName(name.toStdString()) && !name.startsWith(QLatin1Char('.'))
        && !name.contains(QLatin1Char('|'));
}

QString userFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    if (folder.isEmpty() || !isUsableUserFileName(name))
        return QString();
    const std::string path =
        pathInsideFolder(QFile::encodeName(folder).toStdString(), QFile::encodeName(name + suffix).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(path));
}
