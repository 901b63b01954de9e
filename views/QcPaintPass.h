#pragma once
// The judging half of the chart view's paint pass: running figures seeded
// from the statistics as they stood, the per-patch tolerance test on values
// rounded to one decimal, gain-modulation pairs, and the verdict. The view
// samples, draws and emits; for each patch it asks this pass what to judge.
//
// Order in the view: seeds from the histogram, then the method is applied
// and the statistics rebuilt, then a QcPaintPass with the limits in force.

#include "views/DeltaEHistogram.h"
#include "views/GainModulation.h"
#include "views/QcPatchEvaluator.h"
#include "views/QualityControl.h"

class PatchIF;
class TargetIF;

struct QcPaintSeeds {
    double maximum = 0; // largest delta-E of the statistics before the pass
    double minimum = 0; // smallest, replaced by the first evaluated patch
};

QcPaintSeeds qcPaintSeeds(const DeltaEHistogram& before);

// The verdict of one chart, as the window's square shows it and a report's
// statistics record it: no tested patch failed; unless the method is custom,
// no gain-modulation pair failed; with converted patches, their mean delta-E
// within the overall limit.
bool qcChartVerdict(bool anyPatchFailed, int32_t method, const QVector<GainModPair>& pairs, int convertedCount,
                    double meanDeltaE, const QcThresholds& limits);

struct QcPaintPatch {
    QcPatchEvaluation evaluation;
    // Judged values: delta-E, delta-L and chroma rounded to one decimal, the
    // unrounded dAB; -1 for all four without a successful conversion.
    double deltaE = -1;
    double deltaL = -1;
    double chroma1 = -1;
    double chroma2 = -1;
};

// A patch as quality control judges it, from its differences as the paint
// pass takes them (QcPassKind::Paint). The window's patch colours, its
// verdict and the report's rows all judge these values.
QcPaintPatch qcJudgedPatch(const QcPatchEvaluation& paintEvaluation);
// The tolerance test of one patch on its judged values (true: within tolerance).
bool qcPatchPasses(const QcThresholds& limits, int32_t method, bool isNeutral, const QcPaintPatch& patch);

class QcPaintPass {
public:
    // Builds the gain-modulation pairs of the target when a to-Lab conversion exists.
    QcPaintPass(QcPatchEvaluator& evaluator, const TargetIF& target, const QcThresholds& limits, int32_t qcMethod,
                const QcPaintSeeds& seeds);

    // A patch whose samples are all 0: nothing is converted, the placeholders are judged.
    QcPaintPatch unsampledPatch() const { return QcPaintPatch(); }
    // Reference, conversion and differences of a patch whose device image the
    // view has filled (QcPatchEvaluator::fillDeviceImage); updates the running
    // figures and the pairs.
    QcPaintPatch evaluateFilled(PatchIF& patch);

    // The tolerance test of a drawn patch; a failure fails the verdict.
    bool testPatch(const QcPaintPatch& patch, bool isNeutral);
    // The worst patch so far: its rounded delta-E within 0.1 of the running maximum.
    bool isWorstPatch(const QcPaintPatch& patch) const;

    bool hasLabConversion() const { return evaluator_.hasLabConversion(); }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // Mean delta-E of the converted patches; 0 when none was converted.
    double mean() const { return count_ > 0 ? sum_ / count_ : 0; }
    int count() const { return count_; }
    const QVector<GainModPair>& gainModPairs() const { return pairs_; }

    bool verdict() const;

private:
    QcPatchEvaluator& evaluator_;
    QcThresholds limits_;
    int32_t method_;
    QVector<GainModPair> pairs_;
    double maximum_;
    double minimum_;
    double sum_ = 0;
    int count_ = 0;
    bool patchFailed_ = false;
};
