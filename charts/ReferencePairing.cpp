#include "charts/ReferencePairing.h"

#include "charts/ParsedCgatsText.h"
#include "charts/TessaroFile_Parser.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

bool isIgnoredRow(const TessaroFile_Parser& parser, int row)
{
    return parser.namedValue(row, QStringLiteral("CONTROL")) == QLatin1String("I");
}

// A location's letters upper-cased and its number without leading zeros;
// false for a name that is no location.
bool locationOf(const QString& name, QString& letters, int& number)
{
    static const QRegularExpression location(QStringLiteral("^([A-Za-z]{1,2})0*(\\d{1,4})$"));
    const QRegularExpressionMatch m = location.match(name.trimmed());
    if (!m.hasMatch())
        return false;
    letters = m.captured(1).toUpper();
    number = m.captured(2).toInt();
    return true;
}

QString locationKey(const QString& letters, int number)
{
    return letters + QLatin1Char(':') + QString::number(number);
}

// A single letter and a number read the other way round: "E1" is the fifth
// column of the first row, or the first column of the fifth row.
bool transposedKey(const QString& name, QString& key)
{
    QString letters;
    int number = 0;
    if (!locationOf(name, letters, number) || letters.size() != 1 || number < 1 || number > 26)
        return false;
    key = locationKey(QString(QChar('A' + number - 1)), letters.at(0).unicode() - 'A' + 1);
    return true;
}

bool isLocation(const QString& name)
{
    QString letters;
    int number = 0;
    return locationOf(name, letters, number);
}

ReferenceProblem problemAtRow(const TessaroFile_Parser& parser, ReferenceProblem::Kind kind, int row)
{
    ReferenceProblem problem;
    problem.kind = kind;
    problem.row = row + 1;
    problem.sample = referenceSampleName(parser, row).trimmed();
    return problem;
}

ReferenceProblem countProblem(const TessaroFile_Parser& parser, const std::vector<PairingPatch>& patches)
{
    ReferenceProblem problem;
    problem.kind = ReferenceProblem::sampleCountMismatch;
    problem.samples = parser.numberOfSets();
    problem.chartPatches = int(patches.size());
    for (const PairingPatch& patch : patches)
        problem.chartIgnored += patch.ignored ? 1 : 0;
    return problem;
}

// Names pair when every row names a patch and every patch has a name of
// its own; names of no patch are refused where they cannot be a layout of
// their own: where some of them are patch names, or where both sides name
// locations and neither reading of the names fits the chart.
enum class NameFit { byName, byPosition, foreign };

NameFit nameFit(const QStringList& rowNames, const QStringList& rowKeys, const std::vector<PairingPatch>& patches,
                const QHash<QString, int>& patchOfKey, int& foreignRow)
{
    if (patchOfKey.size() != int(patches.size()))
        return NameFit::byPosition;
    for (const QString& key : rowKeys)
        if (key.isEmpty())
            return NameFit::byPosition;
    foreignRow = -1;
    bool someNamePatches = false;
    for (int row = 0; row < rowKeys.size(); ++row) {
        if (patchOfKey.contains(rowKeys[row]))
            someNamePatches = true;
        else if (foreignRow < 0)
            foreignRow = row;
    }
    if (foreignRow < 0)
        return NameFit::byName;

    bool locations = true;
    for (const PairingPatch& patch : patches)
        locations = locations && isLocation(patch.name);
    for (const QString& name : rowNames)
        locations = locations && isLocation(name);
    if (locations) {
        // Column letter first and row number second: a layout the chart
        // knows, read by position.
        bool transposed = true;
        for (const QString& name : rowNames) {
            QString key;
            transposed = transposed && transposedKey(name, key) && patchOfKey.contains(key);
        }
        return transposed ? NameFit::byPosition : NameFit::foreign;
    }
    return someNamePatches ? NameFit::foreign : NameFit::byPosition;
}

void pairByName(const TessaroFile_Parser& parser, const std::vector<PairingPatch>& patches, const QStringList& rowKeys,
                const QHash<QString, int>& patchOfKey, ReferencePairing& pairing)
{
    std::vector<int> namingRow(patches.size(), -1);
    for (int row = 0; row < rowKeys.size(); ++row) {
        const int patch = patchOfKey.value(rowKeys[row]);
        if (namingRow[size_t(patch)] >= 0) {
            pairing.problem = problemAtRow(parser, ReferenceProblem::duplicateSample, row);
            pairing.problem.patch = patches[size_t(patch)].name;
            pairing.problem.otherRow = namingRow[size_t(patch)] + 1;
            return;
        }
        namingRow[size_t(patch)] = row;
        pairing.patchOfRow[size_t(row)] = patch;
        if (isIgnoredRow(parser, row))
            pairing.ignoredByRow[size_t(patch)] = true;
        else if (!patches[size_t(patch)].ignored)
            pairing.rowOfPatch[size_t(patch)] = row;
    }
    ReferenceProblem missing = countProblem(parser, patches);
    for (size_t p = 0; p < patches.size(); ++p) {
        if (namingRow[p] >= 0 || patches[p].ignored)
            continue;
        if (missing.patch.isEmpty())
            missing.patch = patches[p].name;
        ++missing.patchesWithout;
    }
    if (missing.patchesWithout > 0)
        pairing.problem = missing;
}

