#include "jobs/ProfilingFiles.h"

#include "app/Config.h"
#include "colour/PrivateWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

QString profilingTempFolder()
{
    QString folder = Config::instance()->getTmpPath();
    if (folder.isEmpty())
        folder = QFile::decodeName(QByteArray::fromStdString(privateWorkingFolder()));
    if (folder.isEmpty() || !makePrivateFolder(QFile::encodeName(folder).toStdString()))
        return QString();
    return folder;
}

QString profilingTempBaseName(const QString& profileFileName)
{
    static std::atomic<unsigned> runs{0};
    QString base = profileFileName;
    for (const char* extension : {".icc", ".icm", ".dcp"}) {
        if (base.endsWith(QLatin1String(extension), Qt::CaseInsensitive)) {
            base.chop(4);
            break;
        }
    }
    return base + QLatin1Char('-') + QString::number(++runs);
}

void removeProfilingTempFiles(const QString& measurementPath, const QString& devicePath)
{
    if (!measurementPath.isEmpty()) {
        QFile::remove(measurementPath);
        const QFileInfo info(measurementPath);
        QFile::remove(info.dir().filePath(info.completeBaseName() + QStringLiteral("_out.cie")));
    }
    if (!devicePath.isEmpty())
        QFile::remove(devicePath);
    const QString folder = profilingTempFolder();
    if (!folder.isEmpty())
        QFile::remove(folder + QStringLiteral("/CamData.CIE"));
}
