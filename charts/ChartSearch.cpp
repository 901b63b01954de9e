// The chart search: areas of even colour linked into lattices, the chart's
// rows and columns laid over each lattice in every way it can lie, and the
// placements that pass the check of their cells.
#include "charts/ChartSearch.h"
#include "charts/ChartSearch_p.h"

#include "charts/ChartFinder.h"

#include <QLineF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

using namespace chartsearch;

namespace {

// The first search looks at a picture of about this many pixels across.
constexpr int kSearchSide = 500;
// The finest search looks at no more pixels than this.
constexpr double kFinestPixels = 3.2e6;
// A patch covers at least this many pixels of the picture searched; the
// patches of a chart small in the shot are looked for in a finer picture.
constexpr int kLeastPatchArea = 8;
// Neighbouring patches lie this far apart, in patch sides (patch and gap).
constexpr double kLeastPitch = 0.95;
constexpr double kMostPitch = 2.1;
// Neighbouring patches differ in area by at most this factor.
constexpr double kMostAreaRatio = 2.0;
// A step counts as one along the lattice when it lands this close (in
// steps) to a lattice point.
constexpr double kStepTolerance = 0.3;
// A patch lies on the fitted lattice when within this share of a pitch.
constexpr double kOnLattice = 0.3;
// The finder of runs of even colour looks at pictures up to this size.
constexpr int kRunFinderSide = 2 * kSearchSide;
// At most this many placements of the chart are tried over one lattice.
constexpr int kMostWindows = 400;

struct Node {
    int region = -1;
    int a = 0, b = 0;
};

// One stretch of lattice: its patches with their lattice points, and the
// projection from lattice points to pixels.
struct Lattice {
    std::vector<Node> nodes;
    Projection toPicture;
    int aMin = 0, aMax = 0, bMin = 0, bMax = 0;
};

double areaRatio(const Region& p, const Region& q)
{
    return double(std::max(p.area, q.area)) / double(std::max(1, std::min(p.area, q.area)));
}

// The step from p to q measured in patch sides along the patches' own
// axes (their mean moments), so perspective and shear do not matter.
double stepInSides(const Region& p, const Region& q)
{
    const double xx = 0.5 * (p.xx + q.xx), xy = 0.5 * (p.xy + q.xy), yy = 0.5 * (p.yy + q.yy);
    const double det = xx * yy - xy * xy;
    if (!(det > 0))
        return qInf();
    const double dx = q.cx - p.cx, dy = q.cy - p.cy;
    // dᵀ Σ⁻¹ d / 12: a square of side s has Σ = s² / 12.
    const double m = (yy * dx * dx - 2 * xy * dx * dy + xx * dy * dy) / det;
    return std::sqrt(m / 12.0);
}

// What the search sees in one picture, whatever chart it looks for: the
// areas of even colour that could be patches, which of them lie as
// neighbours on a lattice would, and the picture's noise.
struct SeenPicture {
    explicit SeenPicture(const QImage& reduced);

    QImage picture;
    std::vector<Region> regions;
    std::vector<std::vector<int>> links;
    double noise = 0;
};

SeenPicture::SeenPicture(const QImage& reduced)
    : picture(reduced), regions(evenRegions(reduced, kLeastPatchArea)), noise(pictureNoise(reduced))
{
    const size_t n = regions.size();
    links.assign(n, {});
    std::vector<size_t> byX(n);
    for (size_t i = 0; i < n; ++i)
        byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return regions[a].cx < regions[b].cx; });
    for (size_t s = 0; s < n; ++s) {
        const Region& p = regions[byX[s]];
        const double reach = kMostPitch * 2.0 * std::sqrt(double(p.area)) + 2.0;
        for (size_t t = s + 1; t < n; ++t) {
            const Region& q = regions[byX[t]];
            if (q.cx - p.cx > reach)
                break;
            if (std::fabs(q.cy - p.cy) > reach || areaRatio(p, q) > kMostAreaRatio)
                continue;
            const double d = stepInSides(p, q);
            if (d >= kLeastPitch && d <= kMostPitch) {
                links[byX[s]].push_back(int(byX[t]));
                links[byX[t]].push_back(int(byX[s]));
            }
        }
    }
}

