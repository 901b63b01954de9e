// The chart search on rendered shots of the ColorChecker 24: a dark frame
// with gaps between the patches, on a card, on a background, placed by a
// known quadrilateral (turned any way, in perspective, small, filling the
// frame), seen through other lights and conversions. Where the chart is,
// every patch's centre is found within a quarter pitch and cell (0, 0) is
// the dark skin whichever way the chart lies; where it is not (no chart,
// other grids, the chart's colours in another arrangement), nothing is.
#include "ColorCheckerCells.h"

#include "charts/ChartSearch.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <random>

namespace {

struct Drawing {
    QSize picture{480, 360};
    // Where the chart's outline (its patches widened by half a gap) lies:
    // top-left, top-right, bottom-left, bottom-right.
    QPointF corners[4] = {{90, 80}, {390, 80}, {90, 280}, {390, 280}};
    double gap = 0.15;      // between patches, in pitches
    int cardMargin = 1;     // a white card around the frame, in gaps
    QColor background = QColor(150, 130, 110);
    // Which patch each cell shows (row-major); empty: the chart's own order.
    std::vector<int> arrangement;
    std::function<void(QPainter&)> extra;     // drawn after the chart
    std::function<QRgb(QRgb)> look;           // the light or conversion
    int noise = 0;
};

// The chart as the drawing lays it, and where its cell centres lie.
QImage render(const Drawing& d, QTransform* chartToPicture = nullptr)
{
    QImage img(d.picture, QImage::Format_RGB32);
    img.fill(d.background);
    QPolygonF unit, quad;
    unit << QPointF(0, 0) << QPointF(6, 0) << QPointF(6, 4) << QPointF(0, 4);
    quad << d.corners[0] << d.corners[1] << d.corners[3] << d.corners[2];
    QTransform t;
    EXPECT_TRUE(QTransform::quadToQuad(unit, quad, t));
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setTransform(t);
        const double g = d.gap, card = d.cardMargin * g;
        p.fillRect(QRectF(-g - card, -g - card, 6 + 2 * (g + card), 4 + 2 * (g + card)), QColor(235, 235, 230));
        p.fillRect(QRectF(-g, -g, 6 + 2 * g, 4 + 2 * g), QColor(28, 28, 30));
        for (int cell = 0; cell < 24; ++cell) {
            const int shown = d.arrangement.empty() ? cell : d.arrangement[size_t(cell)];
            p.fillRect(QRectF(cell % 6 + g / 2, cell / 6 + g / 2, 1 - g, 1 - g), colorchecker::srgb(shown));
        }
        if (d.extra) {
            p.resetTransform();
            d.extra(p);
        }
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> jitter(-d.noise, d.noise);
    for (int y = 0; y < img.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            QRgb c = d.look ? d.look(line[x]) : line[x];
            if (d.noise)
                c = qRgb(std::clamp(qRed(c) + jitter(rng), 0, 255), std::clamp(qGreen(c) + jitter(rng), 0, 255),
                         std::clamp(qBlue(c) + jitter(rng), 0, 255));
            line[x] = c;
        }
    }
    if (chartToPicture)
        *chartToPicture = t;
    return img;
}

Drawing turned(double degrees, Drawing d = {})
{
    QTransform r;
    r.translate(d.picture.width() / 2.0, d.picture.height() / 2.0).rotate(degrees);
    r.translate(-d.picture.width() / 2.0, -d.picture.height() / 2.0);
    for (QPointF& p : d.corners)
        p = r.map(p);
    return d;
}

// The found placement's cell centres lie within a quarter pitch of the drawn ones.
testing::AssertionResult placedOnTheChart(const ChartFit& fit, const QTransform& drawn)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            const QPointF want = drawn.map(QPointF(c + 0.5, r + 0.5));
            const QPointF got = fit.toShot.map(QPointF(c + 0.5, r + 0.5));
            const double pitch = std::min(QLineF(drawn.map(QPointF(c, r)), drawn.map(QPointF(c + 1, r))).length(),
                                          QLineF(drawn.map(QPointF(c, r)), drawn.map(QPointF(c, r + 1))).length());
            if (QLineF(want, got).length() >= 0.25 * pitch)
                return testing::AssertionFailure() << "cell " << c << "," << r << " found at " << got.x() << ","
                                                   << got.y() << ", drawn at " << want.x() << "," << want.y();
        }
    return testing::AssertionSuccess();
}

} // namespace

