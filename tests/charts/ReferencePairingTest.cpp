// Which reference row gives its colour to which patch: rows that name the
// chart's patches pair by name in any order, names given twice or naming no
// patch are refused, rows named otherwise pair by position, and rows marked
// "I" are read by neither the check nor the load.
#include "CgatsTestSupport.h"
#include "ChartTexts.h"
#include "TestSupport.h"
#include "charts/Target.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

const QStringList kLabFields = {"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"};
const QStringList kControlFields = {"SAMPLE_ID", "CONTROL", "LAB_L", "LAB_A", "LAB_B"};

// The 4 x 6 chart, patches A01 ... D06 row by row; `controls` per patch, "N"
// where none is given.
Target colorChecker(const std::map<int, QString>& controls = {})
{
    QStringList rows;
    for (int i = 0; i < 24; ++i)
        rows << QStringLiteral("%1 %2%3 %4")
                    .arg(i + 1)
                    .arg(QChar('A' + i / 6))
                    .arg(i % 6 + 1, 2, 10, QChar('0'))
                    .arg(controls.count(i) ? controls.at(i) : QStringLiteral("N"));
    Target t;
    EXPECT_EQ(t.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, rows)), Target::loadOk);
    return t;
}

// The reference row of patch i: its name and L* 10 + i, a* i, b* -i.
QString rowOf(int i, const QString& name)
{
    return QStringLiteral("%1 %2 %3 %4").arg(name).arg(10 + i).arg(i).arg(-i);
}

QString locationOf(int i, bool zeros = true)
{
    return QStringLiteral("%1%2").arg(QChar('A' + i / 6)).arg(i % 6 + 1, zeros ? 2 : 1, 10, QChar('0'));
}

// The reference listing the patches in `order`, each row named by `name`.
QString referenceInOrder(const std::vector<int>& order, const std::function<QString(int)>& name)
{
    QStringList rows;
    for (int i : order)
        rows << rowOf(i, name(i));
    return cgatsText(kLabFields, rows);
}

std::vector<int> chartOrder()
{
    std::vector<int> order(24);
    for (int i = 0; i < 24; ++i)
        order[size_t(i)] = i;
    return order;
}

// The L* each patch took, -1 for none.
std::vector<double> lightness(const Target& t)
{
    std::vector<double> L;
    for (int i = 0; i < t.patchCount(); ++i)
        L.push_back(t.patch(i)->color() ? t.patch(i)->referenceLab(0) : -1);
    return L;
}

} // namespace

// Listed column by column (as an instrument reads a chart strip by strip),
// backwards, shuffled, or named without leading zeros or in lower case:
// every patch takes the colour of the row naming it, exactly as from the
// file in chart order. Before, A02 took B01's colour.
TEST(ReferencePairing, RowsNamingThePatchesPairByNameInAnyOrder)
{
    QuietDebugLog quiet;
    std::vector<int> columns;
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r)
            columns.push_back(r * 6 + c);
    std::vector<int> reversed = chartOrder();
    std::reverse(reversed.begin(), reversed.end());
    const std::vector<int> shuffled = {17, 3, 22, 0, 9, 14, 6, 21, 1, 11, 19, 4, 23, 8, 15, 2, 12, 20, 7, 16, 5, 10, 18, 13};
    const struct {
        const char* name;
        std::vector<int> order;
        std::function<QString(int)> sampleName;
    } cases[] = {
        {"in chart order", chartOrder(), [](int i) { return locationOf(i); }},
        {"column by column", columns, [](int i) { return locationOf(i); }},
        {"backwards", reversed, [](int i) { return locationOf(i); }},
        {"shuffled", shuffled, [](int i) { return locationOf(i); }},
        {"A1 for A01", shuffled, [](int i) { return locationOf(i, false); }},
        {"lower case", columns, [](int i) { return locationOf(i).toLower(); }},
    };
    Target inOrder = colorChecker();
    ASSERT_EQ(inOrder.loadReferenceFromISO12642(referenceInOrder(chartOrder(), [](int i) { return locationOf(i); }),
                                                Target::referenceLoad),
              Target::loadOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = referenceInOrder(c.order, c.sampleName);
        Target t = colorChecker();
        EXPECT_EQ(t.loadReferenceFromISO12642(text, Target::referenceCheck), Target::loadOk);
        ASSERT_EQ(t.loadReferenceFromISO12642(text, Target::referenceLoad), Target::loadOk);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(t.patch(i)->referenceLab(0), inOrder.patch(i)->referenceLab(0)) << "patch " << i;
            EXPECT_EQ(t.patch(i)->referenceLab(1), inOrder.patch(i)->referenceLab(1)) << "patch " << i;
            EXPECT_EQ(t.patch(i)->referenceLab(2), inOrder.patch(i)->referenceLab(2)) << "patch " << i;
        }
        EXPECT_NEAR(t.patch(1)->referenceLab(0), 11, 1e-9) << "A02 its own";
    }
}

