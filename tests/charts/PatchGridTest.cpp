// Placement of the nine control points, grid-line crossings and sampling quads.
#include "PatchGridTestSupport.h"
#include "charts/PatchGrid.h"

#include <gtest/gtest.h>

#include <QPolygonF>
#include <QTransform>

#include <array>
#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

using Points = GridPoints;

// A fresh placement on a 6000 x 4000 shot: corners at the image corners,
// midpoints and centre between them.
PatchGrid freshGrid()
{
    PatchGrid g;
    g.setSize(QSize(6000, 4000));
    g.setLayout(10, 14, 0.8);
    g.clearFixed();
    g.resetCorners();
    g.pointMoved(-1);
    g.updateCenter();
    return g;
}

} // namespace

TEST(PatchGrid, StartsEmpty)
{
    PatchGrid g;
    EXPECT_EQ(g.width(), -1);
    EXPECT_EQ(g.height(), -1);
    EXPECT_EQ(g.rows(), 0);
    EXPECT_EQ(g.columns(), 0);
    EXPECT_TRUE(g.isStageOne());
    EXPECT_TRUE(g.noneFixed());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g.point(i), QPoint(0, 0));
}

TEST(PatchGrid, FreshPlacementSpansTheImage)
{
    PatchGrid g = freshGrid();
    const Points expected = {QPoint(0, 0),       QPoint(3000, 0),    QPoint(6000, 0),
                             QPoint(6000, 2000), QPoint(6000, 4000), QPoint(3000, 4000),
                             QPoint(0, 4000),    QPoint(0, 2000),    QPoint(3000, 2000)};
    EXPECT_EQ(pointsOf(g), expected) << describe(pointsOf(g));
}

