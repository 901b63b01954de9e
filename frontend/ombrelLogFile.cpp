#include "frontend/ombrelLogFile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <atomic>
#include <cstdio>

namespace {

QMutex g_logMutex;
std::FILE* g_logFile = nullptr;
// Bytes of messages copied so far; past the budget the copies stop.
qint64 g_copied = 0;

std::atomic<QtMessageHandler> g_previousHandler{nullptr};

void writeLocked(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), g_logFile);
    std::fflush(g_logFile);
}

void copyMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg) {
        const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        const QByteArray line = (time + QLatin1String("  ") + message + QLatin1Char('\n')).toUtf8();
        QMutexLocker lock(&g_logMutex);
        if (g_logFile && g_copied <= kLogFileMessageBudget) {
            g_copied += line.size();
            writeLocked(g_copied <= kLogFileMessageBudget
                            ? line
                            : QByteArray("... further messages only in the debug log\n"));
        }
    }
    if (const QtMessageHandler previous = g_previousHandler.load())
        previous(type, context, message);
}

} // namespace

bool openLogFile(const QString& path)
{
    QMutexLocker lock(&g_logMutex);
    if (!g_logFile && !path.isEmpty())
        g_logFile = std::fopen(QFile::encodeName(path).constData(), "w");
    return g_logFile != nullptr;
}

bool isLogFileOpen()
{
    QMutexLocker lock(&g_logMutex);
    return g_logFile != nullptr;
}

void appendToLogFile(const QString& text)
{
    QMutexLocker lock(&g_logMutex);
    if (g_logFile)
        writeLocked(text.toUtf8());
}

void copyMessagesToLogFile()
{
    static std::atomic<bool> installed{false};
    if (installed.exchange(true))
        return;
    g_previousHandler = qInstallMessageHandler(copyMessage);
}
