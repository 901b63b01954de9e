#include "jobs/ReferenceFit.h"

#include "charts/ParsedCgatsText.h"
#include "charts/Patch.h"
#include "charts/Target.h"
#include "charts/TessaroFile_Parser.h"
#include "jobs/CgatsTexts.h"
#include "jobs/TargetDescription.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace {

// How many foreign names a message lists.
constexpr int kNamesShown = 3;

// "A1", "a01" and "A001" are one location: letters upper-cased, the number
// without leading zeros. False for a name that is no location.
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

// A single letter and a number read the other way round: "E1" is the
// fifth column of the first row, or the first column of the fifth row.
bool transposed(const QString& letters, int number, QString& key)
{
    if (letters.size() != 1 || number < 1 || number > 26)
        return false;
    key = locationKey(QString(QChar('A' + number - 1)), letters.at(0).unicode() - 'A' + 1);
    return true;
}

// The sample names of a reference as the chart model reads them, in file
// order; false when the text does not parse.
bool referenceNames(const QString& text, QStringList& names)
{
    const QString unquoted = unquoteCgatsLines(text);
    if (!unquoted.contains(QLatin1String("BEGIN_DATA")))
        return false;
    ParsedCgatsText parsed(normalizedCgats(unquoted.toLatin1()), TessaroFile_Parser::isOwnReferenceText(text));
    if (parsed.rc != 0)
        return false;
    for (int row = 0; row < parsed.parser.numberOfSets(); ++row)
        names.append(referenceSampleName(parsed.parser, row));
    return true;
}

} // namespace

QString chartDefinitionText(const TargetDescription& chart)
{
    const long long cells = (long long)chart.rows * chart.columns;
    if (chart.patches != cells)
        return defaultTargetDefinition(chart.rows, chart.columns);
    return chart.targetdefinition;
}

ReferenceProblem checkReferenceText(const QString& referenceText)
{
    const QString text = unquoteCgatsLines(referenceText);
    ReferenceProblem problem;
    Target model;
    if (text.trimmed().isEmpty()) {
        problem.kind = ReferenceProblem::noSamples;
    } else if (!model.isCgatsText(text)) {
        problem.kind = ReferenceProblem::unreadable;
        problem.detail = QStringLiteral("BEGIN_DATA is missing");
    } else {
        model.loadReferenceFromISO12642(text, Target::referenceCheck);
        problem = model.referenceProblem();
    }
    return problem;
}

QString referenceProblemText(const ReferenceProblem& problem, const QString& shownName)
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
            .arg(shownName, problem.detail);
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
    case ReferenceProblem::impossibleReflectance:
        return atSample(QCoreApplication::translate(
            "ReferenceCheck", "Sample \"%2\" of the reference \"%1\" holds %4 in %3, which no colour can have: a "
                              "reflectance lies between 0 and 2 (0 and 200 in percent), on the scale of the file's "
                              "other samples."));
    }
    return QString();
}

ReferenceFit referenceFit(const TargetDescription& chart, const QString& referenceText)
{
    ReferenceFit fit;
    fit.problem = checkReferenceText(referenceText);
    if (fit.problem.found())
        return fit;
    Target model;
    QStringList names;
    if (model.loadDefFromISO12642(chartDefinitionText(chart)) != Target::loadOk || model.patchCount() == 0
        || !referenceNames(referenceText, names))
        return fit;

    fit.chartPatches = model.patchCount();
    for (int i = 0; i < fit.chartPatches; ++i)
        fit.chartIgnored += model.patch(i)->type() == patchIgnored ? 1 : 0;
    fit.referenceSamples = names.size();
    if (fit.referenceSamples != fit.chartPatches && fit.referenceSamples != fit.chartPatches - fit.chartIgnored) {
        fit.fits = false;
        return fit;
    }

    // Names are compared only where both sides name every sample by its
    // location; numbers and other names say nothing about the layout.
    QSet<QString> patches;
    for (int i = 0; i < fit.chartPatches; ++i) {
        QString letters;
        int number = 0;
        if (!locationOf(model.patch(i)->name(), letters, number))
            return fit;
        patches.insert(locationKey(letters, number));
    }
    QStringList straight, turned;
    for (const QString& name : qAsConst(names)) {
        QString letters;
        int number = 0;
        if (!locationOf(name, letters, number))
            return fit;
        QString key;
        if (!patches.contains(locationKey(letters, number)))
            straight.append(name);
        if (!transposed(letters, number, key) || !patches.contains(key))
            turned.append(name);
    }
    if (straight.isEmpty() || turned.isEmpty())
        return fit;
    fit.fits = false;
    fit.foreignNames = straight.mid(0, kNamesShown);
    return fit;
}