// What does not pair is refused where it is checked and where it is loaded,
// naming the sample; the load then gives no patch a colour.
TEST(ReferencePairing, NamesGivenTwiceOrOfNoPatchAndPatchesWithoutSampleAreRefused)
{
    QuietDebugLog quiet;
    const auto named = [](const std::vector<int>& order, std::map<int, QString> renamed = {}) {
        QStringList rows;
        for (size_t k = 0; k < order.size(); ++k)
            rows << rowOf(order[k], renamed.count(int(k)) ? renamed.at(int(k)) : locationOf(order[k]));
        return cgatsText(kLabFields, rows);
    };
    std::vector<int> withoutD06 = chartOrder();
    withoutD06.pop_back();
    std::vector<int> withoutA02AndD06 = withoutD06;
    withoutA02AndD06.erase(withoutA02AndD06.begin() + 1);
    std::vector<int> numbered23 = withoutD06;
    const struct {
        const char* name;
        QString text;
        ReferenceProblem::Kind kind;
        const char* sample;
        int row;
        const char* patch;
        int otherRow;
        int patchesWithout;
    } cases[] = {
        {"A02's row named A01", named(chartOrder(), {{1, "A01"}}), ReferenceProblem::duplicateSample, "A01", 2, "A01", 1,
         0},
        {"A02's row named A1 after A01", named(chartOrder(), {{1, "a1"}}), ReferenceProblem::duplicateSample, "a1", 2,
         "A01", 1, 0},
        {"a row named E07", named(chartOrder(), {{1, "E07"}}), ReferenceProblem::foreignSample, "E07", 2, "", 0, 0},
        {"a row named by a word among locations", named(chartOrder(), {{5, "white"}}),
         ReferenceProblem::foreignSample, "white", 6, "", 0, 0},
        {"D06's row deleted", named(withoutD06), ReferenceProblem::sampleCountMismatch, "", 0, "D06", 0, 1},
        {"A02's and D06's rows deleted", named(withoutA02AndD06), ReferenceProblem::sampleCountMismatch, "", 0, "A02",
         0, 2},
        {"23 numbered rows", referenceInOrder(numbered23, [](int i) { return QString::number(i + 1); }),
         ReferenceProblem::sampleCountMismatch, "", 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int mode : {Target::referenceCheck, Target::referenceLoad}) {
            Target t = colorChecker();
            EXPECT_EQ(t.loadReferenceFromISO12642(c.text, mode), Target::loadRefused);
            const ReferenceProblem& p = t.referenceProblem();
            EXPECT_EQ(p.kind, c.kind);
            EXPECT_EQ(p.sample, QString::fromLatin1(c.sample));
            EXPECT_EQ(p.row, c.row);
            EXPECT_EQ(p.patch, QString::fromLatin1(c.patch));
            EXPECT_EQ(p.otherRow, c.otherRow);
            EXPECT_EQ(p.patchesWithout, c.patchesWithout);
            if (c.kind == ReferenceProblem::sampleCountMismatch) {
                EXPECT_EQ(p.chartPatches, 24);
                EXPECT_EQ(p.samples, c.patchesWithout == 2 ? 22 : 23);
            }
            for (double L : lightness(t))
                EXPECT_EQ(L, -1) << "no colour taken";
        }
    }

    // Without a chart, names say nothing yet.
    Target alone;
    EXPECT_EQ(alone.loadReferenceFromISO12642(cases[0].text, Target::referenceCheck), Target::loadOk);
}

