#pragma once
// What a shot file says about itself besides its pixels: the EXIF exposure
// data (TIFF files and JPEG APP1), camera make and model (JPEG APP1), the ICC
// profile split over JPEG APP2 chunks, and whether an embedded profile marks
// a Capture One output. Every offset and length comes from the file and is
// checked against the data before it is read.

#include "jobs/ExifInfo.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class QFile;

// Reads the EXIF directory at `offset` of an open TIFF file in the file's byte
// order: ExposureTime, FNumber, ShutterSpeedValue, ApertureValue and
// FocalLength as rationals, ISOSpeedRatings as the value in the entry, each
// only with a count of 1. False, and `info` unchanged, when the directory
// lies outside the file.
bool readExifIfd(ExifInfo& info, QFile& file, uint64_t offset, bool bigEndian);

// The same over a TIFF structure in memory (the body of a JPEG "Exif" APP1
// segment, from its "II"/"MM" header on): the EXIF data behind the first
// directory's ExifIFD entry, and its Make and Model texts. False when the
// structure is not TIFF; make and model are set only when present.
bool readExifTiffStructure(const QByteArray& tiff, ExifInfo& info, QString& make, QString& model);

// Scans a JPEG file's segments up to the start of the scan. EXIF data, make
// and model come from the "Exif" APP1 segment; the ICC profile from the
// "ICC_PROFILE" APP2 chunks, joined in sequence order. True, with `icc` set,
// only when every chunk was found exactly once; a missing or repeated chunk
// gives no profile.
bool readJpegMetadata(const QString& path, QByteArray& icc, ExifInfo& info, QString& make, QString& model);

// True when the profile's tag table holds a 'P1MX' tag and a 'cprt' tag whose
// data contains "Tessaro" as 8-bit text or as 16-bit little-endian code units.
bool isCaptureOneProfile(const QByteArray& icc);
