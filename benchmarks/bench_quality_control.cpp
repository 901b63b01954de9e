// The chart view judges every patch on every repaint: the statistics build
// and the paint pass's verdict of a 140-patch chart should take at most 2 ms
// together. Writing the report of 140 rows should take at most 50 ms.
#include "views/QcPaintPass.h"
#include "views/QcPatchEvaluator.h"
#include "views/QcStatisticsPass.h"
#include "views/k4_Report.h"

#include "charts/Target.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

constexpr int kColumns = 14, kRows = 10;

// A 14 x 10 chart: a gray ramp in the first column, colours elsewhere, and
// every patch sampled as an even spread of device values.
std::unique_ptr<Target> benchmarkChart()
{
    QString text = QStringLiteral("IS12642\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID SAMPLE_LOC CONTROL RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n");
    text += QStringLiteral("NUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(kColumns * kRows);
    for (int i = 0; i < kColumns * kRows; ++i)
        text += QStringLiteral("%1 P%1 %2 10 20 30\n").arg(i + 1).arg(i % kColumns == 0 ? "GB" : "N");
    text += QStringLiteral("END_DATA\n");
    auto target = std::make_unique<Target>();
    if (target->loadDefFromISO12642(text) != Target::loadOk)
        return nullptr;
    target->setColumns(kColumns);
    target->setRows(kRows);
    for (int i = 0; i < kColumns * kRows; ++i) {
        Patch& p = *target->patch(i);
        const double t = double(i) / (kColumns * kRows);
        p.setLabReference(10 + 85 * t, 60 * std::sin(9 * t), 60 * std::cos(7 * t));
        p.setChannelCount(3);
        p.setChartValue(0, 65535 * t);
        p.setChartValue(1, 65535 * (1 - t));
        p.setChartValue(2, 65535 * std::fabs(std::sin(5 * t)) + 1);
    }
    return target;
}

} // namespace

static void BM_StatisticsAndVerdict140(benchmark::State& state)
{
    const std::unique_ptr<tSRO_ColorProfileIF> srgb(tSRO_createSRGBProfile()), lab(tSRO_createGenericLabProfile());
    const std::unique_ptr<tSRO_ColorMatchIF> toLab(
        tSRO_createColorMatch(srgb.get(), lab.get(), tSRO_ColorWorldIF::AbsoluteColorimetric, -2, -2));
    const std::unique_ptr<tSRO_ColorMatchIF> toRgb(
        tSRO_createColorMatch(lab.get(), srgb.get(), tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    const std::unique_ptr<Target> target = benchmarkChart();
    if (!srgb || !lab || !toLab || !toRgb || !target) {
        state.SkipWithError("no profiles or chart");
        return;
    }
    QcViewFacts view;
    view.imageProfile = srgb.get();
    view.toLab = toLab.get();
    QcStatisticsPassInputs inputs;
    inputs.qcMethod = qcMetamorfozeFull;
    inputs.labToDefaultRgb = toRgb.get();
    QcStatistics statistics(2);
    DeltaEHistogram histogram;
    for (auto _ : state) {
        // What one repaint does: seeds, the statistics build, then the paint pass's judging.
        QcPatchEvaluator evaluator(QcJobFacts(), *target, view);
        const QcPaintSeeds seeds = qcPaintSeeds(histogram);
        statistics.reset(2);
        histogram.clear();
        runQcStatisticsPass(evaluator, *target, QcPatchSampler(), inputs, statistics, histogram);
        QcPaintPass pass(evaluator, *target, inputs.limits, inputs.qcMethod, seeds);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                Patch& p = *target->patchAt(c, r);
                evaluator.fillDeviceImage(p);
                pass.testPatch(pass.evaluateFilled(p), p.type() == patchGrayStep);
            }
        const bool verdict = pass.verdict();
        benchmark::DoNotOptimize(verdict);
    }
    if (statistics.patches.size() != kColumns * kRows)
        state.SkipWithError("not every patch was judged");
}
BENCHMARK(BM_StatisticsAndVerdict140)->Unit(benchmark::kMillisecond);

static void BM_WriteReport140(benchmark::State& state)
{
    QcStatistics statistics(2);
    statistics.cameraName = QStringLiteral("Camera");
    statistics.targetFiles = QStringList{QStringLiteral("chart.tif")};
    statistics.exposures = {ExifInfo()};
    for (int i = 0; i < kColumns * kRows; ++i) {
        QcPatchRow row;
        row.index = i + 1;
        row.name = QStringLiteral("P%1").arg(i + 1);
        const double t = double(i) / (kColumns * kRows);
        row.deviceValues = row.measuredRgb = row.referenceRgb = {t, 1 - t, 0.5};
        row.measuredLab = {50 + t, 10 * t, -5 * t};
        row.referenceLab = {50, 10, -5};
        row.deltaE = 3 * t;
        row.passed = i % 7 != 0;
        row.isNeutral = row.hasGainMod = i % kColumns == 0;
        row.gainModPartner = QStringLiteral("P1");
        row.toleranceColor = row.passed ? QColor(0, 240, 0) : QColor(255, 0, 0);
        statistics.patches << row;
        statistics.allSummary.accumulate(row.deltaE);
    }
    statistics.finishSummaries();
    statistics.qcMethod = 8;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        k4_Report report(2);
        report.setStatistics(statistics);
        if (!report.write(path))
            state.SkipWithError("report not written");
    }
}
BENCHMARK(BM_WriteReport140)->Unit(benchmark::kMillisecond);