class LatticeSearch {
public:
    LatticeSearch(const SeenPicture& seen, const ChartCellFacts& facts)
        : picture_(seen.picture), facts_(facts), regions_(seen.regions), noise_(seen.noise), links_(seen.links)
    {
    }

    std::vector<ChartFit> run() const;

private:
    bool grow(int seed, Lattice& lattice, std::vector<char>& used) const;
    bool fit(Lattice& lattice) const;
    void extend(Lattice& lattice) const;
    void tryPlacements(const Lattice& lattice, std::vector<ChartFit>& fits) const;
    void tryOutline(const std::array<QPointF, 4>& corners, std::vector<ChartFit>& fits) const;
    bool judge(const std::function<QPointF(double, double)>& cellPoint, ChartFit& fit) const;

    const QImage& picture_;
    const ChartCellFacts& facts_;
    const std::vector<Region>& regions_;
    const double noise_;
    const std::vector<std::vector<int>>& links_;
};

// Gives lattice points to the patches reachable from `seed`, one step at a
// time along the two directions the seed's neighbours show; each patch
// passes its directions on, bent by the step that reached it, so the
// lattice follows perspective.
bool LatticeSearch::grow(int seed, Lattice& lattice, std::vector<char>& used) const
{
    const Region& s = regions_[size_t(seed)];
    // Two directions: the shortest step and the one most across it.
    int first = -1;
    double shortest = qInf();
    for (int j : links_[size_t(seed)]) {
        const double d = stepInSides(s, regions_[size_t(j)]);
        if (d < shortest) {
            shortest = d;
            first = j;
        }
    }
    if (first < 0)
        return false;
    const QPointF u0(regions_[size_t(first)].cx - s.cx, regions_[size_t(first)].cy - s.cy);
    int second = -1;
    double bestCos = 0.5;
    for (int j : links_[size_t(seed)]) {
        const QPointF e(regions_[size_t(j)].cx - s.cx, regions_[size_t(j)].cy - s.cy);
        const double len = std::hypot(e.x(), e.y()) * std::hypot(u0.x(), u0.y());
        const double c = std::fabs((e.x() * u0.x() + e.y() * u0.y()) / len);
        if (len > 0 && c < bestCos && stepInSides(s, regions_[size_t(j)]) < 1.4 * shortest) {
            bestCos = c;
            second = j;
        }
    }
    if (second < 0)
        return false;
    const QPointF v0(regions_[size_t(second)].cx - s.cx, regions_[size_t(second)].cy - s.cy);

    struct Visit {
        int region;
        int a, b;
        QPointF u, v;
    };
    std::vector<Visit> queue{{seed, 0, 0, u0, v0}};
    std::map<std::pair<int, int>, int> taken{{{0, 0}, seed}};
    std::vector<char> placed(regions_.size(), 0);
    placed[size_t(seed)] = 1;
    for (size_t q = 0; q < queue.size(); ++q) {
        const Visit at = queue[q];
        const Region& p = regions_[size_t(at.region)];
        const double det = at.u.x() * at.v.y() - at.u.y() * at.v.x();
        if (std::fabs(det) < 1e-9)
            continue;
        for (int j : links_[size_t(at.region)]) {
            if (placed[size_t(j)] || used[size_t(j)])
                continue;
            const QPointF e(regions_[size_t(j)].cx - p.cx, regions_[size_t(j)].cy - p.cy);
            const double alpha = (e.x() * at.v.y() - e.y() * at.v.x()) / det;
            const double beta = (at.u.x() * e.y() - at.u.y() * e.x()) / det;
            const int ra = int(std::lround(alpha)), rb = int(std::lround(beta));
            if (std::fabs(alpha - ra) > kStepTolerance || std::fabs(beta - rb) > kStepTolerance ||
                (ra == 0 && rb == 0) || std::abs(ra) > 1 || std::abs(rb) > 1)
                continue;
            const std::pair<int, int> point(at.a + ra, at.b + rb);
            if (taken.count(point))
                continue;
            taken[point] = j;
            placed[size_t(j)] = 1;
            Visit next{j, point.first, point.second, at.u, at.v};
            if (rb == 0)
                next.u = e / ra;
            if (ra == 0)
                next.v = e / rb;
            queue.push_back(next);
        }
    }
    lattice.nodes.clear();
    for (const Visit& v : queue)
        lattice.nodes.push_back({v.region, v.a, v.b});
    for (const Visit& v : queue)
        used[size_t(v.region)] = 1;
    return lattice.nodes.size() >= 4;
}

