#include "jobs/ReferenceFit.h"

#include "charts/Patch.h"
#include "charts/Target.h"
#include "jobs/CgatsTexts.h"
#include "jobs/TargetDescription.h"

#include <QCoreApplication>

namespace {

// Why a file could not be read, in the user's words.
QString unopenedReason(const ReferenceProblem& problem)
{
    switch (problem.reason) {
    case ReferenceProblem::noSuchFile:
        return QCoreApplication::translate("ReferenceCheck", "it does not exist");
    case ReferenceProblem::isFolder:
        return QCoreApplication::translate("ReferenceCheck", "it is a folder");
    case ReferenceProblem::isFifo:
        return QCoreApplication::translate("ReferenceCheck", "it is a pipe (FIFO), not a file");
    case ReferenceProblem::isSocket:
        return QCoreApplication::translate("ReferenceCheck", "it is a socket, not a file");
    case ReferenceProblem::isDevice:
        return QCoreApplication::translate("ReferenceCheck", "it is a device, not a file");
    case ReferenceProblem::notRegular:
        return QCoreApplication::translate("ReferenceCheck", "it is no regular file");
    case ReferenceProblem::noPermission:
        return QCoreApplication::translate("ReferenceCheck", "you have no permission to read it");
    case ReferenceProblem::tooLarge:
        return QCoreApplication::translate("ReferenceCheck", "it is larger than %1 MB").arg(kMaxReferenceBytes >> 20);
    case ReferenceProblem::readFailed:
        break;
    }
    return problem.detail;
}

// "for the 24 patches of the chart "ColorChecker 24"", and which patch has
// no sample where the samples are paired by name.
QString countText(const ReferenceProblem& problem, const QString& shownName, const QString& chartName)
{
    const QString chart = chartName.isEmpty() ? QStringLiteral("?") : chartName;
    if (problem.patchesWithout == 1)
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" holds %2 samples for the %3 "
                                                             "patches of the chart \"%4\": patch \"%5\" has none.")
            .arg(shownName)
            .arg(problem.samples)
            .arg(problem.chartPatches)
            .arg(chart, problem.patch);
    if (problem.patchesWithout > 1)
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" holds %2 samples for the %3 "
                                                             "patches of the chart \"%4\": %5 patches have none, "
                                                             "the first \"%6\".")
            .arg(shownName)
            .arg(problem.samples)
            .arg(problem.chartPatches)
            .arg(chart)
            .arg(problem.patchesWithout)
            .arg(problem.patch);
    if (problem.chartIgnored > 0)
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" holds %2 samples for the %3 "
                                                             "patches of the chart \"%4\", %5 of which it ignores.")
            .arg(shownName)
            .arg(problem.samples)
            .arg(problem.chartPatches)
            .arg(chart)
            .arg(problem.chartIgnored);
    return QCoreApplication::translate("ReferenceCheck",
                                       "The reference \"%1\" holds %2 samples for the %3 patches of the chart \"%4\".")
        .arg(shownName)
        .arg(problem.samples)
        .arg(problem.chartPatches)
        .arg(chart);
}

} // namespace

QString chartDefinitionText(const TargetDescription& chart)
{
    const long long cells = (long long)chart.rows * chart.columns;
    if (chart.patches != cells)
        return defaultTargetDefinition(chart.rows, chart.columns);
    return chart.targetdefinition;
}

bool loadChartModel(const TargetDescription& chart, Target& model)
{
    model.setRows(chart.rows);
    model.setColumns(chart.columns);
    QString definition = chartDefinitionText(chart);
    if (chart.field_order == QLatin1String("TLR") || chart.field_order == QLatin1String("TRR")) {
        const long long cells = (long long)chart.rows * chart.columns;
        const int patches = chart.patches == cells ? chart.patches : cells == int32_t(cells) ? int(cells) : 0;
        reorderByFieldOrder(chart.field_order, definition, chart.rows, chart.columns, patches);
    }
    return model.loadDefFromISO12642(definition) == Target::loadOk;
}

QString referenceTextFor(const TargetDescription& chart, const Target& model, const QString& referenceText,
                         bool reordered)
{
    QString text = unquoteCgatsLines(referenceText);
    if (reordered)
        reorderReferenceData(chart.field_order, text, chart.rows, chart.columns, [&model](int column, int row) {
            const Patch* patch = model.patchAt(column, row);
            return patch && patch->type() != patchIgnored;
        });
    return text;
}

int checkReference(const QString& referenceText, const TargetDescription* chart, bool reordered,
                   ReferenceProblem& problem)
{
    problem = ReferenceProblem();
    Target model;
    const bool withChart = chart && loadChartModel(*chart, model) && model.patchCount() > 0;
    // A chart whose definition does not load is refused where it is loaded;
    // the reference is then checked on its own.
    if (!withChart)
        model = Target();
    const QString text = withChart ? referenceTextFor(*chart, model, referenceText, reordered)
                                   : unquoteCgatsLines(referenceText);
    if (text.trimmed().isEmpty()) {
        problem.kind = ReferenceProblem::noSamples;
        return Target::loadRefused;
    }
    if (!model.isCgatsText(text)) {
        problem.kind = ReferenceProblem::unreadable;
        problem.detail = QStringLiteral("BEGIN_DATA is missing");
        return Target::loadParseError;
    }
    const int result = model.loadReferenceFromISO12642(text, Target::referenceCheck);
    problem = model.referenceProblem();
    return result;
}

