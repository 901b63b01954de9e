#include "views/QcPaintPass.h"

#include "charts/Patch.h"

#include <algorithm>
#include <cmath>

QcPaintSeeds qcPaintSeeds(const DeltaEHistogram& before)
{
    return {histogramQuantile(before, 1), histogramQuantile(before, 0)};
}

QcPaintPass::QcPaintPass(QcPatchEvaluator& evaluator, const TargetIF& target, const QcThresholds& limits,
                         int32_t qcMethod, const QcPaintSeeds& seeds)
    : evaluator_(evaluator), limits_(limits), method_(qcMethod), pairs_(evaluator.gainModPairs(target)),
      maximum_(seeds.maximum), minimum_(seeds.minimum)
{
}

QcPaintPatch qcJudgedPatch(const QcPatchEvaluation& paintEvaluation)
{
    QcPaintPatch p;
    p.evaluation = paintEvaluation;
    if (!paintEvaluation.converted)
        return p;
    p.deltaE = roundToTenth(paintEvaluation.deltaE);
    p.deltaL = roundToTenth(paintEvaluation.deltaL);
    p.chroma1 = roundToTenth(paintEvaluation.deltaC);
    p.chroma2 = paintEvaluation.deltaAB;
    return p;
}

bool qcPatchPasses(const QcThresholds& limits, int32_t method, bool isNeutral, const QcPaintPatch& patch)
{
    return isPatchWithinTolerance(limits, method, isNeutral, patch.deltaE, patch.deltaL, patch.chroma1, patch.chroma2);
}

QcPaintPatch QcPaintPass::evaluateFilled(PatchIF& patch)
{
    const QcPaintPatch p = qcJudgedPatch(evaluator_.evaluateFilled(patch, QcPassKind::Paint));
    if (!p.evaluation.converted)
        return p;
    const QcPatchEvaluation& e = p.evaluation;
    sum_ += e.deltaE;
    maximum_ = std::max(maximum_, e.deltaE);
    if (e.deltaE < minimum_ || count_ == 0)
        minimum_ = e.deltaE;
    ++count_;
    recordGainModMeasurement(pairs_, patch.name(), e.measuredLab[0], limits_);
    return p;
}

bool QcPaintPass::testPatch(const QcPaintPatch& patch, bool isNeutral)
{
    const bool ok = qcPatchPasses(limits_, method_, isNeutral, patch);
    if (!ok)
        patchFailed_ = true;
    return ok;
}

bool QcPaintPass::isWorstPatch(const QcPaintPatch& patch) const
{
    return std::fabs(maximum_ - patch.deltaE) <= 0.1;
}

bool qcChartVerdict(bool anyPatchFailed, int32_t method, const QVector<GainModPair>& pairs, int convertedCount,
                    double meanDeltaE, const QcThresholds& limits)
{
    if (anyPatchFailed)
        return false;
    if (method != qcCustom && !allGainModPairsPassed(pairs))
        return false;
    return convertedCount == 0 || isMeanWithinOverallLimit(limits, meanDeltaE);
}

bool QcPaintPass::verdict() const
{
    return qcChartVerdict(patchFailed_, method_, pairs_, count_, mean(), limits_);
}
