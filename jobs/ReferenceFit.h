#pragma once
// Whether a reference file can serve a chart: it reads, every sample holds
// colour values it can have (the chart model's own reference check), it has
// a sample for every patch (or for every patch the chart does not ignore),
// and where both name their samples by location (a letter and a number,
// such as A1 or C12), every sample of the reference is a patch of the chart,
// read in either direction (row letter and column number, or column letter
// and row number).

#include "charts/ReferenceCheck.h"

#include <QString>
#include <QStringList>

class TargetDescription;

// The definition a chart's model is loaded from: its own, or the default
// layout of its rows and columns when its patch count does not fit them.
QString chartDefinitionText(const TargetDescription& chart);

struct ReferenceFit {
    bool fits = true;
    int chartPatches = 0;      // patches of the chart
    int chartIgnored = 0;      // of them ignored
    int referenceSamples = 0;  // samples of the reference
    QStringList foreignNames;  // samples of the reference that name no patch of the chart (the first few)
    ReferenceProblem problem;  // what makes the reference serve no chart at all
};

// The reference's own faults first; a chart definition that does not parse
// fits any reference (it is refused where it is loaded).
ReferenceFit referenceFit(const TargetDescription& chart, const QString& referenceText);

// The chart model's reference check of a reference text as a job holds it
// (CGATS lines in quotes taken out of them). An empty text holds no samples.
ReferenceProblem checkReferenceText(const QString& referenceText);

// What the user is told of a refused reference: the file (`shownName`), the
// sample and the field, and what is wrong.
QString referenceProblemText(const ReferenceProblem& problem, const QString& shownName);
