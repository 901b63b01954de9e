#pragma once
// What the two shot targets share: the input saved under a file name with
// the suffix its content calls for, loaded by the loading worker on the
// calling thread as a job loads a shot, into an image that must hold a
// picture afterwards or stay empty.
#include "FuzzSupport.h"

#include "jobs/Image.h"
#include "jobs/k4_LoadImageWorker.h"

#include <QDir>

namespace fuzz {

inline void loadShot(const uint8_t* data, size_t size, const char* suffix, bool autoGain, int columns, int rows)
{
    static const QString temporary = [] {
        const QString path = QString::fromStdString(scratchPath("loading"));
        require(QDir().mkpath(path), "no folder for the loading worker");
        return path;
    }();
    const QString path = inputPath(data, size, (std::string("shot.") + suffix).c_str());
    Image image;
    bool loaded = false;
    {
        k4_LoadImageWorker worker(&image, path, temporary, autoGain, columns, rows);
        QObject::connect(&worker, &k4_LoadImageWorker::success, [&loaded](bool ok) { loaded = ok; });
        worker.loadImage();
    }
    const RawImage& raw = image._rawImage;
    if (loaded) {
        require(raw.width() > 0 && raw.height() > 0 && !image._pixmap.isNull(), "a loaded shot without a picture");
        require(image._pixmap.width() == int(raw.width()) && image._pixmap.height() == int(raw.height()),
                "a shot's picture differs from its pixels in size");
    } else {
        require(raw.width() == 0 && image._pixmap.isNull(), "a shot that did not load changed the image");
    }
    // The work folder goes with the worker.
    require(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(),
            "the loading worker left work files behind");
}

} // namespace fuzz
