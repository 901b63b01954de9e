#include "jobs/RawConverter.h"

#include "app/Config.h"
#include "colour/PrivateWorkingFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include <sys/time.h>

namespace {

std::atomic<int> g_timeoutMs{5 * 60 * 1000};
std::atomic<qint64> g_cacheLimit{kDefaultRawCacheLimit};
// One trim at a time: the chart and the white frame may load side by side.
std::mutex g_trimMutex;
// A work folder this old belongs to no running conversion (they stop after
// the time limit): the leftover of a program that was killed.
constexpr qint64 kStaleWorkMs = 60 * 60 * 1000;
constexpr int kPollMs = 50;
constexpr qint64 kMaxConverterMessage = 64 * 1024;

// A conversion that failed is a warning, so that the log file says why a
// raw shot could not be read; one the user cancelled is no failure.
void fail(QString* error, const QString& text, bool cancelled = false)
{
    if (cancelled)
        qDebug().noquote() << "raw conversion:" << text;
    else
        qWarning().noquote() << "raw conversion:" << text;
    if (error)
        *error = text;
}

// Where conversions are kept: the cache folder, which outlives the run; the
// run's own working folder when there is none, so that loading still works.
QString conversionsRoot()
{
    const QString kept = Config::getCachePath();
    if (!kept.isEmpty())
        return kept + QStringLiteral("/raw");
    const QString run = QString::fromStdString(privateWorkingFolder());
    return run.isEmpty() ? QString() : run + QStringLiteral("/raw");
}

// A folder per raw file and version of it: a different file of the same
// name, or the same file changed, gets a folder of its own.
QString cacheFolder(const QString& root, const QFileInfo& raw)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QFile::encodeName(raw.absoluteFilePath()));
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(raw.size()));
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(raw.lastModified().toMSecsSinceEpoch()));
    return root + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex().left(16));
}

// The conversion's time is the time of its last use: the trim below
// removes the conversions used longest ago first.
void markUsed(const QString& converted)
{
    ::utimes(QFile::encodeName(converted).constData(), nullptr);
}

// Removes conversions, those used longest ago first, until the rest fit the
// limit; `keep` (the one just made or used) stays whatever its size. Work
// folders that a killed program left behind go too.
void trimConversions(const QString& root, const QString& keep)
{
    std::lock_guard<std::mutex> lock(g_trimMutex);
    struct Kept {
        QString path;
        qint64 size;
        QDateTime used;
    };
    std::vector<Kept> kept;
    qint64 total = 0;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir::Filters entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    for (const QFileInfo& folder : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        for (const QFileInfo& entry : QDir(folder.filePath()).entryInfoList(entries)) {
            if (entry.isDir() && !entry.isSymLink()) {
                if (entry.lastModified().msecsTo(now) > kStaleWorkMs)
                    QDir(entry.filePath()).removeRecursively();
            } else if (entry.isFile() && !entry.isSymLink()) {
                kept.push_back({entry.filePath(), entry.size(), entry.lastModified()});
                total += entry.size();
            }
        }
    }
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& k : kept) {
        if (total <= g_cacheLimit)
            break;
        if (k.path == keep || !QFile::remove(k.path))
            continue;
        total -= k.size;
        QDir().rmdir(QFileInfo(k.path).path()); // only when nothing else is in it
    }
}

bool looksLikeTiff(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(4);
    return head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4);
}

} // namespace

QStringList rawConverterArguments(const QString& source)
{
    return {QStringLiteral("-v"), QStringLiteral("-T"), QStringLiteral("-4"), QStringLiteral("-h"),
            QStringLiteral("-o"), QStringLiteral("0"),  QStringLiteral("-r"), QStringLiteral("1"),
            QStringLiteral("1"),  QStringLiteral("1"),  QStringLiteral("1"),  source};
}

QString rawConverterProgram()
{
    const QString name = QStringLiteral("dcraw_emu");
    const QString beside = QStandardPaths::findExecutable(name, {QCoreApplication::applicationDirPath()});
    return beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside;
}

void setRawConversionTimeout(int milliseconds)
{
    g_timeoutMs = milliseconds > 0 ? milliseconds : 1;
}