// Numbers, words and names read column letter first pair by position, as
// they always did: row k to patch k.
TEST(ReferencePairing, RowsNamedOtherwisePairByPosition)
{
    QuietDebugLog quiet;
    const std::vector<int> shuffled = {17, 3, 22, 0, 9, 14, 6, 21, 1, 11, 19, 4, 23, 8, 15, 2, 12, 20, 7, 16, 5, 10, 18, 13};
    const struct {
        const char* name;
        std::function<QString(int)> sampleName;
    } cases[] = {
        {"numbers", [](int i) { return QString::number(i + 1); }},
        {"numbers from 0", [](int i) { return QString::number(i); }},
        {"words", [](int i) { return QStringLiteral("colour_%1").arg(QChar('a' + i)); }},
        {"column letter first", [](int i) { return QStringLiteral("%1%2").arg(QChar('A' + i % 6)).arg(i / 6 + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target t = colorChecker();
        // The names follow the rows: a shuffled file keeps its order.
        QStringList rows;
        for (size_t k = 0; k < shuffled.size(); ++k)
            rows << rowOf(shuffled[k], c.sampleName(int(k)));
        ASSERT_EQ(t.loadReferenceFromISO12642(cgatsText(kLabFields, rows), Target::referenceLoad), Target::loadOk);
        for (size_t k = 0; k < shuffled.size(); ++k)
            EXPECT_NEAR(t.patch(int(k))->referenceLab(0), 10 + shuffled[k], 1e-9) << "patch " << k;
    }
}

// One rule decides which row goes to which patch, and the check judges
// exactly the rows the load reads: for each row, a NaN written into it is
// refused by the check exactly when the load of the clean text gives its
// colour to a patch. Rows marked "I", however many in a row, are read by
// neither. Before, the load passed over one "I" row per patch and read the
// second of two unchecked.
TEST(ReferencePairing, TheCheckJudgesExactlyTheRowsTheLoadReads)
{
    QuietDebugLog quiet;
    const struct {
        const char* name;
        QStringList definition;           // CONTROL per patch A1, A2, ...
        QStringList rows;                 // CONTROL per reference row
        bool named;                       // rows named A1, A2, ... (else numbered)
        std::vector<int> rowOfPatch;      // the row each patch takes, -1 for none
    } cases[] = {
        {"a row per patch", {"N", "N", "N"}, {"N", "N", "N"}, false, {0, 1, 2}},
        {"a row per patch, one I", {"N", "N", "N"}, {"N", "I", "N"}, false, {0, -1, 2}},
        {"a row per patch, the chart ignores one", {"N", "I", "N"}, {"N", "N", "N"}, false, {0, -1, 2}},
        {"two I rows in a row among more rows", {"N", "N", "N"}, {"N", "I", "I", "N", "N"}, false, {0, 3, 4}},
        {"two I rows first", {"N", "N"}, {"I", "I", "N", "N"}, false, {2, 3}},
        {"I rows at the end", {"N", "N"}, {"N", "N", "I", "I", "I"}, false, {0, 1}},
        {"no row for the ignored patch", {"N", "I", "N"}, {"N", "N"}, false, {0, -1, 1}},
        {"named, I rows ignore their patches", {"N", "N", "N", "N"}, {"I", "I", "N", "N"}, true, {-1, -1, 2, 3}},
        {"named, no row for the ignored patch", {"N", "N", "I"}, {"N", "N"}, true, {0, 1, -1}},
        {"named, a row for the ignored patch", {"N", "I", "N"}, {"N", "N", "N"}, true, {0, -1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList definition;
        for (int i = 0; i < c.definition.size(); ++i)
            definition << QStringLiteral("%1 A%1 %2").arg(i + 1).arg(c.definition[i]);
        const auto chart = [&] {
            Target t;
            EXPECT_EQ(t.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, definition)),
                      Target::loadOk);
            return t;
        };
        // Row k has L* 10 (k + 1); `nanRow` holds NaN instead.
        const auto reference = [&](int nanRow) {
            QStringList rows;
            for (int k = 0; k < c.rows.size(); ++k)
                rows << QStringLiteral("%1 %2 %3 0 0")
                            .arg(c.named ? QStringLiteral("A%1").arg(k + 1) : QString::number(k + 1))
                            .arg(c.rows[k])
                            .arg(k == nanRow ? QStringLiteral("nan") : QString::number(10 * (k + 1)));
            return cgatsText(kControlFields, rows);
        };
        Target loaded = chart();
        ASSERT_EQ(loaded.loadReferenceFromISO12642(reference(-1), Target::referenceLoad), Target::loadOk);
        std::vector<int> taken;
        for (double L : lightness(loaded))
            taken.push_back(L < 0 ? -1 : int(std::lround(L / 10)) - 1);
        EXPECT_EQ(taken, c.rowOfPatch);
        for (int k = 0; k < c.rows.size(); ++k) {
            const bool read = std::find(taken.begin(), taken.end(), k) != taken.end();
            Target checked = chart();
            EXPECT_EQ(checked.loadReferenceFromISO12642(reference(k), Target::referenceCheck) == Target::loadRefused,
                      read)
                << "row " << k;
        }
    }
}

// The references that showed it: two "I" rows, the second NaN or L* 300;
// only "I" rows.
TEST(ReferencePairing, FoundReferencesOfIgnoredRows)
{
    QuietDebugLog quiet;
    const auto found = [](const char* name) {
        QFile file(QStringLiteral(OMBREL_SHARED_DATA_DIR "/found-inputs/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    };
    const QString onlyIgnored = found("reference-only-ignored-rows.cie");
    const QString twoNan = found("reference-two-ignored-rows-nan.cie");
    const QString twoL300 = found("reference-two-ignored-rows-L300.cie");
    if (onlyIgnored.isEmpty() || twoNan.isEmpty() || twoL300.isEmpty()) {
        if (testsupport::checkersRequired())
            FAIL() << "../shared/data/found-inputs missing";
        GTEST_SKIP() << "../shared/data/found-inputs missing";
    }
    for (const QString& text : {onlyIgnored, twoNan}) {
        for (int mode : {Target::referenceCheck, Target::referenceLoad}) {
            Target alone;
            Target chart = colorChecker();
            for (Target* t : {&alone, &chart}) {
                EXPECT_EQ(t->loadReferenceFromISO12642(text, mode), Target::loadRefused);
                EXPECT_EQ(t->referenceProblem().kind, ReferenceProblem::noSamples);
            }
        }
    }
    // A chart of three patches A1 to A3: the "I" rows ignore A1 and A2, A3
    // takes its own row; L* 300 is never read.
    Target three;
    ASSERT_EQ(three.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL"}, {"1 A1 N", "2 A2 N", "3 A3 N"})),
              Target::loadOk);
    EXPECT_EQ(three.loadReferenceFromISO12642(twoL300, Target::referenceCheck), Target::loadOk);
    ASSERT_EQ(three.loadReferenceFromISO12642(twoL300, Target::referenceLoad), Target::loadOk);
    EXPECT_EQ(lightness(three), (std::vector<double>{-1, -1, 50}));
    EXPECT_EQ(three.patch(0)->type(), int(patchIgnored));
    EXPECT_EQ(three.patch(1)->type(), int(patchIgnored));
}
