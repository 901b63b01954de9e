#pragma once
// Whether a reference file can serve a chart: it reads, its rows pair with
// the chart's patches (by name where its sample names are the patch names,
// else by position), and every row paired holds colour values it can have.
// The chart model's own check decides it, on a model of the chart loaded as
// the job loads it, so what is chosen here is what a run reads.

#include "charts/ReferenceCheck.h"

#include <QString>

class Target;
class TargetDescription;

// The definition a chart's model is loaded from: its own, or the default
// layout of its rows and columns when its patch count does not fit them.
QString chartDefinitionText(const TargetDescription& chart);

// The chart's model as the job loads it, without reference: its layout and
// its definition in row order (a definition given column by column put in
// order by the chart's field order). False when the definition does not load.
bool loadChartModel(const TargetDescription& chart, Target& model);

// The reference text as the chart's model reads it: CGATS lines in quotes
// taken out of them and, when `reordered`, data rows given column by column
// put in row order by the chart's field order.
QString referenceTextFor(const TargetDescription& chart, const Target& model, const QString& referenceText,
                         bool reordered);

// The chart model's reference check of a reference text as a job holds it,
// against the chart when one is given (and its definition loads), else on
// its own. Returns the check's result (a Target load result) and sets
// `problem`. An empty text holds no samples; a text without a data block
// cannot be read.
int checkReference(const QString& referenceText, const TargetDescription* chart, bool reordered,
                   ReferenceProblem& problem);
ReferenceProblem checkReferenceText(const QString& referenceText, const TargetDescription* chart = nullptr);

// What the user is told of a refused reference: the file (`shownName`), the
// sample and the field, and what is wrong; `chartName` for the faults that
// concern the chart.
QString referenceProblemText(const ReferenceProblem& problem, const QString& shownName,
                             const QString& chartName = QString());
