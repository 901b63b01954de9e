#pragma once
// The statistics build of a shot: every patch of the target that is not
// excluded is sampled, converted and compared, and becomes a row, a summary
// value and a histogram entry; the mean of the histogram against the overall
// limit can clear the verdict. The chart view resets its statistics, fills
// the shot's texts and hands the rest to runQcStatisticsPass.

#include "views/DeltaEHistogram.h"
#include "views/QcPatchEvaluator.h"
#include "views/QcStatistics.h"
#include "views/QualityControl.h"

#include <functional>

class TargetIF;
class tSRO_ColorMatchIF;

// Samples the patch at (column, row) into the target's patch with the given
// fraction of the cell: the chart view maps its grid onto the shot and the
// white frame. Tests set the patch's samples directly.
using QcPatchSampler = std::function<void(int32_t column, int32_t row, double fraction)>;

// The sampling fraction of the statistics build.
constexpr double kQcStatisticsFraction = 0.4;

// The patch at (column, row) as quality control reads it: sampled over the
// statistics fraction of its cell (when `sample` is given), converted
// through the view's profile and compared with its reference. Whatever shows
// a patch's profiled colour beside quality control (the popup, the
// correction panels) reads it here, so the figures cannot part. Not converted
// when the patch holds no samples or there is no conversion.
QcPatchEvaluation qcReadPatch(QcPatchEvaluator& evaluator, PatchIF& patch, int32_t column, int32_t row,
                              const QcPatchSampler& sample);

struct QcStatisticsPassInputs {
    QcThresholds limits = kQcThresholdsAtStart;
    int32_t qcMethod = qcCustom;
    // While the view shows its lightness control, white and black patches
    // are not judged (they show the control's colours).
    bool lightnessControlVisible = false;
    // Generic Lab to the view's default RGB (relative); null: the RGB fields stay 0.
    tSRO_ColorMatchIF* labToDefaultRgb = nullptr;
};

// Walks the target row by row and appends the rows, summaries and histogram
// entries (the caller has reset `statistics` and emptied `histogram`). A row
// passes as its patch does in the view (the same test on the same rounded
// values) and as its gain-modulation pair does, so a report's rows show what
// the window shows. Then finishes the summaries and sets the verdict fields
// of `statistics`: the chart's verdict by the rule the window's square
// follows (qcChartVerdict) over this chart's rows, pairs and mean alone, so
// the verdict of whatever chart the view painted before never enters it.
void runQcStatisticsPass(QcPatchEvaluator& evaluator, const TargetIF& target, const QcPatchSampler& sample,
                         const QcStatisticsPassInputs& inputs, QcStatistics& statistics, DeltaEHistogram& histogram);
