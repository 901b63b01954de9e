#pragma once
// Spectra of the measurement library: bringing a SpectralData onto a 5 nm grid,
// changing its grid or range, and weighting it by an illuminant and an observer
// into XYZ and L*a*b*.
//
// Grid rule of the weighting functions: a 20 nm spectrum is first brought to
// 10 nm (smoothSpectrum20To10) and a 10 nm spectrum to 5 nm
// (refineSpectrum10To5), on a copy. The tables are then walked together in
// steps of the coarsest step among them, adding a term only at wavelengths that
// lie inside every range and on every table's own wavelength grid. Steps that
// are neither equal nor in the ratio 2:1 give no result.

#include "colour/MeasurementSet.h"
#include "colour/MeasurementTables.h"
#include "colour/ResultCodes.h"

#include <cstdint>

// Number of bands of a spectrum, 0 when its start, end or step make no valid
// grid of at most kSpectralValueCount bands.
int32_t spectralBandCount(const SpectralData& spectrum);

// Only for a 10 nm step: the step becomes 5 nm with the means of neighbours in
// between. False, and the spectrum unchanged, for another step or when the
// result would hold more than kSpectralValueCount values (over 60 bands).
bool refineSpectrum10To5(SpectralData& spectrum);
// The same for 20 nm to 10 nm.
bool refineSpectrum20To10(SpectralData& spectrum);

// Only for a 20 nm step: the values in between come from a smooth tone curve
// through the spectrum instead of straight lines. Returns 0 (also when the step
// is not 20 nm and nothing changes) or errUnsupported for more than 60 bands.
ResultCode smoothSpectrum20To10(SpectralData& spectrum);

// Picks the old values at the new wavelengths (no interpolation; a wavelength
// between two old ones takes the lower one); positions outside the old range
// are 0. Nothing happens when newStep / oldStep is not positive, or when the
// new grid is not a valid grid of at most kSpectralValueCount bands.
void regridSpectralData(SpectralData& spectrum, int16_t newStart, int16_t newEnd, int16_t newStep);

// Widens the range to cover newStart..newEnd at the same step (the new ends
// stay on the spectrum's own wavelength grid): the first value continues
// below, the last above. Nothing happens when the result would hold more than
// kSpectralValueCount values.
void extendSpectralRange(SpectralData& spectrum, int32_t newStart, int32_t newEnd);

// Copies a table entry into a SpectralData, widening the values to double.
// False, and the destination unchanged, when the entry has more values than a
// SpectralData holds.
bool copySpectralData(const MeasurementIlluminant& source, SpectralData& destination);

// Reflectance (percent or fraction) weighted by the illuminant entry / 100 and
// the observer, each of X, Y and Z divided by its own observer sum over the
// wavelengths used. Returns false and leaves XYZ untouched when either index
// has no entry; returns false with XYZ 0 when the grids do not fit together.
bool spectrumToXYZ(const SpectralData& spectrum, float XYZ[3], MeasurementIlluminants illuminants,
                   int32_t illuminantIndex, MeasurementObservers observers, int32_t observerIndex);

// White of an illuminant given as a spectrum (values as they are), each of X,
// Y and Z divided by its own observer sum. False and XYZ untouched when the
// grids do not fit together or the observer index has no entry.
bool illuminantWhitePoint(const SpectralData& illuminant, float XYZ[3], MeasurementObservers observers,
                          int32_t observerIndex);

// XYZ under the illuminant normalised to the white's Y, and Lab relative to
// that white scaled to Y = 100. False and both outputs untouched when there is
// no result.
bool spectrumToXYZLab(const SpectralData& spectrum, float XYZ[3], float Lab[3], const SpectralData& illuminant,
                      MeasurementObservers observers, int32_t observerIndex);

// spectrumToXYZLab under the built-in D50 entry and the 2 degree observer.
bool spectrumToXYZLabDefault(const SpectralData& spectrum, float XYZ[3], float Lab[3]);

// Sets every sample's XYZ and Lab from its spectrum under the given
// illuminant, returns the illuminant's white scaled to Y = 100, and marks XYZ
// as the set's measured colour ('XYZ ' in measurementSpace when it is set,
// else in deviceSpace). errEmptySet for an empty set or one without spectra;
// errWrongColorSpace when the illuminant or a sample gives no result (the
// samples before it are converted).
ResultCode spectraToXYZWithIlluminant(MeasurementSet& set, const SpectralData& illuminant, int32_t observerIndex,
                                      float white[3]);

// The same under D50 and the 2 degree observer; errWrongColorSpace at the
// first sample whose step is neither 10 nor 5 nm (samples before it are
// already converted).
ResultCode spectraToXYZ(MeasurementSet& set);