// Fits the projection to the lattice's patches, leaving out those far off
// it, and sets the lattice's extent.
bool LatticeSearch::fit(Lattice& lattice) const
{
    for (int round = 0; round < 3; ++round) {
        std::vector<QPointF> from, to;
        for (const Node& node : lattice.nodes) {
            from.emplace_back(node.a, node.b);
            to.emplace_back(regions_[size_t(node.region)].cx, regions_[size_t(node.region)].cy);
        }
        if (!fitProjection(from, to, lattice.toPicture))
            return false;
        std::vector<Node> kept;
        for (const Node& node : lattice.nodes) {
            const QPointF at = lattice.toPicture.map(node.a, node.b);
            const double pitch = 0.5 * (QLineF(at, lattice.toPicture.map(node.a + 1, node.b)).length() +
                                        QLineF(at, lattice.toPicture.map(node.a, node.b + 1)).length());
            const Region& r = regions_[size_t(node.region)];
            if (QLineF(at, QPointF(r.cx, r.cy)).length() <= kOnLattice * pitch)
                kept.push_back(node);
        }
        if (kept.size() == lattice.nodes.size())
            break;
        lattice.nodes = kept;
        if (lattice.nodes.size() < 4)
            return false;
    }
    lattice.aMin = lattice.aMax = lattice.nodes.front().a;
    lattice.bMin = lattice.bMax = lattice.nodes.front().b;
    for (const Node& node : lattice.nodes) {
        lattice.aMin = std::min(lattice.aMin, node.a);
        lattice.aMax = std::max(lattice.aMax, node.a);
        lattice.bMin = std::min(lattice.bMin, node.b);
        lattice.bMax = std::max(lattice.bMax, node.b);
    }
    // Patches in one line give no plane.
    return lattice.aMax > lattice.aMin && lattice.bMax > lattice.bMin;
}

// Takes in patches that lie on the fitted lattice within the chart's reach
// though no step led to them (a neighbour lost in the frame's colour).
void LatticeSearch::extend(Lattice& lattice) const
{
    Projection back;
    if (!lattice.toPicture.inverted(back))
        return;
    const int reach = std::max(facts_.rows, facts_.columns);
    std::map<std::pair<int, int>, int> taken;
    std::vector<int> areas;
    for (const Node& node : lattice.nodes) {
        taken[{node.a, node.b}] = node.region;
        areas.push_back(regions_[size_t(node.region)].area);
    }
    std::nth_element(areas.begin(), areas.begin() + long(areas.size() / 2), areas.end());
    const double typical = areas[areas.size() / 2];
    bool added = false;
    for (size_t i = 0; i < regions_.size(); ++i) {
        const Region& r = regions_[i];
        if (r.area > kMostAreaRatio * typical || r.area * kMostAreaRatio < typical)
            continue;
        const QPointF at = back.map(r.cx, r.cy);
        const int a = int(std::lround(at.x())), b = int(std::lround(at.y()));
        if (std::fabs(at.x() - a) > kOnLattice * 0.7 || std::fabs(at.y() - b) > kOnLattice * 0.7)
            continue;
        if (a < lattice.aMax - reach || a > lattice.aMin + reach || b < lattice.bMax - reach ||
            b > lattice.bMin + reach || taken.count({a, b}))
            continue;
        taken[{a, b}] = int(i);
        lattice.nodes.push_back({int(i), a, b});
        added = true;
    }
    if (added)
        fit(lattice);
}

