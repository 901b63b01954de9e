#pragma once
// What the live quick profile of a chart is built from: the automatic gray
// balance, exposure and white level that prepare the sampled patches, the
// patch arrays the profile engine takes, and the film curve drawn from a
// Capture One TIFF's gray patches. Pure functions over the chart model; the
// chart view applies their results to the target and to itself.

#include "views/QcEvaluationContext.h"

#include "framework/tSRO_ColorCurve.h"

#include <cstdint>
#include <vector>

class TargetIF;

// The factor the gray balance gives all three channels once it finds gray patches.
constexpr double kGrayBalanceFactor = 0.9842069123369191;

// The brightest white-frame value: per channel 0..2 the largest white value
// / 257 (positive values only) over the patches not excluded; the level is
// the largest of the three, the channel the first that holds it (0 when all are 0).
struct WhiteLevel {
    double level = 0;
    int channel = 0;
};
WhiteLevel findWhiteLevel(const TargetIF& target);

// Which patches the gray balance looks at: the gray-balance patches
// (primary 17), else the uniformity patches of reference L* 60 or more, else
// every neutral patch.
enum class GrayBalanceSelection { GrayBalancePatches, BrightUniformity, AllNeutral };
GrayBalanceSelection grayBalanceSelection(const TargetIF& target);

// True when the selected patches give a usable balance: at least one patch,
// and the sums of their shaded channel means and the brightest patch's three
// values all positive.
bool grayBalanceFound(const TargetIF& target, const QcEvaluationContext& context);

// The brightest value the exposure is judged by (0..255): per channel 0..2
// the largest shaded mean / 257 over the patches not excluded, times the
// channel factor, kept in 0..255 and put through the film curve; the largest
// of the three.
double exposureWhite(const TargetIF& target, const QcEvaluationContext& context);

// The engine's patch arrays, one entry per cell, columns outer and rows inner.
struct QuickProfileArrays {
    int32_t count = 0;
    std::vector<uint8_t> excluded; // 1 for an empty cell or an excluded patch
    std::vector<char> names;       // three characters a cell, blank-padded, not terminated
    std::vector<double> rgb;       // device values 0..255
    std::vector<double> xyz;       // reference XYZ
    // With a Capture One TIFF: its sampled values and the chart's own (0..255, no curve).
    bool hasCaptureOne = false;
    std::vector<double> captureOneRgb;
    std::vector<double> chartRgb;
};

// Device values: mean / 65535, times the channel factor when it is not 1 and
// then at most 1, through the film curve, times J when it is not 1 and then
// at most 1, times 255. The Capture One values come from the patches' second
// samples.
QuickProfileArrays buildQuickProfileArrays(const TargetIF& target, const QcEvaluationContext& context,
                                           bool withCaptureOne);

// The film curve of the Capture One TIFF: a one-channel curve ("n") through
// (0, 0), one point per gray-balance cell (name beginning "GB") at
// (TIFF sum / 765, chart sum / 765), and (1, 1).
tSRO_ColorCurve filmCurveFromGrayPatches(const QuickProfileArrays& arrays);
