#include "jobs/TiffFiles.h"

#include <QDebug>
#include <QFile>

#include <cstdarg>
#include <cstdio>

namespace {

int logTiffMessage(const char* kind, const char* module, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    qDebug().noquote() << "libtiff" << kind << (module ? module : "") << text;
    return 1; // handled: libtiff prints nothing further
}

int tiffError(TIFF*, void*, const char* module, const char* format, va_list args)
{
    return logTiffMessage("error:", module, format, args);
}

int tiffWarning(TIFF*, void*, const char* module, const char* format, va_list args)
{
    return logTiffMessage("warning:", module, format, args);
}

TIFF* openTiff(const QString& path, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarning, nullptr);
    TIFF* tif = TIFFOpenExt(shortPathName(path).constData(), mode, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

} // namespace

QByteArray shortPathName(const QString& path)
{
    return QFile::encodeName(path);
}

TIFF* openTiffForReading(const QString& path)
{
    return openTiff(path, "rm");
}

TIFF* openTiffForWriting(const QString& path)
{
    return openTiff(path, "w");
}
