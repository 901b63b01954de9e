// The rules by which the chart item places a grid on a loaded shot: the
// rotation search over a scripted score, the corner sources, the check of
// the finder's corners, the cache's half turn and the pixel corners.
#include "views/ChartPlacement.h"

#include "jobs/TargetDescription.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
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

// The search stops at the first good score and keeps the best one under the
// limit; the angles tried are part of the answer.
TEST(ChartPlacement, RotationSearchByScore)
{
    struct Case {
        const char* name;
        bool uprightOnly;
        std::map<int, double> scores; // angle -> score (missing: -1)
        int expectedAngle;
        std::vector<int> expectedTried;
    };
    const Case cases[] = {
        {"good at once", false, {{0, 3}, {90, 1}}, 0, {0}},
        {"12 then 8 stops at 90", false, {{0, 12}, {90, 8}, {180, 1}}, 90, {0, 90}},
        {"never good stays upright", false, {{0, 12}, {90, 11}, {180, 12}, {270, 11}}, 0, {0, 90, 180, 270}},
        {"good only at 270", false, {{0, 40}, {90, 30}, {180, 35}, {270, 2.5}}, 270, {0, 90, 180, 270}},
        {"no score ends the search", false, {{0, 12}}, 0, {0, 90}},
        {"no score at all", false, {}, 0, {0}},
        {"exactly the limit is not good", false, {{0, 10}, {90, 10}, {180, 10}, {270, 10}}, 0, {0, 90, 180, 270}},
        {"just under the limit", false, {{0, 15}, {90, 9.99}}, 90, {0, 90}},
        {"upright only tries 0", true, {{0, 30}, {90, 1}}, 0, {0}},
        {"upright only, good", true, {{0, 2}}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> tried;
        const int angle = searchRotation(c.uprightOnly, [&](int a) {
            tried.push_back(a);
            const auto it = c.scores.find(a);
            return it == c.scores.end() ? -1.0 : it->second;
        });
        EXPECT_EQ(angle, c.expectedAngle);
        EXPECT_EQ(tried, c.expectedTried);
    }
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

// The finder on a drawn chart gives plausible corners near the chart's
// outline; an empty picture gives none.
TEST(ChartPlacement, FinderOnADrawnChart)
{
    QImage picture(380, 260, QImage::Format_RGB32);
    picture.fill(QColor(190, 190, 190));
    {
        QPainter p(&picture);
        p.fillRect(QRect(42, 42, 6 * 38 + 8, 4 * 38 + 8), QColor(20, 20, 20));
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                p.fillRect(QRect(50 + c * 38, 50 + r * 38, 30, 30),
                           QColor::fromHsv((r * 6 + c) * 67 % 360, 140, 200));
    }
    CornerFractions found;
    QImage copy = picture;
    ASSERT_TRUE(findCorners(copy, 4, 6, found));
    EXPECT_TRUE(finderCornersPlausible(found));
    EXPECT_NEAR(found[0].x() * 380, 46, 4);
    EXPECT_NEAR(found[0].y() * 260, 46, 4);
    EXPECT_NEAR(found[3].x() * 380, 50 + 6 * 38 - 4, 4);
    EXPECT_NEAR(found[3].y() * 260, 50 + 4 * 38 - 4, 4);

    QImage blank(200, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    CornerFractions none = fallbackCorners();
    EXPECT_FALSE(findCorners(blank, 4, 6, none));
    expectCorners(none, fallbackCorners());
}