bool LatticeSearch::judge(const std::function<QPointF(double, double)>& cellPoint, ChartFit& fit) const
{
    const std::vector<CellSample> cells = sampleCells(picture_, facts_.rows, facts_.columns, cellPoint);
    fit.verdict = judgeGrid(cells, facts_, noise_);
    return fit.verdict.found;
}

// Every way the chart's cells can lie over the lattice: four turns (never
// mirrored), and for each every shift that keeps the found patches and the
// chart together (the chart covers them all, or they cover the chart).
void LatticeSearch::tryPlacements(const Lattice& lattice, std::vector<ChartFit>& fits) const
{
    const int C = facts_.columns, R = facts_.rows;
    // Which way round the lattice's axes run in the picture.
    const double ca = 0.5 * (lattice.aMin + lattice.aMax), cb = 0.5 * (lattice.bMin + lattice.bMax);
    const QPointF o = lattice.toPicture.map(ca, cb);
    const QPointF da = lattice.toPicture.map(ca + 1, cb) - o, db = lattice.toPicture.map(ca, cb + 1) - o;
    const int hand = da.x() * db.y() - da.y() * db.x() > 0 ? 1 : -1;
    // Lattice step per chart column and per chart row, for the four turns.
    const int turns[4][4] = {{1, 0, 0, 1}, {0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}};
    int tried = 0;
    for (const auto& t : turns) {
        // (a, b) = origin + column * (t0, t1) + row * (t2, t3); mirrored in
        // b when the lattice's axes are left-handed in the picture.
        const int m0 = t[0], m1 = t[1] * hand, m2 = t[2], m3 = t[3] * hand;
        const int wa = std::abs(m0) * C + std::abs(m2) * R, wb = std::abs(m1) * C + std::abs(m3) * R;
        const int aLo = std::min(lattice.aMin, lattice.aMax - wa + 1), aHi = std::max(lattice.aMin, lattice.aMax - wa + 1);
        const int bLo = std::min(lattice.bMin, lattice.bMax - wb + 1), bHi = std::max(lattice.bMin, lattice.bMax - wb + 1);
        for (int A = aLo; A <= aHi; ++A) {
            for (int B = bLo; B <= bHi; ++B) {
                if (++tried > kMostWindows)
                    return;
                // The lattice point of cell (0, 0).
                const int oa = A + std::max(0, -(m0 * (C - 1) + m2 * (R - 1)));
                const int ob = B + std::max(0, -(m1 * (C - 1) + m3 * (R - 1)));
                const Projection& h = lattice.toPicture;
                auto cellPoint = [&](double u, double v) {
                    const double cu = u - 0.5, cv = v - 0.5;
                    return h.map(oa + m0 * cu + m2 * cv, ob + m1 * cu + m3 * cv);
                };
                ChartFit fit;
                for (const Node& node : lattice.nodes)
                    if (node.a >= A && node.a < A + wa && node.b >= B && node.b < B + wb)
                        ++fit.patchesSeen;
                    else
                        ++fit.patchesBeyond;
                // Half a chart or more of the same lattice beyond the
                // placement: a part of a larger chart, whose patches can
                // pass for this one's (a 4 x 6 window of a 14 x 10 chart
                // ranks its grays alike by chance), not this chart.
                if (2 * fit.patchesBeyond >= fit.patchesSeen)
                    continue;
                if (!judge(cellPoint, fit))
                    continue;
                // Without a reference only the lattice tells where the chart
                // lies: it must be the chart's, whole and alone.
                if (!facts_.hasReference() &&
                    (fit.patchesBeyond > 0 || lattice.aMax - lattice.aMin + 1 != wa ||
                     lattice.bMax - lattice.bMin + 1 != wb))
                    continue;
                fit.corners = {cellPoint(0, 0), cellPoint(C, 0), cellPoint(0, R), cellPoint(C, R)};
                fits.push_back(fit);
            }
        }
    }
}

