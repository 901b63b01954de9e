#include "jobs/RawConverter.h"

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
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>

namespace {

std::atomic<int> g_timeoutMs{5 * 60 * 1000};
constexpr int kPollMs = 50;
constexpr qint64 kMaxConverterMessage = 64 * 1024;

void fail(QString* error, const QString& text)
{
    qDebug().noquote() << "raw conversion:" << text;
    if (error)
        *error = text;
}

// A folder per raw file and version of it: a different file of the same
// name, or the same file changed, gets a folder of its own.
QString cacheFolder(const QFileInfo& raw)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QFile::encodeName(raw.absoluteFilePath()));
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(raw.size()));
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QByteArray::number(raw.lastModified().toMSecsSinceEpoch()));
    const QString root = QString::fromStdString(privateWorkingFolder());
    return root + QStringLiteral("/raw/") + QString::fromLatin1(hash.result().toHex().left(16));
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

QString convertRawFile(const QString& rawPath, Image::CancelCallback cancel, void* userData, QString* error)
{
    const QFileInfo raw(rawPath);
    if (!raw.isFile()) {
        fail(error, QStringLiteral("cannot read %1").arg(rawPath));
        return QString();
    }
    if (privateWorkingFolder().empty()) {
        fail(error, QStringLiteral("no private working folder"));
        return QString();
    }
    const QString folder = cacheFolder(raw);
    const QString converted = folder + QLatin1Char('/') + raw.fileName() + QStringLiteral(".tiff");
    if (QFileInfo(converted).isFile() && !QFileInfo(converted).isSymLink())
        return converted; // converted earlier, and complete (see the rename below)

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
    QString why;
    while (!process.waitForFinished(kPollMs)) {
        messages += process.readAll().left(kMaxConverterMessage - messages.size());
        if (cancel && cancel(userData)) {
            why = QStringLiteral("raw conversion cancelled");
            stopped = true;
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
        fail(error, why);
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
    return converted;
}
