#include "frontend/ombrelLogFile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex g_logMutex;
std::FILE* g_logFile = nullptr;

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
    if (!g_logFile)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), g_logFile);
    std::fflush(g_logFile);
}
