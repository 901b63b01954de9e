#pragma once
// Opening TIFF files through libtiff for this subsystem: paths as UTF-8
// bytes, libtiff's errors and warnings routed to the debug log of the handle
// that raised them (nothing printed on the error stream, safe on any thread),
// and an owner that closes the handle.

#include <QByteArray>
#include <QString>

#include <memory>
#include <tiffio.h>

struct TiffCloser {
    void operator()(TIFF* tif) const
    {
        if (tif)
            TIFFClose(tif);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The path handed to the C libraries: UTF-8 bytes. (Windows needed a short
// 8.3 form here; on this system a path is used as it stands.)
QByteArray shortPathName(const QString& path);

// libtiff's open for reading (without memory mapping, so a file cut short
// while it is read gives an error, not a crash); null when it cannot open.
TIFF* openTiffForReading(const QString& path);
// libtiff's open for writing ("w"); null when the file cannot be created.
TIFF* openTiffForWriting(const QString& path);
