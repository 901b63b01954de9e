#pragma once
// Reads any shot file into an Image: TIFF through libtiff, JPEG and other
// pictures through Qt's image reader (with JPEG EXIF, make, model and ICC
// profile), camera raw files through the raw converter.

#include <QString>
#include <QStringList>

class Image;

// Results of loadImageFile.
enum LoadImageResult {
    kLoadUnreadable = 0, // cannot be opened, shorter than 10 bytes, or the raw conversion failed
    kLoadFailed = 1,     // recognised but not read
    kLoadDone = 2,
};

// Resets `image` and fills it (its pixmaps are not built). With `autoGain`
// a TIFF's channels are scaled by one common gain to full scale.
int loadImageFile(Image& image, const QString& path, bool autoGain);

// True for the suffixes read directly; every other suffix is a camera raw file.
bool isDirectlyReadableSuffix(const QString& suffix);

// The suffixes of the shots a user picks (lower case): the pictures read
// directly, then the camera raw files the raw converter reads.
QStringList shotFileSuffixes();
