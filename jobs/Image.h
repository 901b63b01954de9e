#pragma once
// One loaded picture: its pixel buffer, the display pixmaps built from it,
// the black/white stretch of a raw conversion, camera make and model, the
// embedded ICC profile, the transfer function and the exposure data. A value
// class: copies are deep and own their bytes; the loading callbacks belong to
// the object and are neither copied nor swapped.

#include "framework/TransferFunction.h"
#include "jobs/ExifInfo.h"
#include "jobs/RawImage.h"

#include <QByteArray>
#include <QPixmap>
#include <QString>

// Black/white stretch of a 16-bit raw conversion, per channel (up to three).
struct ImageStretch {
    bool valid = false;
    int black[3] = {0, 0, 0};
    int white[3] = {65535, 65535, 65535};
    double gain[3] = {1.0, 1.0, 1.0};
    double power = 1.0;
};

// The most pixels a picture read through Qt (JPEG, PNG, BMP) may declare.
// Such pictures are decoded whole, into a Qt image and a copy, so a few
// header bytes could otherwise ask for gigabytes; 200 million pixels is
// above any single camera shot.
constexpr qint64 kMaxPicturePixels = 200'000'000;

class Image {
public:
    // Colour types of `_rawImageType`.
    enum RawImageType {
        kTypeNone = 0,
        kTypeRGB = 1,
        kTypeCMYK = 2,
        kTypeLab = 3,
        kTypeMultispectral = 4,
        kTypeOther = 5,
        kTypeGray = 6,
    };
    // True asks the running load to stop.
    using CancelCallback = bool (*)(void* userData);
    // Progress as a fraction 0..1.
    using ProgressCallback = void (*)(void* userData, double fraction);

    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image() = default;

    // Exchanges everything but the callbacks and their datum.
    void swap(Image& other) noexcept;

    // Replaces the ICC bytes by a copy of `length` bytes (none for 0 or null).
    void setIccProfile(const void* bytes, int length);
    int iccSize() const { return _iccData.size(); }

    // Builds `_pixmap` and, for a 16-bit raw conversion, `_normalizedPixmap`
    // and the stretch. Reports progress and polls for cancellation once per
    // row; false when cancelled, both pixmaps then as they were.
    bool buildPixmaps();
    // Turns up to three sample values given as fractions of full scale into
    // stretched values; false, and nothing changed, without a stretch, for
    // null values, or for a count above 3 or above the channel count.
    bool normalizeValues(double* values, int count) const;
    // Reads a picture through Qt's image reader: gray or RGB, of 8 or 16
    // bits a sample as the file holds them. A file whose data is shorter than
    // its headers declare is refused as damaged before any pixel is allocated.
    bool loadImage(const QString& path);
    // True (and logged) when the picture at `path` declares more than
    // kMaxPicturePixels pixels; read from its header alone.
    static bool declaresTooManyPixels(const QString& path);

    // Back to an empty picture, as a loader starts: texts, flags, ICC bytes,
    // transfer function, exposure data, colour type, buffer, pixmaps and
    // stretch. Callbacks and progress range stay.
    void reset();

    // For the loaders: the cancel callback's answer, and a progress report.
    bool cancelRequested() const { return _cancelCallback && _cancelCallback(_callbackUserData); }
    void reportProgress(double fraction) const
    {
        if (_progressCallback)
            _progressCallback(_callbackUserData, fraction);
    }

    QPixmap _pixmap;
    QPixmap _normalizedPixmap;
    ImageStretch _stretch;
    RawImage _rawImage;
    QString _make;
    QString _model;
    bool _isRaw = false;
    QByteArray _iccData; // the embedded profile; its size is iccSize()
    bool _isCaptureOne = false;
    TransferFunction _transferFunction;
    ExifInfo _exifInfo;
    double _progressStart = 1.0;
    double _progressEnd = 1.0;
    CancelCallback _cancelCallback = nullptr;
    ProgressCallback _progressCallback = nullptr;
    void* _callbackUserData = nullptr;
    int _rawImageType = kTypeNone;
    // Why the last load failed, in words for the user (empty when the file
    // is simply no picture the loaders know).
    QString _loadProblem;
};