TEST(ChartSearch, FindsTheChartWhereverItLies)
{
    Drawing perspective; // the right side farther off, the chart seen from the left
    perspective.corners[1] = {380, 105};
    perspective.corners[3] = {380, 250};
    Drawing steep = perspective;
    steep.corners[0] = {60, 60};
    steep.corners[2] = {70, 320};
    Drawing clutter;
    clutter.extra = [](QPainter& p) {
        for (int i = 0; i < 12; ++i) {
            p.fillRect(QRectF(10 + 38 * i, 12, 26, 26), QColor::fromHsv(i * 30, 200, 220));
            p.fillRect(QRectF(12 + 38 * i, 310, 30, 30), QColor::fromHsv(i * 25, 120, 120 + 10 * (i % 5)));
        }
    };
    Drawing fillsTheFrame; // the chart's frame at the picture's edge, no card
    fillsTheFrame.cardMargin = 0;
    fillsTheFrame.corners[0] = {4, 4};
    fillsTheFrame.corners[1] = {476, 4};
    fillsTheFrame.corners[2] = {4, 356};
    fillsTheFrame.corners[3] = {476, 356};
    Drawing warm;
    warm.look = [](QRgb c) { return qRgb(qRed(c), qGreen(c) * 3 / 4, qBlue(c) * 2 / 5); };
    Drawing narrowBand; // light of one colour: all green
    narrowBand.look = [](QRgb c) { return qRgb(0, (3 * qRed(c) + 6 * qGreen(c) + qBlue(c)) / 13, 0); };
    Drawing converted; // channels mixed by a colour conversion
    converted.look = [](QRgb c) {
        return qRgb(std::min(255, (9 * qRed(c) + 2 * qGreen(c) + qBlue(c)) / 11),
                    std::min(255, (qRed(c) + 7 * qGreen(c)) / 8), std::min(255, (2 * qGreen(c) + 9 * qBlue(c)) / 11));
    };
    Drawing noisy = turned(7);
    noisy.noise = 12;
    Drawing dim; // under-exposed: the dark patches lost in the frame
    dim.look = [](QRgb c) { return qRgb(qRed(c) / 3, qGreen(c) / 3, qBlue(c) / 3); };

    struct Case {
        const char* name;
        Drawing drawing;
    };
    const Case cases[] = {
        {"upright", Drawing()},
        {"turned 20 degrees clockwise", turned(20)},
        {"turned 20 degrees anticlockwise", turned(-20)},
        {"on its side", turned(90)},
        {"upside down", turned(180)},
        {"on its other side, turned a little more", turned(-97)},
        {"in perspective", perspective},
        {"in steep perspective", steep},
        {"among coloured squares", clutter},
        {"filling the picture", fillsTheFrame},
        {"under warm light", warm},
        {"under light of one colour", narrowBand},
        {"through a colour conversion", converted},
        {"noisy", noisy},
        {"dim", dim},
    };
    const ChartCellFacts facts = colorchecker::facts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTransform drawn;
        const QImage picture = render(c.drawing, &drawn);
        ChartSearchStats stats;
        const std::vector<ChartFit> fits = searchChart(picture, facts, &stats);
        ASSERT_FALSE(fits.empty());
        EXPECT_TRUE(placedOnTheChart(fits.front(), drawn));
        EXPECT_TRUE(fits.front().verdict.found);
        EXPECT_EQ(stats.reductions, std::vector<int>{1});
    }
}

// A chart small in a large picture is missed by the first search, made on
// the picture reduced to about 500 pixels, and found by a finer one; a
// chart the first search finds is not searched for again.
TEST(ChartSearch, SearchesFinerOnlyWhenTheFirstFindsNothing)
{
    struct Case {
        const char* name;
        double chartWidth;
        std::vector<int> reductions;
    };
    const Case cases[] = {{"large chart", 1200, {6}}, {"chart 120 pixels wide", 120, {6, 3}}};
    const ChartCellFacts facts = colorchecker::facts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing d;
        d.picture = QSize(3000, 2000);
        const double w = c.chartWidth, h = w * 4 / 6;
        d.corners[0] = {1000, 700};
        d.corners[1] = {1000 + w, 700};
        d.corners[2] = {1000, 700 + h};
        d.corners[3] = {1000 + w, 700 + h};
        d.noise = 3;
        QTransform drawn;
        const QImage picture = render(d, &drawn);
        ChartSearchStats stats;
        const std::vector<ChartFit> fits = searchChart(picture, facts, &stats);
        ASSERT_FALSE(fits.empty());
        EXPECT_TRUE(placedOnTheChart(fits.front(), drawn));
        EXPECT_EQ(stats.reductions, c.reductions);
    }
}

