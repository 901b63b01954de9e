#pragma once
// Cubic splines through a few knots.

#include "colour/ResultCodes.h"

#include <utility>
#include <vector>

// Second derivatives of the cubic spline through the n knots (x increasing).
// With `naturalEnds` they are 0 at both ends; without, the end slopes are 0.
// errOutOfMemory when the scratch array cannot be had.
ResultCode splineSecondDerivatives(const float x[], const float y[], int n, bool naturalEnds, float y2[]);

// Spline value at `position`. Two equal bracketing x values cannot be
// interpolated: the message "bad x[] input values, must be distinct!" goes
// to the standard error stream and the value is y at the lower knot.
void splineEvaluate(const float x[], const float y[], const float y2[], int n, float position, float& value);

// Value at `position` of the natural cubic spline through (x, y * yScale).
float rescaleCurveBySpline(std::vector<std::pair<float, float>> points, float yScale, float position);
