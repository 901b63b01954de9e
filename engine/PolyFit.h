#pragma once
// Least-squares fits of polynomial models from two aligned measurement sets
// (device values and measured colours of the same patches in the same order)
// through the normal equations and the pseudo-inverse.

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/PolyModel.h"
#include "engine/ProfileRequest.h"

// Colour-difference formulas of the fits: 0 dE76, 1 dE94, 2 dE2000,
// 3 dE2000 without lightness weighting; any other value counts as 2.
float ColourDifferenceByFormula(const float labA[3], const float labB[3], int formula);

// Fits X, Y, Z (measured XYZ / 100) from the device values (0..255, / 255)
// after the model's gamma step with `gammas`, which the model keeps. Fills
// the first two fields of `statistics` (mean and maximum colour difference of
// the fitted against the measured Lab). Codes: kEngineNoConvergence,
// kEngineOutOfMemory, errCountMismatch for sets of different sizes,
// errEmptySet for empty ones, errUnsupported for 32768 patches or more, and
// the codes of the set's colour accessors unchanged.
EngineCode FitPolyModel(PolyModel* model, const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                        const float gammas[3], FitStatistics* statistics, int formula);

// Fits the measured spectra band by band (power gammas always). A model of T
// terms fits the first min(bands, T) bands; the statistics integrate the
// fitted spectra (further bands 0) under D50. errUnsupported when the
// measured set has no spectra or no usable band range, errWrongColorSpace
// when its bands cannot be integrated.
EngineCode FitSpectralPolyModel(PolyModel* model, const MeasurementSet* deviceSet,
                                const MeasurementSet* measuredSet, const float gammas[3],
                                FitStatistics* statistics, int formula);
