#pragma once
// Analyses of a device set and its measured partner (the reference colours of
// the same patches, in the same order) that the profile engine runs before
// fitting a model. Patch roles come from the first characters of a sample's
// control: "LC" white, "BK" black, "GB" gray step, "P" and a letter a primary
// or secondary, "I" a patch to ignore.

#include "colour/MeasurementSet.h"
#include "colour/ResultCodes.h"
#include "colour/ToneCurve.h"
#include "engine/ScanPrefsRecord.h"

// Removes samples of `a` until its SAMPLE_LOC sequence (a letter and a number)
// follows that of `b`. 0, or errCountMismatch when `a` runs out first or `b`
// has samples left over; `a` keeps what was aligned.
ResultCode alignSamplesByLocation(MeasurementSet* a, const MeasurementSet* b);

// Copies device values and controls of every sample into `destination` and
// gives it the source's device space; a colours-only destination keeps its
// colour space as the measurement space. errCountMismatch for different counts.
ResultCode copyDeviceValues(const MeasurementSet* source, MeasurementSet* destination);

// True for an RGB set whose every sample has R = G = B.
bool isNeutralRGBSet(const MeasurementSet* set);

int countWhitePatches(const MeasurementSet* set);

// The extract functions append to an output set the caller has initialised;
// it takes the device space of `deviceSet` and holds Lab as its measurement.
// Device spaces they cannot carry give errUnsupported.

// The white patches; warnWhiteSpread (the set is complete) when their L*
// spread exceeds 2.5.
ResultCode extractWhitePatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                               MeasurementSet* whiteSet);

// The gray steps sorted by L* descending, with the mean white and the mean
// black appended before sorting when `includeWhiteAndBlack` is set. CMY device
// values become RGB-like levels 255 - 2.55 d.
ResultCode extractGrayAxis(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, MeasurementSet* graySet,
                           bool includeWhiteAndBlack);

// Samples whose measured a* and b* both lie within `limit` of zero.
ResultCode extractNeutralPatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 MeasurementSet* neutralSet, float limit);

// Primaries in the order R, O, Y, G, C, B, M (seven of them) or R, Y, G, C, B, M.
ResultCode extractPrimaryPatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                                 MeasurementSet* primarySet);

// Gray tone curve through the neutral samples of the device set (level on
// 0..100 against stored L*) and its inverse. `fromEnd` walks the samples from
// the last one and starts the curve at (0, 0). errFile with fewer than two
// gray levels. Both curves are initialised by the caller.
ResultCode grayToneCurve(const MeasurementSet* deviceSet, ToneCurve* curve, ToneCurve* invertedCurve, bool fromEnd);

// Power-law fit L* = a level^p of the gray points, weighted by level^2, as a
// curve and its inverse. errFile without a usable point, warnWhiteSpread when
// the levels do not spread. The points go to "logGray.txt" in the private
// working folder.
ResultCode linReg(const MeasurementSet* deviceSet, ToneCurve* curve, ToneCurve* invertedCurve);

// Maps the measured colours to the white (and black) of the chart as the
// switches of `scanPrefs` select, and stores the white and black used in its
// whiteXYZ and blackXYZ. errCountMismatch, errWrongColorSpace (device space,
// or a white that cannot be divided by), errNoColorimetry or an allocation code.
ResultCode mapWhiteAndBlack(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs);

// Relative mapping to the white patch, with the device RGB scaled so that the
// white reaches `whiteLevels`.
ResultCode mapWhiteRGB(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ScanPrefs* scanPrefs);

// How far the saturation of an RGB colour (0..255) exceeds the set's gamut
// table, on 0..1; -1 when the set has no table.
float gamutExcess(const MeasurementSet* set, const float rgb[3]);