// One placement step per row, from the fresh placement: the stage, the points
// fixed beforehand, the point set (index and position) before pointMoved, and
// every point afterwards.
TEST(PatchGrid, AdjustsDependentPointsByStage)
{
    struct Case {
        const char* name;
        int stage;
        std::vector<int> fixed;
        int moved;
        QPoint to;
        Points expected;
    };
    const Case cases[] = {
        {"stage one, corner 0 drags 2 and 6", 1, {}, 0, {100, 50},
         {QPoint(100, 50), QPoint(3050, 50), QPoint(6000, 50), QPoint(6000, 2025), QPoint(6000, 4000),
          QPoint(3050, 4000), QPoint(100, 4000), QPoint(100, 2025), QPoint(3050, 2025)}},
        {"stage one, fixed corner 2 stays", 1, {2}, 0, {100, 50},
         {QPoint(100, 50), QPoint(3050, 25), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3050, 4000), QPoint(100, 4000), QPoint(100, 2025), QPoint(3050, 2013)}},
        {"stage one, corner 2 drags 0 and 4", 1, {}, 2, {5000, 100},
         {QPoint(0, 100), QPoint(2500, 100), QPoint(5000, 100), QPoint(5000, 2050), QPoint(5000, 4000),
          QPoint(2500, 4000), QPoint(0, 4000), QPoint(0, 2050), QPoint(2500, 2050)}},
        {"stage one, corner 4 drags 2, fixed 6 stays", 1, {6}, 4, {5000, 3000},
         {QPoint(0, 0), QPoint(2500, 0), QPoint(5000, 0), QPoint(5000, 1500), QPoint(5000, 3000),
          QPoint(2500, 3500), QPoint(0, 4000), QPoint(0, 2000), QPoint(2500, 1750)}},
        {"stage one, corner 6 drags 4 and 0", 1, {}, 6, {200, 3800},
         {QPoint(200, 0), QPoint(3100, 0), QPoint(6000, 0), QPoint(6000, 1900), QPoint(6000, 3800),
          QPoint(3100, 3800), QPoint(200, 3800), QPoint(200, 1900), QPoint(3100, 1900)}},
        {"stage one, a moved midpoint snaps back", 1, {1}, 1, {10, 10},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(0, 2000), QPoint(3000, 2000)}},
        {"stage one, a moved centre snaps back, fixed or not", 1, {8}, 8, {10, 10},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(0, 2000), QPoint(3000, 2000)}},
        {"stage two, corner 4 moves 3 and 5 only", 2, {}, 4, {5800, 3900},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(5900, 1950), QPoint(5800, 3900),
          QPoint(2900, 3950), QPoint(0, 4000), QPoint(0, 2000), QPoint(2950, 1975)}},
        {"stage two, fixed midpoint 3 stays", 2, {3}, 4, {5800, 3900},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(6000, 2000), QPoint(5800, 3900),
          QPoint(2900, 3950), QPoint(0, 4000), QPoint(0, 2000), QPoint(2975, 1988)}},
        {"stage two, corner 0 moves 1 and 7, no corner", 2, {}, 0, {100, 50},
         {QPoint(100, 50), QPoint(3050, 25), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(50, 2025), QPoint(3025, 2013)}},
        {"stage two, a moved midpoint stays, the centre follows", 2, {}, 1, {3000, -100},
         {QPoint(0, 0), QPoint(3000, -100), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(0, 2000), QPoint(3000, 1975)}},
        {"stage two, a free centre is recomputed", 2, {}, 8, {10, 10},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(0, 2000), QPoint(3000, 2000)}},
        {"stage two, a fixed centre stays", 2, {8}, 8, {10, 10},
         {QPoint(0, 0), QPoint(3000, 0), QPoint(6000, 0), QPoint(6000, 2000), QPoint(6000, 4000),
          QPoint(3000, 4000), QPoint(0, 4000), QPoint(0, 2000), QPoint(10, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatchGrid g = freshGrid();
        if (c.stage == 2)
            g.setStageTwo();
        for (int i : c.fixed)
            g.setFixed(i);
        g.setPoint(c.moved, c.to);
        g.pointMoved(c.moved);
        EXPECT_EQ(pointsOf(g), c.expected) << describe(pointsOf(g));
    }
}

TEST(PatchGrid, SetCornersFixesThemAndRebuildsInStageOne)
{
    PatchGrid g = freshGrid();
    g.setStageTwo();
    g.setFixed(3);
    g.setFixed(8);
    // Halves round upward, also below zero: -2.5 gives -2.
    g.setCorners(QPoint(-5, -5), QPoint(0, -5), QPoint(-5, 0), QPoint(0, 0));
    EXPECT_TRUE(g.isStageOne());
    const Points expected = {QPoint(-5, -5), QPoint(-2, -5), QPoint(0, -5), QPoint(0, -2), QPoint(0, 0),
                             QPoint(-2, 0),  QPoint(-5, 0),  QPoint(-5, -2), QPoint(-2, -2)};
    EXPECT_EQ(pointsOf(g), expected) << describe(pointsOf(g));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(g.isFixed(i), i % 2 == 0 && i < 8) << i;
    g.setStageOne();
    EXPECT_TRUE(g.isFixed(0) && g.isFixed(6));
    g.clearFixed();
    EXPECT_TRUE(g.noneFixed());
}

TEST(PatchGrid, ClampsPointsAndIgnoresBadIndexes)
{
    PatchGrid g = freshGrid();
    g.setPointClamped(4, QPoint(-5, 9000));
    EXPECT_EQ(g.point(4), QPoint(0, 4000));
    g.setPointClamped(4, QPoint(6001, -1));
    EXPECT_EQ(g.point(4), QPoint(6000, 0));

    PatchGrid unsized;
    unsized.setPointClamped(0, QPoint(50, 50));
    EXPECT_EQ(unsized.point(0), QPoint(0, 0));

    const Points before = pointsOf(g);
    for (int bad : {-1, 9, 1000}) {
        g.setPoint(bad, QPoint(1, 1));
        g.setFixed(bad);
        EXPECT_FALSE(g.isFixed(bad));
        g.point(bad) = QPoint(7, 7);
        EXPECT_EQ(g.point(bad), QPoint(0, 0));
        EXPECT_EQ(g.patchQuadPoint(bad), QPoint(0, 0));
    }
    EXPECT_EQ(pointsOf(g), before);
    EXPECT_TRUE(g.noneFixed());
}

TEST(PatchGrid, AssignCopiesThePlacementOnly)
{
    PatchGrid source = freshGrid();
    source.setLayout(4, 6, 0.5);
    source.setStageTwo();
    source.setPoint(8, QPoint(11, 12));
    source.setFixed(8);
    source.setPatchQuad(1, 1, 0.5);

    PatchGrid g;
    g.setLayout(1, 1, 0.9);
    g.assign(&source);
    EXPECT_EQ(g.size(), QSize(6000, 4000));
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.columns(), 6);
    EXPECT_EQ(pointsOf(g), pointsOf(source));
    EXPECT_TRUE(g.isFixed(8));
    EXPECT_TRUE(g.isStageTwo());
    EXPECT_DOUBLE_EQ(g.scale(), 0.9);
    EXPECT_EQ(g.patchQuadPoint(0), QPoint(0, 0));

    const Points kept = pointsOf(g);
    g.assign(nullptr);
    EXPECT_EQ(pointsOf(g), kept);
}

// Seven columns split at three and a half: column 3 still lies in the left
// quadrants (u = 3), column 4 in the right ones (u = 0.5).
TEST(PatchGrid, CrossingsOfAnUprightGridFallOnThePitch)
{
    PatchGrid g;
    g.setSize(QSize(700, 400));
    g.setLayout(4, 7, 1.0);
    g.resetCorners();
    g.pointMoved(-1);
    for (unsigned r = 0; r <= 4; ++r)
        for (unsigned c = 0; c <= 7; ++c)
            EXPECT_EQ(g.patchCorner(c, r), QPoint(int(c) * 100, int(r) * 100)) << c << "," << r;
    // The same crossings through interpolate of one quadrant.
    EXPECT_EQ(g.interpolate(g.point(0), g.point(1), g.point(7), g.point(8), 3.0f, 0.0f, 1), QPoint(300, 0));
    EXPECT_EQ(g.interpolate(g.point(1), g.point(2), g.point(8), g.point(3), 0.5f, 0.0f, 2), QPoint(400, 0));
}

