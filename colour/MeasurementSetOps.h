#pragma once
// Creating, sizing, copying and reordering measurement sets, the per-sample
// colour accessors and the gamut table. A set is used by one thread at a time.

#include "colour/MeasurementSet.h"
#include "colour/ResultCodes.h"

// Empties a new record: no samples, both signatures four blanks, no spectra,
// no gamut table. Returns the set.
MeasurementSet* initMeasurementSet(MeasurementSet* set);
// Releases samples and gamut table (the counts stay as they were).
void freeMeasurementSet(MeasurementSet* set);

// n zero-filled samples; resultSuccess or errOutOfMemory (count 0 then).
ResultCode allocSamples(MeasurementSet* set, int n);
// Keeps the first min(old, n) samples; new samples are zero-filled and, in a
// set with spectra, take the wavelength range of sample 0. On failure the set
// is unchanged.
ResultCode resizeSamples(MeasurementSet* set, int n);
// Deep copy of the samples, counts, signatures and spectra flag; the gamut
// table is rebuilt from the copied samples. The destination keeps its own
// extraKeywordCount and channelNames. On failure the destination has no samples.
ResultCode copyMeasurementSet(const MeasurementSet* source, MeasurementSet* destination);

// Removes sample i and shifts the later samples down (a bad index does nothing).
void deleteSample(MeasurementSet* set, int i);
// Shifts samples i+1..count-1 down by one without changing sampleCount.
void removeSampleAt(MeasurementSet* set, int i, int count);
// Removes every sample whose control begins with "I", keeping the order;
// errEmptySet for a set without samples.
ResultCode removeIgnoredSamples(MeasurementSet* set);
// Sample i moves to i / b + a * (i % b): a set listed column by column with b
// samples per column comes out in rows of a samples. errCountMismatch (set
// unchanged) unless sampleCount == a * b.
ResultCode transposeSamples(MeasurementSet* set, int a, int b);
// Lab = xyzToLab(XYZ) for every sample; errEmptySet when the set is empty or
// its first sample has no XYZ.
ResultCode recomputeLabFromXYZ(MeasurementSet* set);

// Lightness-by-hue table of the largest saturation of an RGB or CMYK set:
// kGamutTableRows rows of kGamutTableColumns cells, -1 where nothing is known.
ResultCode buildGamutTable(MeasurementSet* set);

// The colour of sample i wherever the set keeps it (see MeasurementSet). They
// return errIndexRange or errNoColorimetry and leave the output untouched.
ResultCode getSampleLab(const MeasurementSet* set, int i, float lab[3]);
ResultCode getSampleXYZ(const MeasurementSet* set, int i, float xyz[3]);
// Stores the Lab and its XYZ.
ResultCode setSampleLab(MeasurementSet* set, int i, const float lab[3]);
