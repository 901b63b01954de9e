#pragma once
// The shaping curves of the camera model, shared by its evaluation, its tone
// curve and its grids. Internal to the engine.

#include <cstdint>

struct CameraOptimizer;

// Bias B(x, a) = min(1, x / ((1/a - 2)(1 - x) + 1)); a outside (0, 1) is
// taken at the nearest usable value and a zero denominator gives 1 (x > 0) or 0.
double CameraBias(double x, double a);
// Gain G(x, a) = min(1, (t - x) / (t - 1)), t = (1/a - 2)(1 - 2x); 0 at x = 0;
// x itself where t - 1 vanishes.
double CameraGain(double x, double a);
// clamp(x, 0, 1)^e; 0 for x = 0 whatever e, never inf or NaN.
double CameraPower(double x, double e);
// The output stage of one row: y = clamp(acc, 0, 1), then bias and gain with
// element 0 when 0x800 or 0x2000 is set, else with the row's elements, then
// the exponent (0x8000 element 0, else 0x10000 the row's).
double CameraOutputShape(double acc, uint32_t flags, double biasOne, double gainOne, double exponentOne,
                         double biasRow, double gainRow, double exponentRow);
// Lab of XYZ (0..100) as the optimiser compares it: against its white when
// that white's X is above 0, else D50 without clamping.
void cameraModelLab(const CameraOptimizer* optimizer, const float xyz[3], float lab[3]);