// On a bent mask the crossings at the half rows and columns are the nine
// points themselves, whatever their positions.
TEST(PatchGrid, CrossingsOfABentGridMeetTheNinePoints)
{
    PatchGrid g;
    g.setSize(QSize(1000, 800));
    g.setLayout(4, 6, 1.0);
    g.setStageTwo();
    const Points placed = {QPoint(40, 30),   QPoint(480, 10),  QPoint(950, 60),  QPoint(990, 420), QPoint(900, 780),
                           QPoint(470, 700), QPoint(20, 760),  QPoint(60, 390),  QPoint(530, 410)};
    for (int i = 0; i < 9; ++i)
        g.setPoint(i, placed[size_t(i)]);
    const struct {
        unsigned column, row;
        int point;
    } crossings[] = {{0, 0, 0}, {3, 0, 1}, {6, 0, 2}, {6, 2, 3}, {6, 4, 4}, {3, 4, 5}, {0, 4, 6}, {0, 2, 7}, {3, 2, 8}};
    for (const auto& k : crossings)
        EXPECT_EQ(g.patchCorner(k.column, k.row), placed[size_t(k.point)]) << "point " << k.point;
    // Between them: halfway along the top edge of the top-left quadrant.
    EXPECT_EQ(g.patchCorner(1, 0), QPoint(187, 23));
}

TEST(PatchGrid, PatchQuadShrinksTheCellAboutItsCentre)
{
    PatchGrid g;
    g.setSize(QSize(700, 400));
    g.setLayout(4, 7, 1.0);
    g.resetCorners();
    g.pointMoved(-1);
    struct Case {
        double fraction;
        std::array<QPoint, 4> quad;
    };
    const Case cases[] = {
        {1.0, {QPoint(200, 100), QPoint(300, 100), QPoint(300, 200), QPoint(200, 200)}},
        {0.4, {QPoint(230, 130), QPoint(270, 130), QPoint(270, 170), QPoint(230, 170)}},
        {0.0, {QPoint(250, 150), QPoint(250, 150), QPoint(250, 150), QPoint(250, 150)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fraction);
        g.setPatchQuad(2, 1, c.fraction);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g.patchQuadPoint(i), c.quad[size_t(i)]) << i;
            EXPECT_EQ(g.mappedQuadPoint(i), c.quad[size_t(i)]) << i;
        }
    }
    // Odd cells: the half diagonal and its share are each rounded half up.
    g.setSize(QSize(7 * 101, 4 * 101));
    g.resetCorners();
    g.pointMoved(-1);
    g.setPatchQuad(0, 0, 0.5);
    EXPECT_EQ(g.patchQuadPoint(0), QPoint(26, 26));
    EXPECT_EQ(g.patchQuadPoint(2), QPoint(75, 75));
}

TEST(PatchGrid, MapsTheQuadAsQTransformMapsPoints)
{
    PatchGrid g;
    g.setSize(QSize(700, 400));
    g.setLayout(4, 7, 1.0);
    g.resetCorners();
    g.pointMoved(-1);
    g.setPatchQuad(5, 3, 0.7);
    QTransform projective;
    QPolygonF from, to;
    from << QPointF(0, 0) << QPointF(700, 0) << QPointF(700, 400) << QPointF(0, 400);
    to << QPointF(10, 20) << QPointF(650, 5) << QPointF(690, 390) << QPointF(30, 370);
    ASSERT_TRUE(QTransform::quadToQuad(from, to, projective));
    for (const QTransform& t : {QTransform(), QTransform::fromScale(0.5, 0.25), QTransform().rotate(17).translate(3, 9),
                                projective}) {
        g.mapPatchQuad(t);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g.mappedQuadPoint(i), t.map(g.patchQuadPoint(i))) << i;
        }
    }
}

// Without rows or columns there are no cells: every crossing collapses onto
// the centre instead of dividing by zero.
TEST(PatchGrid, EmptyLayoutCollapsesEveryCrossingOntoTheCentre)
{
    PatchGrid g = freshGrid();
    g.setPoint(8, QPoint(2900, 2100));
    g.setLayout(0, 0, 1.0);
    EXPECT_EQ(g.patchCorner(0, 0), QPoint(2900, 2100));
    EXPECT_EQ(g.patchCorner(3, 5), QPoint(2900, 2100));
    g.setLayout(0, 4, 1.0);
    EXPECT_EQ(g.patchCorner(2, 3), QPoint(2900, 2100));
}