// Several orders of the reference searched together find for each what a
// search of that order alone finds, the picture searched once at each scale:
// the chart's own order, the chart turned half round, and an order that
// matches nothing (searched down to the finest scale).
TEST(ChartSearch, OrdersSearchedTogetherFindWhatEachFindsAlone)
{
    const ChartCellFacts facts = colorchecker::facts();
    auto reordered = [&](const std::vector<int>& cellOf) {
        ChartCellFacts f = facts;
        for (size_t i = 0; i < cellOf.size(); ++i) {
            const size_t from = size_t(cellOf[i]);
            f.lightness[i] = facts.lightness[from];
            f.a[i] = facts.a[from];
            f.b[i] = facts.b[from];
            f.neutral[i] = facts.neutral[from];
        }
        return f;
    };
    std::vector<int> halfRound(24), shuffled(24);
    for (int i = 0; i < 24; ++i)
        halfRound[size_t(i)] = 23 - i;
    std::iota(shuffled.begin(), shuffled.end(), 0);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(4));
    const std::vector<ChartCellFacts> orders = {facts, reordered(halfRound), reordered(shuffled)};

    Drawing d;
    d.picture = QSize(1100, 770);
    d.corners[0] = {300, 200};
    d.corners[1] = {600, 200};
    d.corners[2] = {300, 400};
    d.corners[3] = {600, 400};
    d.noise = 3;
    const QImage picture = render(d);
    ChartSearchStats stats;
    const std::vector<std::vector<ChartFit>> together = searchChartOrders(picture, orders, &stats);
    EXPECT_EQ(stats.reductions, (std::vector<int>{2, 1}));
    ASSERT_EQ(together.size(), orders.size());
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<ChartFit> alone = searchChart(picture, orders[k]);
        EXPECT_EQ(together[k].empty(), k == 2);
        ASSERT_EQ(together[k].size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(together[k][i].corners, alone[i].corners);
            EXPECT_EQ(together[k][i].reduction, alone[i].reduction);
        }
    }
}

// Pictures without the chart, or with something that looks like it, give
// no placement, at every scale.
TEST(ChartSearch, FindsNothingWhereTheChartIsNot)
{
    Drawing empty;
    empty.corners[0] = empty.corners[1] = empty.corners[2] = empty.corners[3] = {-500, -500};
    Drawing noise = empty;
    noise.noise = 60;
    Drawing keyboard = empty; // rows of like dark keys with light letters
    keyboard.background = QColor(60, 60, 62);
    keyboard.extra = [](QPainter& p) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 11; ++c) {
                p.fillRect(QRectF(20 + 40 * c + 8 * r, 40 + 45 * r, 34, 34), QColor(25, 25, 27));
                p.fillRect(QRectF(30 + 40 * c + 8 * r, 50 + 45 * r, 6, 10), QColor(200, 200, 200));
            }
    };
    Drawing mosaic = empty; // a larger grid of random colours
    mosaic.extra = [](QPainter& p) {
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> level(0, 255);
        p.fillRect(QRectF(30, 30, 420, 300), QColor(20, 20, 20));
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 12; ++c)
                p.fillRect(QRectF(36 + 35 * c, 36 + 37 * r, 29, 31), QColor(level(rng), level(rng), level(rng)));
    };
    Drawing shuffled; // the chart's colours in another order
    shuffled.arrangement = {23, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 0};
    std::shuffle(shuffled.arrangement.begin() + 6, shuffled.arrangement.end(), std::mt19937(9));
    Drawing mirrored; // the chart seen in a mirror
    for (int cell = 0; cell < 24; ++cell)
        mirrored.arrangement.push_back(cell / 6 * 6 + 5 - cell % 6);

    struct Case {
        const char* name;
        Drawing drawing;
    };
    const Case cases[] = {{"an even picture", empty},     {"noise", noise},
                          {"a keyboard", keyboard},       {"a grid of random colours", mosaic},
                          {"the chart's colours shuffled", shuffled}, {"the chart mirrored", mirrored}};
    const ChartCellFacts facts = colorchecker::facts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(searchChart(render(c.drawing), facts).empty());
    }
    EXPECT_TRUE(searchChart(QImage(), facts).empty());
    EXPECT_TRUE(searchChart(QImage(1, 1, QImage::Format_RGB32), facts).empty());
}

// Without a reference to judge light and dark by, only a lattice of the
// chart's own size, standing alone, is taken for the chart.
TEST(ChartSearch, WithoutAReferenceOnlyALatticeOfTheChartsSizeCounts)
{
    ChartCellFacts facts = colorchecker::facts();
    std::fill(facts.lightness.begin(), facts.lightness.end(), -1.0f);
    QTransform drawn;
    const std::vector<ChartFit> fits = searchChart(render(Drawing(), &drawn), facts);
    ASSERT_FALSE(fits.empty());
    // Upright or turned half round: without a reference both stand.
    ChartFit front = fits.front();
    if (!placedOnTheChart(front, drawn))
        front.toShot = QTransform::fromTranslate(6, 4).scale(-1, -1) * front.toShot;
    EXPECT_TRUE(placedOnTheChart(front, drawn));

    facts.columns = 7;
    facts.lightness.assign(28, -1.0f);
    facts.a.assign(28, 0.0f);
    facts.b.assign(28, 0.0f);
    facts.neutral.assign(28, false);
    EXPECT_TRUE(searchChart(render(Drawing()), facts).empty());
}
