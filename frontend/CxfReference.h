#pragma once
// CxF (Color Exchange Format) reference files turned into the reference text
// the rest of the program reads: one data row per CxF object with its sample
// Id, CIELab values and reflectance spectrum.
//
// A CxF file is outside input. Its objects are read whole before anything is
// written: each row takes the first CIELab colour and the first reflectance
// spectrum of its own object, whatever else the object carries (sRGB values,
// more colours) and in whatever order. A file that is not well-formed XML,
// too large, or holds values that are no numbers, Ids that are no plain
// sample names or spectra of another length is refused as a whole, and no
// file is written; a written file replaces its predecessor whole.

#include <QString>
#include <QStringList>

#include <cstdint>

struct CxfConversion {
    bool ok = false;
    // What went wrong, for the user; empty on success.
    QString error;
    // The files written, in order (three for a 72-patch chart split in pages).
    QStringList files;
    // Data rows written in all.
    int rows = 0;
    // Objects left out for lack of a Lab colour or a spectrum.
    int skippedObjects = 0;
};

// The largest CxF file read, and the most objects taken from one.
constexpr int64_t kMaxCxfBytes = int64_t(64) << 20;
constexpr int kMaxCxfObjects = 100000;

// Reads `cxfPath` and writes the reference text to `cgatsPath`. When the last
// object's Id is "L72", the rows go to three files in place of the one,
// "<name>.1.txt", "<name>.2.txt" and "<name>.3.txt", split after the objects
// "L24" and "L48".
CxfConversion convertCxf(const QString& cxfPath, const QString& cgatsPath);

// The name of page `page` (1 to 3) of a split reference: ".txt" at the end
// of `cgatsPath` becomes ".<page>.txt" (appended when there is none).
QString cxfPageFileName(const QString& cgatsPath, int page);
