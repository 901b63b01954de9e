#pragma once
// Chart data that is not a photograph (device values, Lab or XYZ colours, or
// spectra in a CGATS-style file) drawn as a 16-bit chart TIFF with one flat
// square per patch, so that it can be placed on the chart view like a shot.

#include <QString>

#include <tiffio.h>

// Largest synthetic chart: each side, and all pixels together.
constexpr int kMaxSyntheticSide = 65535;
constexpr long long kMaxSyntheticPixels = 64LL * 1024 * 1024;

// Writes the chart of the measurement file at `dataPath` to `tiffPath`:
// `columns` x `rows` squares of `patchSize` pixels (a chart of one patch uses
// `onePatchSize` when that is at least 1), inside a border of `border` pixels
// of `borderValue` (0..255). A column count below 1 lays the patches out
// automatically. XYZ data is drawn as Lab relative to its first sample.
// False, with nothing left at `tiffPath`, when the data cannot be read, the
// first sample of XYZ data has no brightness in some component to be the
// white, the chart would be larger than the limits above, or the TIFF cannot
// be written.
bool writeSyntheticTargetTiff(const QString& dataPath, const QString& tiffPath, int columns, int rows,
                              int patchSize, int onePatchSize, int border, int borderValue);