ReferenceProblem checkReferenceText(const QString& referenceText, const TargetDescription* chart)
{
    ReferenceProblem problem;
    checkReference(referenceText, chart, false, problem);
    return problem;
}

QString referenceProblemText(const ReferenceProblem& problem, const QString& shownName, const QString& chartName)
{
    const QString sample = problem.sample.isEmpty() ? QString::number(problem.row) : problem.sample;
    const auto atSample = [&](const QString& text) {
        return text.arg(shownName, sample, problem.field, problem.value);
    };
    switch (problem.kind) {
    case ReferenceProblem::none:
        break;
    case ReferenceProblem::unreadable:
        if (problem.detail.isEmpty())
            return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" cannot be read as CGATS text.")
                .arg(shownName);
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" cannot be read as CGATS text: %2.")
            .arg(shownName, problem.detail);
    case ReferenceProblem::unopened:
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" could not be opened: %2.")
            .arg(shownName, unopenedReason(problem));
    case ReferenceProblem::noSamples:
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" holds no samples.").arg(shownName);
    case ReferenceProblem::noColourFields:
        return QCoreApplication::translate("ReferenceCheck",
                                           "The reference \"%1\" holds no colours: it needs the fields LAB_L, LAB_A "
                                           "and LAB_B, XYZ_X, XYZ_Y and XYZ_Z, or spectra.")
            .arg(shownName);
    case ReferenceProblem::missingFields:
        return QCoreApplication::translate("ReferenceCheck", "The reference \"%1\" lacks %2, which its colours need.")
            .arg(shownName, problem.field);
    case ReferenceProblem::spectraOffGrid:
        return QCoreApplication::translate("ReferenceCheck",
                                           "The spectra of the reference \"%1\" lie on no regular grid of "
                                           "wavelengths, and it holds no full XYZ or L*a*b* values.")
            .arg(shownName);
    case ReferenceProblem::misfitRow:
        return QCoreApplication::translate("ReferenceCheck",
                                           "Sample \"%2\" of the reference \"%1\" holds %3 values on its line where "
                                           "the format names %4 fields.")
            .arg(shownName, sample, QString::number(problem.values), QString::number(problem.fields));
    case ReferenceProblem::notANumber:
        return atSample(QCoreApplication::translate(
            "ReferenceCheck", "Sample \"%2\" of the reference \"%1\" holds \"%4\" in %3, which is not a number."));
    case ReferenceProblem::impossibleLightness:
        return atSample(QCoreApplication::translate("ReferenceCheck",
                                                    "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no "
                                                    "colour can have: L* lies between 0 and 100."));
    case ReferenceProblem::impossibleChroma:
        return atSample(QCoreApplication::translate("ReferenceCheck",
                                                    "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no "
                                                    "colour can have: a* and b* lie between -200 and 200."));
    case ReferenceProblem::negativeValue:
        return atSample(QCoreApplication::translate("ReferenceCheck",
                                                    "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no "
                                                    "colour can have: X, Y and Z are never negative."));
    case ReferenceProblem::impossibleXyz:
        return atSample(QCoreApplication::translate("ReferenceCheck",
                                                    "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no "
                                                    "colour can have: X, Y and Z lie below 1000 on any scale."));
    case ReferenceProblem::duplicateSample:
        return QCoreApplication::translate("ReferenceCheck",
                                           "The reference \"%1\" names the patch \"%2\" twice, in its samples %3 "
                                           "and %4; a patch takes its colour from one sample.")
            .arg(shownName, problem.patch)
            .arg(problem.otherRow)
            .arg(problem.row);
    case ReferenceProblem::foreignSample:
        // A reference of another size is likely another chart's.
        if (problem.samples != problem.chartPatches)
            return QCoreApplication::translate("ReferenceCheck",
                                               "Sample \"%2\" of the reference \"%1\" names no patch of the chart "
                                               "\"%3\": the reference holds %4 samples, the chart has %5 patches.")
                .arg(shownName, sample, chartName.isEmpty() ? QStringLiteral("?") : chartName)
                .arg(problem.samples)
                .arg(problem.chartPatches);
        return QCoreApplication::translate("ReferenceCheck",
                                           "Sample \"%2\" of the reference \"%1\" names no patch of the chart "
                                           "\"%3\".")
            .arg(shownName, sample, chartName.isEmpty() ? QStringLiteral("?") : chartName);
    case ReferenceProblem::sampleCountMismatch:
        return countText(problem, shownName, chartName);
    case ReferenceProblem::impossibleReflectance:
        return atSample(QCoreApplication::translate(
            "ReferenceCheck", "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no colour can have: a "
                              "reflectance lies between 0 and 2 (0 and 200 in percent), on the scale of the file's "
                              "other samples."));
    }
    return QString();
}
