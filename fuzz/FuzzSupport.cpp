#include "FuzzSupport.h"

#include "colour/PrivateWorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// The readers report through qDebug and qWarning; millions of runs would only
// print them.
void dropMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "qFatal: %s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(dropMessages);
    fuzz::useOwnHome();
    // Readers may ask for the application (translations, settings formats).
    static QCoreApplication* application = nullptr;
    if (fuzz::needsGuiApplication()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = new QApplication(*argc, *argv);
    } else {
        application = new QCoreApplication(*argc, *argv);
    }
    return 0;
}

namespace fuzz {

void useOwnHome()
{
    const QString home = QString::fromStdString(scratchPath("home"));
    if (home.isEmpty() || !QDir().mkpath(home)) {
        std::fprintf(stderr, "no home folder in the private working folder\n");
        std::abort();
    }
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/.cache")));
}

__attribute__((weak)) bool needsGuiApplication()
{
    return false;
}

QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

std::string scratchPath(const char* name)
{
    return workingFilePath(name);
}

std::string inputFile(const uint8_t* data, size_t size, const char* name)
{
    const std::string path = scratchPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    out.close();
    require(bool(out), "the input file could not be written");
    return path;
}

QString inputPath(const uint8_t* data, size_t size, const char* name)
{
    return QString::fromStdString(inputFile(data, size, name));
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

} // namespace fuzz
