#pragma once
// The figures a run reports, measured on the profile it wrote, as a user of
// the file sees them: the profile opened through the framework (the ICC
// library), every patch's device values converted with the absolute
// colorimetric intent, one exposure factor for all patches (the least-squares
// scale of Y onto the references), and the colour difference by the formula
// against the reference colours the run was given. A model's own figures can
// hide what its lookup grid, curves and encodings lose; these cannot.

#include "colour/MeasurementSet.h"
#include "engine/EngineResultCodes.h"
#include "engine/ProfileRequest.h"

#include <cstddef>
#include <cstdint>

// deviceSet: the device values (0..255) the profile takes; referenceSet: the
// same patches' reference colours (XYZ or Lab), before any white mapping.
// white: the white of the Lab the profile was fitted in (XYZ 0..100), null
// for D50.
// Fills mean and maximum, the mean over the "LC" and over the "BK" patches
// (-1 without any); the other fields are left alone. With `neutralTint`, how
// far the neutral patches (a reference chroma of 4 at most) read off their
// references in a* and b* on average, each taken from the lightest
// neutral's (the white a reader maps to white; -1 with fewer than two): a
// tint of the gray scale that gray corrections, which fade out with chroma,
// may not take back. kEngineFailed when the
// profile does not open or convert, errCountMismatch / errEmptySet for sets
// that do not pair.
EngineCode MeasureWrittenProfile(const uint8_t* profile, size_t size, const MeasurementSet* deviceSet,
                                 const MeasurementSet* referenceSet, int formula, const float* white,
                                 FitStatistics* statistics, float* neutralTint = nullptr);
