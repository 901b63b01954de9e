#pragma once
// Writes a measurement set as a tab-separated CGATS-style text file whose
// columns are chosen by flag bits. The file is replaced whole or not at all.

#include "colour/MeasurementSet.h"

#include <cstdint>

// Column groups; combine with |. The file lists the groups in the order
// SAMPLE_ID, SAMPLE_LOC, CONTROL, CMYK, CMY, RGB, MCH, DE2000, extra keywords,
// spectrum, XYZ, xyY, u'v'Y, Lab, LCh, whatever order the bits are given in.
constexpr uint16_t kWriteSampleLoc = 0x0001;
constexpr uint16_t kWriteSampleId = 0x0002;
constexpr uint16_t kWriteSpectrum = 0x0004;
constexpr uint16_t kWriteXYZ = 0x0008;
constexpr uint16_t kWriteXyY = 0x0010;
constexpr uint16_t kWriteUvY = 0x0020;
constexpr uint16_t kWriteLab = 0x0040;
constexpr uint16_t kWriteRGB = 0x0080;
constexpr uint16_t kWriteCMYK = 0x0100;
constexpr uint16_t kWriteCMY = 0x0200;
constexpr uint16_t kWriteExtraChannels = 0x0400;
constexpr uint16_t kWriteLCh = 0x0800;
constexpr uint16_t kWriteControl = 0x1000;
constexpr uint16_t kWriteDE2000 = 0x2000;
constexpr uint16_t kWriteExtraKeywords = 0x4000;
constexpr uint16_t kWriteSkipIgnored = 0x8000;

// Writes `set` to `path` with CR LF line ends. `commentNumber` below 1 writes
// no comment block; `text` (may be null) is written as it stands after the
// header. Returns 0, errEmptySet (no file is touched), errUnsupported (the
// spectrum of sample 0 has 120 or more bands) or errFile; on any failure an
// existing file at `path` is left as it was.
uint16_t writeMeasurementFile(const MeasurementSet* set, const char* path, uint16_t flags, int commentNumber,
                              const char* text);
