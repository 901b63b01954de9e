#pragma once
// The outside raw converter, Debian's dcraw_emu (LibRaw): a camera raw file
// becomes a 16-bit linear RGB TIFF at half size. The converter is found in
// the application's folder, else on PATH, and started with an argument list,
// never through a shell. It reads the shot through a link (or a copy) in the
// process's private working folder and writes its output beside it; the
// output is reused by later loads of the same file (same path, size and
// modification time).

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

// Converts `rawPath`, or finds its earlier conversion. Returns the converted
// TIFF's path, or empty (with `error` set) when the converter is missing,
// fails, writes no TIFF, runs out of time, or the cancel callback answers
// true; a failed or stopped conversion leaves no output behind.
QString convertRawFile(const QString& rawPath, Image::CancelCallback cancel, void* userData,
                       QString* error = nullptr);