// An outline from elsewhere (the finder of runs of even colour), in each
// way its corners can stand for the chart's.
void LatticeSearch::tryOutline(const std::array<QPointF, 4>& corners, std::vector<ChartFit>& fits) const
{
    const int C = facts_.columns, R = facts_.rows;
    // Top-left, top-right, bottom-right, bottom-left round the outline.
    const QPointF ring[4] = {corners[0], corners[1], corners[3], corners[2]};
    for (int turn = 0; turn < 4; ++turn) {
        // A quarter turn puts the chart's columns along the other sides: only
        // for charts as long as they are wide.
        if (turn % 2 == 1 && C != R)
            continue;
        QPolygonF quad;
        for (int k = 0; k < 4; ++k)
            quad << ring[(k + turn) % 4];
        QPolygonF square;
        square << QPointF(0, 0) << QPointF(C, 0) << QPointF(C, R) << QPointF(0, R);
        QTransform t;
        if (!QTransform::quadToQuad(square, quad, t))
            continue;
        ChartFit fit;
        if (!judge([&](double u, double v) { return t.map(QPointF(u, v)); }, fit))
            continue;
        fit.corners = {quad[0], quad[1], quad[3], quad[2]};
        fits.push_back(fit);
    }
}

std::vector<ChartFit> LatticeSearch::run() const
{
    std::vector<ChartFit> fits;
    if (facts_.rows <= 0 || facts_.columns <= 0)
        return fits;
    std::vector<char> used(regions_.size(), 0);
    // Seeds with the most neighbours first.
    std::vector<int> seeds;
    for (size_t i = 0; i < regions_.size(); ++i)
        if (links_[i].size() >= 2)
            seeds.push_back(int(i));
    std::stable_sort(seeds.begin(), seeds.end(),
                     [&](int a, int b) { return links_[size_t(a)].size() > links_[size_t(b)].size(); });
    for (int seed : seeds) {
        if (used[size_t(seed)])
            continue;
        Lattice lattice;
        if (!grow(seed, lattice, used) || !fit(lattice))
            continue;
        extend(lattice);
        tryPlacements(lattice, fits);
    }
    if (fits.empty() && std::max(picture_.width(), picture_.height()) <= kRunFinderSide) {
        // The finder of runs of even colour knows strips and a few layouts
        // of its own; its outline is judged like any other. It turns every
        // pixel into Lab: only small pictures.
        QImage copy = picture_.convertToFormat(QImage::Format_ARGB32);
        double xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
        if (findChartCorners(reinterpret_cast<uint32_t*>(copy.bits()), copy.width(), copy.height(), xs, ys, 4,
                             facts_.rows, facts_.columns) == 0) {
            std::array<QPointF, 4> corners;
            for (size_t k = 0; k < 4; ++k)
                corners[k] = QPointF(xs[k] * copy.width(), ys[k] * copy.height());
            tryOutline(corners, fits);
        }
    }
    // A chart is a lattice of its own: most patches covered and fewest of
    // the same lattice left out first (a part of a larger chart that looks
    // like this one comes after the chart itself), then the clearest verdict.
    std::stable_sort(fits.begin(), fits.end(), [](const ChartFit& a, const ChartFit& b) {
        const int ka = a.patchesSeen - a.patchesBeyond, kb = b.patchesSeen - b.patchesBeyond;
        if (ka != kb)
            return ka > kb;
        return a.verdict.score > b.verdict.score;
    });
    return fits;
}

