// Copying a folder tree for the move of the jobs of an older installation:
// equal files are left alone (their times too), differing ones replaced.
#include "frontend/ombrelQt.h"

#include <QCryptographicHash>
#include <QQmlContext>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The source's bytes into `target`, which is replaced only once every byte
// is written: a copy that fails part way leaves the old file as it was.
bool copyFileWhole(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0) {
            out.cancelWriting();
            break;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            out.cancelWriting();
            break;
        }
    }
    // The last bytes wait in the file's buffer, and a commit would rename a
    // file cut short when writing them fails (a full disk).
    if (!out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

QByteArray ombrelQt::fileSha1(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool ombrelQt::copyFolder(const QString& source, const QString& target)
{
    const QDir sourceDir(source);
    if (source.isEmpty() || !sourceDir.exists())
        return false;
    if (!QDir().mkpath(target))
        return false;

    // Links are neither copied nor entered (see the header).
    const QDir::Filters kind = QDir::NoSymLinks | QDir::Hidden | QDir::System;
    for (const QString& name : sourceDir.entryList(QDir::Files | kind, QDir::Unsorted)) {
        const QString from = source + QLatin1Char('/') + name;
        const QString to = target + QLatin1Char('/') + name;
        if (QFileInfo::exists(to)) {
            const QByteArray digest = fileSha1(to);
            if (!digest.isEmpty() && digest == fileSha1(from))
                continue;
        }
        if (!copyFileWhole(from, to))
            return false;
    }
    for (const QString& name : sourceDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | kind, QDir::Unsorted))
        if (!copyFolder(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name))
            return false;
    return true;
}

void ombrelQt::publishToQml(QQmlContext* context)
{
    context->setContextProperty(QStringLiteral("ombrelQt"), this);
    context->setContextProperty(QStringLiteral("props"), &props());
    context->setContextProperty(QStringLiteral("allJobs"), &allJobs());
    context->setContextProperty(QStringLiteral("allEnabledJobs"), &allEnabledJobs());
    context->setContextProperty(QStringLiteral("allTargets"), &allTargets());
    context->setContextProperty(QStringLiteral("allSets"), &allSets());
    context->setContextProperty(QStringLiteral("allProfiles"), &allProfiles());
    context->setContextProperty(QStringLiteral("allCurrentReferences"), &allCurrentReferences());
    context->setContextProperty(QStringLiteral("currentJob"), &currentJobMap());
    context->setContextProperty(QStringLiteral("qaPatchInfo"), &qaPatchInfo());
    context->setContextProperty(QStringLiteral("qaColorPicker"), &qaColorPicker());
}
