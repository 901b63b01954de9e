#include "jobs/JobFile.h"

#include "colour/AtomicFile.h"
#include "colour/SafePath.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

QByteArray readAtMost(QFile& file, qint64 limit)
{
    QByteArray bytes;
    char piece[65536];
    qint64 n = 0;
    while (bytes.size() <= limit && (n = file.read(piece, sizeof piece)) > 0)
        bytes.append(piece, int(n));
    return bytes;
}

bool readJobTextFile(const QString& path, QString& text)
{
    text.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > kMaxJobFileBytes)
        return false;
    const QByteArray bytes = readAtMost(file, kMaxJobFileBytes);
    if (bytes.size() > kMaxJobFileBytes)
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

bool readJobXmlDocument(const QString& path, QDomDocument& document, QString* problem)
{
    document.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return false;
    }
    if (file.size() > kMaxJobFileBytes) {
        if (problem)
            *problem = QStringLiteral("file larger than %1 bytes").arg(kMaxJobFileBytes);
        return true;
    }
    const QByteArray bytes = readAtMost(file, kMaxJobFileBytes);
    if (bytes.size() > kMaxJobFileBytes) {
        if (problem)
            *problem = QStringLiteral("file larger than %1 bytes").arg(kMaxJobFileBytes);
        return true;
    }
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, &message, &line, &column)) {
        document.clear();
        if (problem)
            *problem = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(message);
    }
    return true;
}

bool isReadableJobFile(const QString& path)
{
    QDomDocument document;
    return readJobXmlDocument(path, document) && document.documentElement().tagName() == QLatin1String("Job");
}

QString jobFilePath(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const std::string path = pathInsideFolder(folder.toStdString(), (name + QLatin1String(".xml")).toStdString());
    return QString::fromStdString(path);
}

bool writeJobFile(const QString& path, const QString& text, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("no file name");
        return false;
    }
    const QFileInfo info(path);
    if (info.exists() && !isReadableJobFile(path)) {
        if (error)
            *error = QStringLiteral("%1 is not a job file this program can read; it is kept as it is").arg(path);
        return false;
    }
    std::string why;
    if (!writeFileAtomically(QFile::encodeName(path).toStdString(), text.toUtf8().toStdString(), &why)) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    return true;
}
