#pragma once
// Small rules of the chart finder, exposed for tests only.

namespace chartfinder {

// Patches a step of spacing d stands for along a chain of reference spacing s:
// 0 when the step is too long and cuts the chain, else 1, 2 or 3 (gaps count
// the patches missing in them).
int chainStepCount(double d, double s);

// Whether a stack of runs has the shape of a patch: S is the sum of the run
// widths, W and H its bounding box.
bool patchShapeValid(long long S, int W, int H, float shapeTolerance);

// Whether two candidate areas are close enough to share a cluster.
bool areasCluster(int founderArea, int area);

} // namespace chartfinder
