// The rules by which the chart item places a grid on a loaded shot: the
// choice among the placements tried, the corner sources, the check of an
// outline, the cache's half turn, the pixel corners and the turn that shows
// a found chart upright.
#include "views/ChartPlacement.h"

#include "jobs/TargetDescription.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace chartplacement;

namespace {

void expectCorners(const CornerFractions& actual, const CornerFractions& expected, double tolerance = 1e-9)
{
    static const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR(actual[i].x(), expected[i].x(), tolerance);
        EXPECT_NEAR(actual[i].y(), expected[i].y(), tolerance);
    }
}

CornerFractions rect(double l, double t, double r, double b)
{
    return {QPointF(l, t), QPointF(r, t), QPointF(l, b), QPointF(r, b)};
}

} // namespace

// Of the placements tried, the one kept passed its check and has the best
// score; trying stops after one that passed with a good score.
TEST(ChartPlacement, KeepsThePlacementThatPassedWithTheBestScore)
{
    struct Case {
        const char* name;
        std::vector<TriedPlacement> tried;
        int kept;
    };
    const Case cases[] = {
        {"nothing tried", {}, -1},
        {"none passed", {{0, false, 3}, {180, false, 2}}, -1},
        {"one passed without a score", {{90, true, -1}}, 0},
        {"a better score wins", {{0, true, 12}, {180, true, 8}}, 1},
        {"a score wins over none", {{0, true, -1}, {180, true, 30}}, 1},
        {"a failed check loses whatever its score", {{0, false, 1}, {180, true, 25}}, 1},
        {"ties keep the first", {{0, true, 5}, {90, true, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choosePlacement(c.tried), c.kept);
    }
    EXPECT_FALSE(worthTryingOn({0, true, 9.99}));
    EXPECT_TRUE(worthTryingOn({0, true, 10}));
    EXPECT_TRUE(worthTryingOn({0, true, -1}));
    EXPECT_TRUE(worthTryingOn({0, false, 1}));
}

TEST(ChartPlacement, CornerSources)
{
    // Few-patch charts: fewer than 10 patches, or an ISO 12641-2 model however spaced.
    TargetDescription d;
    d.patches = 9;
    EXPECT_TRUE(isFewPatchChart(d));
    d.patches = 10;
    EXPECT_FALSE(isFewPatchChart(d));
    d.model = QStringLiteral("Scanner ISO 12641-2 Reflective");
    EXPECT_TRUE(isFewPatchChart(d));
    d.model = QStringLiteral("iso12641-2");
    EXPECT_FALSE(isFewPatchChart(d));
    expectCorners(fewPatchCorners(), rect(0.05, 0.03, 0.95, 0.97));

    // Chart data drawn at 100 pixels a patch inside a 20 pixel margin: 6 x 4 -> 640 x 440.
    expectCorners(chartDataCorners(6, 4), rect(20.0 / 640, 20.0 / 440, 620.0 / 640, 420.0 / 440));

    // A rendered chart's own corner points, or the whole picture without them.
    TargetDescription rendered;
    rendered.topLeft = QPoint(10, 20);
    rendered.topRight = QPoint(390, 22);
    rendered.bottomLeft = QPoint(12, 180);
    rendered.bottomRight = QPoint(388, 178);
    const CornerFractions own = renderedChartCorners(rendered, QSize(400, 200));
    expectCorners(own, {QPointF(0.025, 0.1), QPointF(0.975, 0.11), QPointF(0.03, 0.9), QPointF(0.97, 0.89)});
    rendered.bottomRight = QPoint(0, 178);
    expectCorners(renderedChartCorners(rendered, QSize(400, 200)), rect(0, 0, 1, 1));

    expectCorners(fallbackCorners(), rect(0.1, 0.1, 0.9, 0.9));
}

TEST(ChartPlacement, FinderCornersArePlausibleOnlyAsAQuadrilateralOfLikeSides)
{
    struct Case {
        const char* name;
        CornerFractions corners;
        bool plausible;
    };
    const Case cases[] = {
        {"rectangle", rect(0.1, 0.2, 0.9, 0.8), true},
        {"slightly skewed", {QPointF(0.12, 0.2), QPointF(0.88, 0.18), QPointF(0.1, 0.82), QPointF(0.9, 0.8)}, true},
        {"top edge 1.6 times the bottom", {QPointF(0.1, 0.2), QPointF(0.9, 0.2), QPointF(0.25, 0.8), QPointF(0.75, 0.8)},
         false},
        {"top edge 1.4 times the bottom", {QPointF(0.1, 0.2), QPointF(0.8, 0.2), QPointF(0.15, 0.8), QPointF(0.65, 0.8)},
         true},
        {"corners crossed", {QPointF(0.9, 0.2), QPointF(0.1, 0.2), QPointF(0.1, 0.8), QPointF(0.9, 0.8)}, false},
        {"all in one point", rect(0.5, 0.5, 0.5, 0.5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(finderCornersPlausible(c.corners), c.plausible);
    }
}

// What the cache holds for 0 degrees is, in the frame turned by 180, the
// same quadrilateral seen from the other side: each corner keeps its role.
TEST(ChartPlacement, HalfTurnKeepsEachCornersRole)
{
    const CornerFractions upright = {QPointF(0.1, 0.2), QPointF(0.8, 0.25), QPointF(0.15, 0.7), QPointF(0.85, 0.9)};
    const CornerFractions turned = turnedHalfway(upright);
    expectCorners(turned, {QPointF(0.15, 0.1), QPointF(0.85, 0.3), QPointF(0.2, 0.75), QPointF(0.9, 0.8)});
    expectCorners(turnedHalfway(turned), upright);
}

TEST(ChartPlacement, SearchSizeAndPixelCorners)
{
    struct Case {
        QSize picture;
        QSize search;
    };
    const Case cases[] = {
        {QSize(640, 480), QSize(640, 480)},   {QSize(999, 400), QSize(999, 400)},
        {QSize(1000, 667), QSize(500, 334)},  {QSize(6000, 4000), QSize(500, 333)},
        {QSize(1499, 3), QSize(750, 2)},     {QSize(0, 0), QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.picture.width()).arg(c.picture.height()).toStdString());
        EXPECT_EQ(searchSize(c.picture), c.search);
    }
    // Upright: the raw image times the fraction.
    EXPECT_EQ(cornerPixel(QPointF(0.25, 0.5), QSize(6000, 4000), QSize(500, 333), QSize(500, 333)), QPoint(1500, 2000));
    // A quarter turn: the searched picture is 333 x 500, so x follows the raw height.
    EXPECT_EQ(cornerPixel(QPointF(0.5, 0.5), QSize(6000, 4000), QSize(333, 500), QSize(500, 333)), QPoint(1998, 3003));
}

// A chart found lying any way is shown upright: the view's quarter turn
// brings its rows to run left to right, and its corners keep their roles
// in the turned frame.
TEST(ChartPlacement, FoundChartsAreShownUpright)
{
    const QSize shot(400, 300);
    // A chart upright at 100..300 x 50..200.
    const std::array<QPointF, 4> upright = {QPointF(100, 50), QPointF(300, 50), QPointF(100, 200), QPointF(300, 200)};
    struct Case {
        const char* name;
        int turnedBy; // how the chart lies in the shot, clockwise
        int angle;    // the view's turn that shows it upright
    };
    const Case cases[] = {{"upright", 0, 0}, {"on its right side", 90, 270}, {"upside down", 180, 180},
                          {"on its left side", 270, 90}, {"turned 20 degrees", 20, 0}, {"turned 60 degrees", 60, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTransform lie;
        lie.translate(200, 150).rotate(c.turnedBy).translate(-200, -150);
        std::array<QPointF, 4> corners;
        for (size_t i = 0; i < 4; ++i)
            corners[i] = lie.map(upright[i]);
        EXPECT_EQ(uprightAngle(corners), c.angle);
        const CornerFractions f = cornersInFrame(corners, c.angle, shot);
        // Upright in the frame: the top edge runs right, the left edge down.
        if (c.turnedBy % 90 == 0) {
            EXPECT_GT(f[1].x(), f[0].x());
            EXPECT_NEAR(f[1].y(), f[0].y(), 1e-9);
            EXPECT_GT(f[2].y(), f[0].y());
            EXPECT_NEAR(f[2].x(), f[0].x(), 1e-9);
        }
    }
    // Fractions of the turned frame: a quarter turn makes the 400 x 300 shot 300 x 400.
    expectCorners(cornersInFrame(upright, 90, shot),
                  {QPointF(250.0 / 300, 100.0 / 400), QPointF(250.0 / 300, 300.0 / 400),
                   QPointF(100.0 / 300, 100.0 / 400), QPointF(100.0 / 300, 300.0 / 400)});
    expectCorners(cornersInFrame(upright, 0, shot), rect(0.25, 50.0 / 300, 0.75, 200.0 / 300));
}
