#pragma once
// The viewing illuminant of a run travels in a SpectralData block of at most
// kSpectralValueCount values: a longer spectrum keeps every k-th sample,
// k = 5, 10, 20, 40, ..., the smallest that leaves no more than that many.

#include <cstdint>

#include "colour/MeasurementSet.h"

// `count` samples from startNm by stepNm into `out`; a count of 0 gives the
// empty block (start 0).
void subsampleIlluminantSpectrum(const float* samples, uint32_t count, int32_t startNm, int32_t stepNm,
                                 SpectralData& out);
