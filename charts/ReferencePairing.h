#pragma once
// Which data row of a reference gives its colour to which patch of a chart.
// Every reader of references pairs by this one rule: the chart model's load
// and its check, so the check judges exactly the rows the load reads.
//
// A reference whose sample names are the chart's patch names (A1 and A01
// alike) is paired by name, in whatever order it lists them: instruments
// that read a chart strip by strip write its rows column by column. A name
// given twice, or a name of no patch, is refused. A reference that names its
// samples otherwise (numbers, words) is paired by position, as it always was:
// with a row for every patch, row k goes to patch k; with another count,
// the rows not marked "I" go in turn to the patches the chart does not
// ignore. A row marked "I" gives no colour; where it can be told whose row it
// is (by its name, or with a row for every patch), that patch is ignored.

#include "charts/ReferenceCheck.h"

#include <QString>

#include <vector>

class TessaroFile_Parser;

// A patch as the pairing sees it.
struct PairingPatch {
    QString name;
    bool ignored = false; // the chart definition ignores it ("I")
};

struct ReferencePairing {
    bool byName = false;
    // Per patch: the row that gives its colour, -1 for none.
    std::vector<int> rowOfPatch;
    // Per patch: a row marked "I" stands for it; the patch is then ignored.
    std::vector<bool> ignoredByRow;
    // The rows whose colours are read, ascending.
    std::vector<int> pairedRows;
    // Per row, paired by name: the patch its name names; empty by position.
    std::vector<int> patchOfRow;
    // Why the reference serves this chart with no colour at all.
    ReferenceProblem problem;
};

// The key two names of one patch share: a location (one or two letters and a
// number) upper-cased and without leading zeros, any other name as it is.
// Empty for an empty name and for a plain number, which counts samples and
// names no patch.
QString patchNameKey(const QString& name);

// Pairs the rows of a parsed reference with the patches of a chart. Without
// patches (a reference checked before any chart is known) every row not
// marked "I" counts as paired.
ReferencePairing pairReferenceRows(const TessaroFile_Parser& parser, const std::vector<PairingPatch>& patches);

// The rows of a reference text in the chart's order, when its rows pair with
// the patches by name: the row for the first patch first. Empty when the
// text pairs by position (its order is the chart's already), does not parse
// or does not pair.
std::vector<int> referenceRowsInChartOrder(const QString& text, const std::vector<PairingPatch>& patches);

// Per patch, the row of a reference text that names it (-1 for a patch no
// row names), when the text pairs by name; empty when it pairs by position,
// does not parse or does not pair.
std::vector<int> referenceRowNamingEachPatch(const QString& text, const std::vector<PairingPatch>& patches);