// The corners of a grid bilinear between them whose cell centres come
// nearest, in the least-squares sense, to the centres `toShot` gives the
// cells; `outline` when there is no such fit.
std::array<QPointF, 4> straightGridCorners(const QTransform& toShot, int rows, int columns,
                                          const std::array<QPointF, 4>& outline)
{
    // Weights of the four corners at (u, v) of the unit square.
    std::vector<double> ata(16, 0.0), atx(4, 0.0), aty(4, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const double u = (c + 0.5) / columns, v = (r + 0.5) / rows;
            const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
            const QPointF target = toShot.map(QPointF(c + 0.5, r + 0.5));
            for (size_t i = 0; i < 4; ++i) {
                atx[i] += w[i] * target.x();
                aty[i] += w[i] * target.y();
                for (size_t j = 0; j < 4; ++j)
                    ata[i * 4 + j] += w[i] * w[j];
            }
        }
    // The normal equations, once for x and once for y.
    std::vector<double> forY = ata;
    if (!solve(ata, atx, 4) || !solve(forY, aty, 4))
        return outline;
    std::array<QPointF, 4> corners;
    for (size_t i = 0; i < 4; ++i) {
        corners[i] = QPointF(atx[i], aty[i]);
        if (!std::isfinite(corners[i].x()) || !std::isfinite(corners[i].y()))
            return outline;
    }
    return corners;
}

// The placements of the chart `facts` describes in `seen`, the picture
// reduced by `d`, in pixels of the picture.
std::vector<ChartFit> fitsIn(const SeenPicture& seen, int d, const ChartCellFacts& facts)
{
    std::vector<ChartFit> fits = LatticeSearch(seen, facts).run();
    // Pixel centres of the reduced picture in the picture's pixels.
    auto up = [d](const QPointF& p) { return QPointF((p.x() + 0.5) * d - 0.5, (p.y() + 0.5) * d - 0.5); };
    for (ChartFit& fit : fits) {
        for (QPointF& p : fit.corners)
            p = up(p);
        QPolygonF square, quad;
        square << QPointF(0, 0) << QPointF(facts.columns, 0) << QPointF(facts.columns, facts.rows)
               << QPointF(0, facts.rows);
        quad << fit.corners[0] << fit.corners[1] << fit.corners[3] << fit.corners[2];
        QTransform::quadToQuad(square, quad, fit.toShot);
        fit.gridCorners = straightGridCorners(fit.toShot, facts.rows, facts.columns, fit.corners);
        fit.picture = seen.picture;
        fit.reduction = d;
    }
    return fits;
}

} // namespace

std::vector<ChartFit> searchChart(const QImage& shot, const ChartCellFacts& facts, ChartSearchStats* stats)
{
    return std::move(searchChartOrders(shot, {facts}, stats).front());
}

std::vector<std::vector<ChartFit>> searchChartOrders(const QImage& shot, const std::vector<ChartCellFacts>& orders,
                                                     ChartSearchStats* stats)
{
    std::vector<std::vector<ChartFit>> found(orders.size());
    if (shot.isNull() || orders.empty())
        return found;
    const int longer = std::max(shot.width(), shot.height());
    int d = std::max(1, longer / kSearchSide);
    const int finest =
        std::max(1, int(std::ceil(std::sqrt(double(shot.width()) * double(shot.height()) / kFinestPixels))));
    const QImage rgb = reducedPicture(shot, 1);
    for (;;) {
        if (stats)
            stats->reductions.push_back(d);
        const QImage reduced = reducedPicture(rgb, d);
        if (!reduced.isNull()) {
            // The picture is reduced and its areas found once for all the
            // orders still looked for.
            const SeenPicture seen(reduced);
            for (size_t k = 0; k < orders.size(); ++k)
                if (found[k].empty())
                    found[k] = fitsIn(seen, d, orders[k]);
        }
        const bool all = std::none_of(found.begin(), found.end(), [](const auto& fits) { return fits.empty(); });
        if (all || d <= finest)
            return found;
        d = std::max(finest, d / 2);
    }
}
