#pragma once
// The outside raw converter, Debian's dcraw_emu (LibRaw): a camera raw file
// becomes a 16-bit linear RGB TIFF at half size. The converter is found in
// the application's folder, else on PATH, and started with an argument list,
// never through a shell. It reads the shot through a link (or a copy) in a
// work folder of its own and writes its output beside it. Conversions are
// kept in the cache folder that outlives the run (Config::getCachePath) and
// reused by later loads of the same file (same path, size and modification
// time), in this run and the next; without that folder they live as long
// as the run.

#include "jobs/Image.h"

#include <QString>
#include <QStringList>

// "-v -T -4 -h -o 0 -r 1 1 1 1 <source>": verbose, TIFF output, linear 16
// bits, half size, raw colour space, all white-balance multipliers 1.
QStringList rawConverterArguments(const QString& source);

// The converter's full path, or empty when it is not installed.
QString rawConverterProgram();

// How long one conversion may run before it is stopped (default 5 minutes).
void setRawConversionTimeout(int milliseconds);
int rawConversionTimeout();

// How much the kept conversions may take together (default 2 GiB); past
// it, those used longest ago are removed after each new conversion.
constexpr qint64 kDefaultRawCacheLimit = qint64(2) * 1024 * 1024 * 1024;
void setRawCacheLimit(qint64 bytes);
qint64 rawCacheLimit();

// Converts `rawPath`, or finds its earlier conversion. Returns the converted
// TIFF's path, or empty (with `error` set) when the converter is missing,
// fails, writes no TIFF, runs out of time, or the cancel callback answers
// true; a failed or stopped conversion leaves no output behind.
QString convertRawFile(const QString& rawPath, Image::CancelCallback cancel, void* userData,
                       QString* error = nullptr);
