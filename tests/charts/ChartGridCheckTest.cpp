// The check of a placed grid judges where the grid lies, not how close the
// colours come to the reference: the ColorChecker's cells as a camera sees
// them under other lights and conversions pass; the same chart under a grid
// shifted by a patch, turned half round, across the patches' edges, or
// another arrangement of the same colours fails. The chart model's facts
// come from the target's layout, patch kinds and reference.
#include "ColorCheckerCells.h"
#include "ChartTexts.h"

#include "charts/ChartGridCheck.h"
#include "charts/Patch.h"
#include "charts/Target.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

namespace {

using Colour = std::array<double, 3>;

// The chart's cells, each made of `look` of its sRGB colour; cells the
// shift or turn takes off the chart show the chart's dark frame.
std::vector<CellSample> cells(const std::function<Colour(Colour)>& look, int shiftColumns = 0, int shiftRows = 0,
                              bool halfTurn = false)
{
    std::vector<CellSample> out(24);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            int sc = c + shiftColumns, sr = r + shiftRows;
            if (halfTurn) {
                sc = 5 - sc;
                sr = 3 - sr;
            }
            Colour rgb = {25, 25, 28};
            if (sc >= 0 && sc < 6 && sr >= 0 && sr < 4) {
                const QColor q = colorchecker::srgb(sr * 6 + sc);
                rgb = {double(q.red()), double(q.green()), double(q.blue())};
            }
            const Colour seen = look(rgb);
            CellSample& s = out[size_t(r * 6 + c)];
            s.inside = true;
            s.spread = 2.0;
            for (int k = 0; k < 3; ++k)
                s.mean[k] = std::clamp(seen[size_t(k)], 0.0, 255.0);
        }
    return out;
}

Colour asDrawn(Colour c)
{
    return c;
}

} // namespace

