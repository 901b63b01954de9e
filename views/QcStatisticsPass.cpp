#include "views/QcStatisticsPass.h"

#include "views/GainModulation.h"
#include "views/QcPaintPass.h"
#include "views/QcPaintRules.h"
#include "views/QcPatchEvaluator.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"
#include "framework/tSRO_ColorMatchIF.h"

namespace {

LabTriple toRgb(tSRO_ColorMatchIF* labToRgb, const LabTriple& lab)
{
    LabTriple rgb{};
    if (labToRgb && !labToRgb->labToRGB(lab.data(), rgb.data(), 1))
        rgb = {};
    return rgb;
}

QcPatchRow makeRow(const PatchIF& patch, const QcPatchEvaluation& e, int32_t index, tSRO_ColorMatchIF* labToRgb)
{
    QcPatchRow row;
    row.index = index;
    row.name = patch.name();
    const bool oneChannel = patch.channelCount() == 1;
    for (uint32_t ch = 0; ch < 3; ++ch)
        row.deviceValues[ch] = patch.chartValue(oneChannel ? 0 : ch) / 65535;
    row.measuredLab = e.measuredLab;
    row.referenceLab = e.referenceLab;
    row.measuredRgb = toRgb(labToRgb, e.measuredLab);
    row.referenceRgb = toRgb(labToRgb, e.referenceLab);
    row.deltaE = e.deltaE;
    row.deltaL = e.deltaL;
    row.deltaA = e.deltaA;
    row.deltaB = e.deltaB;
    row.deltaC = e.deltaC;
    row.deltaH = e.deltaH;
    row.deltaAB = e.deltaAB;
    row.isNeutral = patch.type() == patchGrayStep;
    return row;
}

} // namespace

QcPatchEvaluation qcReadPatch(QcPatchEvaluator& evaluator, PatchIF& patch, int32_t column, int32_t row,
                              const QcPatchSampler& sample)
{
    if (sample)
        sample(column, row, kQcStatisticsFraction);
    if (!isPatchSampled(patch) || !evaluator.hasLabConversion())
        return {};
    return evaluator.evaluate(patch, QcPassKind::Statistics);
}

void runQcStatisticsPass(QcPatchEvaluator& evaluator, const TargetIF& target, const QcPatchSampler& sample,
                         const QcStatisticsPassInputs& inputs, QcStatistics& statistics, DeltaEHistogram& histogram)
{
    QVector<GainModPair> pairs = evaluator.gainModPairs(target);
    int32_t index = 0;
    bool anyRowFailed = false;
    for (int32_t r = 0; r < target.rows(); ++r) {
        for (int32_t c = 0; c < target.columns(); ++c) {
            PatchIF* patch = target.patchAt(c, r);
            if (!patch || patch->type() == patchIgnored)
                continue;
            const QcPatchEvaluation e = qcReadPatch(evaluator, *patch, c, r, sample);
            if (!e.converted)
                continue;

            QcPatchRow row = makeRow(*patch, e, ++index, inputs.labToDefaultRgb);
            // Judged as the view judges the patch: its differences taken as
            // the paint pass takes them, rounded as it rounds them.
            bool passed = true;
            if (qcIsToleranceTested(patch->type(), inputs.lightnessControlVisible, false)) {
                const QcPatchEvaluation painted = qcDifferences(e.measuredLab, e.referenceLab, evaluator.deltaEType(),
                                                                evaluator.context().grayProfile, QcPassKind::Paint);
                passed = qcPatchPasses(inputs.limits, inputs.qcMethod, row.isNeutral, qcJudgedPatch(painted));
            }
            if (row.isNeutral && inputs.qcMethod != qcCustom) {
                if (const GainModPair* pair =
                        recordGainModMeasurement(pairs, row.name, e.measuredLab[0], inputs.limits)) {
                    passed = passed && pair->passed;
                    row.gainMod = pair->gain;
                    row.gainModPartner = row.name == pair->name1 ? pair->name2 : pair->name1;
                    row.hasGainMod = true;
                }
            }
            row.passed = passed;
            anyRowFailed = anyRowFailed || !passed;
            row.toleranceColor = passed ? qcPassColor() : qcFailColor();
            statistics.patches.append(row);

            statistics.allSummary.accumulate(e.deltaE);
            if (patch->type() == patchBlack)
                statistics.reflectionSummary.accumulate(e.deltaE);
            else if (patch->type() == patchWhite)
                statistics.uniformitySummary.accumulate(e.deltaE);
            histogramAdd(histogram, e.deltaE, 1);
        }
    }
    statistics.finishSummaries();
    statistics.qcPassed = qcChartVerdict(anyRowFailed, inputs.qcMethod, pairs, statistics.allSummary.count,
                                         statistics.allSummary.mean, inputs.limits);
    statistics.qcShown = true;
    statistics.qcMethod = inputs.qcMethod;
}