int rawConversionTimeout()
{
    return g_timeoutMs;
}

void setRawCacheLimit(qint64 bytes)
{
    g_cacheLimit = std::max<qint64>(bytes, 0);
}

qint64 rawCacheLimit()
{
    return g_cacheLimit;
}

QString convertRawFile(const QString& rawPath, Image::CancelCallback cancel, void* userData, QString* error)
{
    const QFileInfo raw(rawPath);
    if (!raw.isFile()) {
        fail(error, QStringLiteral("cannot read %1").arg(rawPath));
        return QString();
    }
    const QString root = conversionsRoot();
    if (root.isEmpty()) {
        fail(error, QStringLiteral("no folder to convert the raw file in"));
        return QString();
    }
    const QString folder = cacheFolder(root, raw);
    const QString converted = folder + QLatin1Char('/') + raw.fileName() + QStringLiteral(".tiff");
    if (QFileInfo(converted).isFile() && !QFileInfo(converted).isSymLink()) {
        markUsed(converted); // converted earlier, and complete (see the rename below)
        return converted;
    }

    const QString program = rawConverterProgram();
    if (program.isEmpty()) {
        fail(error, QStringLiteral("the raw converter dcraw_emu is not installed (Debian package libraw-bin)"));
        return QString();
    }
    // The converter works in a folder of its own; its output is moved into
    // place only when complete, so an interrupted conversion is never reused.
    if (!QDir().mkpath(folder)) {
        fail(error, QStringLiteral("cannot create %1").arg(folder));
        return QString();
    }
    // A conversion that fails leaves no folder behind (the trim counts only
    // conversions); declared before the work folder, it runs once that is gone.
    bool done = false;
    const auto dropFolderUnlessDone = qScopeGuard([&] {
        if (!done)
            QDir().rmdir(folder); // only when nothing else is in it
    });
    QTemporaryDir work(folder + QStringLiteral("/work-XXXXXX"));
    if (!work.isValid()) {
        fail(error, QStringLiteral("cannot create a work folder in %1").arg(folder));
        return QString();
    }
    // The converter reads the shot through a link in the work folder (a copy
    // when no link can be made) and writes its output beside the link.
    const QString copy = work.filePath(raw.fileName());
    const QString output = copy + QStringLiteral(".tiff");
    if (!QFile::link(raw.absoluteFilePath(), copy) && !QFile::copy(rawPath, copy)) {
        fail(error, QStringLiteral("cannot copy %1").arg(rawPath));
        return QString();
    }

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(work.path());
    process.start(program, rawConverterArguments(copy));
    if (!process.waitForStarted(10000)) {
        fail(error, QStringLiteral("the raw converter did not start: %1").arg(process.errorString()));
        return QString();
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray messages;
    bool stopped = false;
    bool cancelled = false;
    QString why;
    while (!process.waitForFinished(kPollMs)) {
        messages += process.readAll().left(kMaxConverterMessage - messages.size());
        if (cancel && cancel(userData)) {
            why = QStringLiteral("raw conversion cancelled");
            stopped = cancelled = true;
        } else if (clock.elapsed() > g_timeoutMs) {
            why = QStringLiteral("the raw converter ran longer than %1 ms and was stopped").arg(int(g_timeoutMs));
            stopped = true;
        }
        if (stopped) {
            process.kill();
            process.waitForFinished(5000);
            break;
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    messages += process.readAll().left(kMaxConverterMessage - messages.size());
    if (stopped) {
        fail(error, why, cancelled);
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !looksLikeTiff(output)) {
        fail(error, QStringLiteral("the raw converter gave no TIFF for %1 (exit code %2): %3")
                        .arg(rawPath)
                        .arg(process.exitCode())
                        .arg(QString::fromLocal8Bit(messages).trimmed()));
        return QString();
    }
    QFile::remove(converted);
    if (!QFile::rename(output, converted)) {
        fail(error, QStringLiteral("cannot move the converted file to %1").arg(converted));
        return QString();
    }
    done = true;
    work.remove();
    trimConversions(root, converted);
    return converted;
}