TEST(ChartGridCheck, PassesTheChartUnderAnyLightAndFailsAWrongGrid)
{
    const ChartCellFacts facts = colorchecker::facts();
    auto warm = [](Colour c) { return Colour{c[0], 0.8 * c[1], 0.45 * c[2]}; };
    // Light of one colour: every patch is a shade of green.
    auto narrowBand = [](Colour c) { return Colour{0, 0.3 * c[0] + 0.6 * c[1] + 0.1 * c[2], 0}; };
    auto converted = [](Colour c) {
        return Colour{0.9 * c[0] + 0.2 * c[1] + 0.1 * c[2], 0.1 * c[0] + 0.7 * c[1], 0.15 * c[1] + 0.95 * c[2]};
    };
    auto overexposed = [](Colour c) { return Colour{1.35 * c[0], 1.35 * c[1], 1.35 * c[2]}; };
    auto swapped = [](Colour c) { return Colour{c[2], c[1], c[0]}; };
    std::vector<CellSample> acrossEdges = cells(asDrawn);
    for (CellSample& s : acrossEdges)
        s.spread = 60;
    std::vector<CellSample> shuffled = cells(asDrawn);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
    std::vector<CellSample> halfOutside = cells(asDrawn);
    for (int i = 0; i < 8; ++i)
        halfOutside[size_t(i * 3)].inside = false;
    std::vector<CellSample> flat = cells([](Colour) { return Colour{120, 120, 120}; });

    struct Case {
        const char* name;
        std::vector<CellSample> cells;
        bool found;
    };
    const Case cases[] = {
        {"as drawn", cells(asDrawn), true},
        {"under warm light, not white-balanced", cells(warm), true},
        {"under light of one colour", cells(narrowBand), true},
        {"through a colour conversion", cells(converted), true},
        {"over-exposed, the light patches clipped", cells(overexposed), true},
        {"red and blue swapped", cells(swapped), true},
        {"shifted a column", cells(asDrawn, 1, 0), false},
        {"shifted a column under warm light", cells(warm, -1, 0), false},
        {"shifted a row", cells(asDrawn, 0, 1), false},
        {"turned half round", cells(asDrawn, 0, 0, true), false},
        {"turned half round under light of one colour", cells(narrowBand, 0, 0, true), false},
        {"the patches in another order", shuffled, false},
        {"across the patches' edges", acrossEdges, false},
        {"a third of the cells outside the picture", halfOutside, false},
        {"an even area", flat, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GridVerdict v = judgeGrid(c.cells, facts, 1.0);
        EXPECT_EQ(v.found, c.found) << "even " << v.evenShare << " order " << v.lightnessOrder << " hues "
                                    << v.hueOrder << " neutral inversions " << v.neutralInversions << " alike "
                                    << v.neutralsAlike;
    }

    // Without a reference only the cells' evenness is judged.
    ChartCellFacts unreferenced = facts;
    std::fill(unreferenced.lightness.begin(), unreferenced.lightness.end(), -1.0f);
    EXPECT_TRUE(judgeGrid(cells(asDrawn, 1, 0), unreferenced, 1.0).found);
    EXPECT_FALSE(judgeGrid(acrossEdges, unreferenced, 1.0).found);
    // Cells of another layout are no verdict.
    EXPECT_FALSE(judgeGrid(std::vector<CellSample>(20), facts, 1.0).found);
}

// Cells are sampled in their middle; a cell whose middle leaves the picture
// is not inside, and a cell on an edge spreads.
TEST(ChartGridCheck, SamplesTheMiddleOfEachCell)
{
    QImage picture(55, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    for (int y = 0; y < 40; ++y)
        for (int x = 35; x < 55; ++x)
            picture.setPixel(x, y, qRgb(10, 20, 30));
    // Three columns of cells 20 pixels wide from x = 5: the second's middle
    // (31 .. 39) crosses the edge at 35, the third's (51 .. 59) leaves the
    // picture.
    const auto sampled = sampleCells(picture, 1, 3, [](double u, double v) { return QPointF(u * 20 + 5, v * 40); });
    ASSERT_EQ(sampled.size(), 3u);
    EXPECT_TRUE(sampled[0].inside);
    EXPECT_NEAR(sampled[0].mean[0], 200, 1e-9);
    EXPECT_NEAR(sampled[0].mean[2], 50, 1e-9);
    EXPECT_NEAR(sampled[0].spread, 0, 1e-9);
    EXPECT_TRUE(sampled[1].inside);
    EXPECT_GT(sampled[1].spread, 50);
    EXPECT_FALSE(sampled[2].inside);
    EXPECT_NEAR(pictureNoise(picture), 0, 1e-9);
}

// The facts of a target: lightness from its reference where it has one,
// neutral patches by their CONTROL codes or their reference's chroma, and
// nothing known of ignored cells.
TEST(ChartGridCheck, FactsComeFromTheTargetsLayoutAndReference)
{
    QStringList definition, reference;
    const char* controls[6] = {"N", "I", "GBW", "N", "LC", "N"};
    for (int i = 0; i < 6; ++i)
        definition << QStringLiteral("%1 %2").arg(i + 1).arg(QLatin1String(controls[i]));
    // The ignored patch has no reference row.
    const double lab[5][3] = {{40, 20, 10}, {95, 0.5, 1}, {60, 3, -4}, {30, 30, -40}, {70, -1, 2}};
    for (int i = 0; i < 5; ++i)
        reference << QStringLiteral("%1 %2 %3 %4").arg(i + 1).arg(lab[i][0]).arg(lab[i][1]).arg(lab[i][2]);
    Target t;
    ASSERT_EQ(t.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "CONTROL"}, definition)), Target::loadOk);
    t.setRows(2);
    t.setColumns(3);
    const ChartCellFacts before = ChartCellFacts::fromTarget(t);
    EXPECT_EQ(before.lightness, std::vector<float>(6, -1.0f));
    EXPECT_EQ(before.neutral, (std::vector<bool>{false, false, true, false, true, false}));
    EXPECT_FALSE(before.hasReference());

    // As a job loads it: checked, then loaded.
    const QString text = cgatsText({"SAMPLE_ID", "LAB_L", "LAB_A", "LAB_B"}, reference);
    ASSERT_EQ(t.loadReferenceFromISO12642(text, Target::referenceCheck), Target::loadOk);
    ASSERT_EQ(t.loadReferenceFromISO12642(text, Target::referenceLoad), Target::loadOk) << t.errorText().toStdString();
    const ChartCellFacts facts = ChartCellFacts::fromTarget(t);
    EXPECT_EQ(facts.rows, 2);
    EXPECT_EQ(facts.columns, 3);
    EXPECT_EQ(facts.lightness, (std::vector<float>{40, -1, 95, 60, 30, 70}));
    EXPECT_EQ(facts.a[3], 3.0f);
    EXPECT_EQ(facts.b[4], -40.0f);
    // Coded neutral, coded white whatever its reference, and neutral by chroma.
    EXPECT_EQ(facts.neutral, (std::vector<bool>{false, false, true, true, true, true}));
    EXPECT_FALSE(facts.hasReference()); // five cells with a reference are too few to judge by
}