void pairByPosition(const TessaroFile_Parser& parser, const std::vector<PairingPatch>& patches,
                    ReferencePairing& pairing)
{
    const int rows = parser.numberOfSets();
    if (rows == int(patches.size())) {
        for (int p = 0; p < rows; ++p) {
            if (isIgnoredRow(parser, p))
                pairing.ignoredByRow[size_t(p)] = true;
            else if (!patches[size_t(p)].ignored)
                pairing.rowOfPatch[size_t(p)] = p;
        }
        return;
    }
    // Rows for the patches the chart does not ignore: the "I" rows, however
    // many in a row, stand for none of them.
    int row = 0;
    for (size_t p = 0; p < patches.size(); ++p) {
        if (patches[p].ignored)
            continue;
        while (row < rows && isIgnoredRow(parser, row))
            ++row;
        if (row >= rows) {
            pairing.problem = countProblem(parser, patches);
            return;
        }
        pairing.rowOfPatch[p] = row++;
    }
    while (row < rows && isIgnoredRow(parser, row))
        ++row;
    if (row < rows)
        pairing.problem = countProblem(parser, patches);
}

} // namespace

QString patchNameKey(const QString& name)
{
    const QString trimmed = name.trimmed();
    static const QRegularExpression number(QStringLiteral("^\\d+$"));
    if (trimmed.isEmpty() || number.match(trimmed).hasMatch())
        return QString();
    QString letters;
    int n = 0;
    if (locationOf(trimmed, letters, n))
        return locationKey(letters, n);
    return trimmed;
}

ReferencePairing pairReferenceRows(const TessaroFile_Parser& parser, const std::vector<PairingPatch>& patches)
{
    ReferencePairing pairing;
    const int rows = std::max(0, parser.numberOfSets());
    bool anySample = false;
    for (int row = 0; row < rows && !anySample; ++row)
        anySample = !isIgnoredRow(parser, row);
    if (!anySample) {
        pairing.problem.kind = ReferenceProblem::noSamples;
        return pairing;
    }
    if (patches.empty()) {
        for (int row = 0; row < rows; ++row)
            if (!isIgnoredRow(parser, row))
                pairing.pairedRows.push_back(row);
        return pairing;
    }

    pairing.rowOfPatch.assign(patches.size(), -1);
    pairing.ignoredByRow.assign(patches.size(), false);
    QHash<QString, int> patchOfKey;
    for (size_t p = 0; p < patches.size(); ++p) {
        const QString key = patchNameKey(patches[p].name);
        if (!key.isEmpty())
            patchOfKey.insert(key, int(p));
    }
    QStringList rowNames, rowKeys;
    for (int row = 0; row < rows; ++row) {
        rowNames << referenceSampleName(parser, row).trimmed();
        rowKeys << patchNameKey(rowNames.last());
    }

    int foreignRow = -1;
    switch (nameFit(rowNames, rowKeys, patches, patchOfKey, foreignRow)) {
    case NameFit::foreign:
        pairing.problem = problemAtRow(parser, ReferenceProblem::foreignSample, foreignRow);
        pairing.problem.samples = rows;
        pairing.problem.chartPatches = int(patches.size());
        return pairing;
    case NameFit::byName:
        pairing.byName = true;
        pairing.patchOfRow.assign(size_t(rows), -1);
        pairByName(parser, patches, rowKeys, patchOfKey, pairing);
        break;
    case NameFit::byPosition:
        pairByPosition(parser, patches, pairing);
        break;
    }
    if (pairing.problem.found()) {
        pairing.rowOfPatch.assign(patches.size(), -1);
        pairing.ignoredByRow.assign(patches.size(), false);
        pairing.patchOfRow.clear();
        return pairing;
    }
    for (int row : pairing.rowOfPatch)
        if (row >= 0)
            pairing.pairedRows.push_back(row);
    std::sort(pairing.pairedRows.begin(), pairing.pairedRows.end());
    return pairing;
}

namespace {

// The pairing of a reference text's rows with the patches, when the text
// parses and its rows pair by name without a fault.
bool pairTextByName(const QString& text, const std::vector<PairingPatch>& patches, ReferencePairing& pairing)
{
    ParsedCgatsText parsed(normalizedCgats(text.toLatin1()), TessaroFile_Parser::isOwnReferenceText(text));
    if (parsed.rc != 0 || patches.empty())
        return false;
    pairing = pairReferenceRows(parsed.parser, patches);
    return pairing.byName && !pairing.problem.found();
}

} // namespace

std::vector<int> referenceRowsInChartOrder(const QString& text, const std::vector<PairingPatch>& patches)
{
    ReferencePairing pairing;
    if (!pairTextByName(text, patches, pairing))
        return {};
    std::vector<int> order(pairing.patchOfRow.size());
    for (size_t row = 0; row < order.size(); ++row)
        order[row] = int(row);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return pairing.patchOfRow[size_t(a)] < pairing.patchOfRow[size_t(b)]; });
    return order;
}

std::vector<int> referenceRowNamingEachPatch(const QString& text, const std::vector<PairingPatch>& patches)
{
    ReferencePairing pairing;
    if (!pairTextByName(text, patches, pairing))
        return {};
    std::vector<int> rows(patches.size(), -1);
    for (size_t row = 0; row < pairing.patchOfRow.size(); ++row)
        if (pairing.patchOfRow[row] >= 0)
            rows[size_t(pairing.patchOfRow[row])] = int(row);
    return rows;
}
