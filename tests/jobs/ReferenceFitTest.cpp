// Whether a reference file serves a chart: its rows pair with the chart's
// patches, by name or by position, and what the user is told when not.
#include "ProfilingFixtures.h"

#include "jobs/ReferenceFit.h"
#include "jobs/TargetDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A Lab reference of one sample per name.
QString referenceOf(const QStringList& names)
{
    QString text = QStringLiteral("IT8.7/2\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                                  "END_DATA_FORMAT\nNUMBER_OF_SETS %1\nBEGIN_DATA\n")
                       .arg(names.size());
    for (const QString& name : names)
        text += name + QStringLiteral(" 50 0 0\n");
    return text + QStringLiteral("END_DATA\n");
}

// Location names: `rows` letters from A, `columns` numbers from 1, row by
// row; `digits` wide numbers.
QStringList locations(int rows, int columns, int digits = 1)
{
    QStringList names;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            names << QStringLiteral("%1%2").arg(QChar('A' + r)).arg(c + 1, digits, 10, QChar('0'));
    return names;
}

} // namespace

// Against the chart's model, as the job loads it: names that are the
// chart's pair by name, others by position and count.
TEST(ReferenceFit, TheChartsModelDecidesWhetherTheRowsPair)
{
    const struct {
        const char* name;
        QStringList samples;
        bool chartIgnoresOne;
        ReferenceProblem::Kind kind;
        const char* sample;
        const char* patch;
        int samplesCounted;
    } cases[] = {
        {"the chart's own names", locations(4, 6, 2), false, ReferenceProblem::none, "", "", 0},
        {"names without leading zeros", locations(4, 6), false, ReferenceProblem::none, "", "", 0},
        {"names read column letter first", locations(6, 4), false, ReferenceProblem::none, "", "", 0},
        {"numbers for names", locations(1, 24).replaceInStrings("A", ""), false, ReferenceProblem::none, "", "", 0},
        {"the ColorChecker SG's 140 samples", locations(14, 10, 2), false, ReferenceProblem::foreignSample, "A07", "",
         140},
        {"a 3 x 8 chart's names", locations(3, 8), false, ReferenceProblem::foreignSample, "A7", "", 24},
        {"a sample short", locations(4, 6).mid(0, 23), false, ReferenceProblem::sampleCountMismatch, "", "D06", 23},
        {"no sample for the patch the chart ignores", locations(4, 6).mid(0, 23), true, ReferenceProblem::none, "", "",
         0},
        {"numbers, one short", locations(1, 23).replaceInStrings("A", ""), false,
         ReferenceProblem::sampleCountMismatch, "", "", 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chart = profiling::colorCheckerDescription();
        if (c.chartIgnoresOne)
            chart->setSampleControl(QStringLiteral("D06"), QStringLiteral("I"));
        const ReferenceProblem problem = checkReferenceText(referenceOf(c.samples), chart.get());
        EXPECT_EQ(problem.kind, c.kind);
        EXPECT_EQ(problem.sample, QString::fromLatin1(c.sample));
        EXPECT_EQ(problem.patch, QString::fromLatin1(c.patch));
        EXPECT_EQ(problem.samples, c.samplesCounted);
        // Without the chart the same text is only checked for its values.
        EXPECT_FALSE(checkReferenceText(referenceOf(c.samples)).found());
    }

    // A chart whose count does not fit its layout is the default layout of it.
    auto chart = profiling::colorCheckerDescription();
    chart->rows = 2;
    chart->columns = 3;
    EXPECT_FALSE(checkReferenceText(referenceOf(locations(2, 3)), chart.get()).found());
    EXPECT_EQ(checkReferenceText(referenceOf(locations(4, 6, 2)), chart.get()).kind, ReferenceProblem::foreignSample);
}

// What the user reads of a reference that does not pair with the chart: how
// many samples for how many patches and which patch has none, the name given
// twice, the name of no patch. Before, each was "the reference of another
// chart".
TEST(ReferenceFit, RefusalsSayHowTheRowsFailToPair)
{
    auto chart = profiling::colorCheckerDescription(QStringLiteral("ColorChecker 24"));
    QStringList duplicated = locations(4, 6, 2);
    duplicated[1] = QStringLiteral("A01");
    QStringList foreign = locations(4, 6, 2);
    foreign[1] = QStringLiteral("E07");
    const struct {
        const char* name;
        QStringList samples;
        const char* english;
    } cases[] = {
        {"a sample short", locations(4, 6, 2).mid(0, 23),
         "The reference \"CC24.cie\" holds 23 samples for the 24 patches of the chart \"ColorChecker 24\": patch "
         "\"D06\" has none."},
        {"two samples short", locations(4, 6, 2).mid(0, 22),
         "The reference \"CC24.cie\" holds 22 samples for the 24 patches of the chart \"ColorChecker 24\": 2 "
         "patches have none, the first \"D05\"."},
        {"numbers, one short", locations(1, 23).replaceInStrings("A", ""),
         "The reference \"CC24.cie\" holds 23 samples for the 24 patches of the chart \"ColorChecker 24\"."},
        {"a name twice", duplicated,
         "The reference \"CC24.cie\" names the patch \"A01\" twice, in its samples 1 and 2; a patch takes its "
         "colour from one sample."},
        {"a name of no patch", foreign,
         "Sample \"E07\" of the reference \"CC24.cie\" names no patch of the chart \"ColorChecker 24\"."},
        {"another chart's samples", locations(14, 10, 2),
         "Sample \"A07\" of the reference \"CC24.cie\" names no patch of the chart \"ColorChecker 24\": the reference "
         "holds 140 samples, the chart has 24 patches."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReferenceProblem problem = checkReferenceText(referenceOf(c.samples), chart.get());
        EXPECT_EQ(referenceProblemText(problem, QStringLiteral("CC24.cie"), chart->name).toStdString(), c.english);
    }
}
