#pragma once
// The steps of the chart search, apart for tests: the picture reduced by
// averaging, its areas of even colour, and plane projections fitted to
// points.

#include <QImage>
#include <QPointF>

#include <array>
#include <vector>

namespace chartsearch {

// The picture with each block of reduction x reduction pixels averaged, as
// RGB32; a reduction of 1 gives the picture in that format.
QImage reducedPicture(const QImage& picture, int reduction);

// An area of even colour: its size, centre, second moments (of the area as
// a shape, so a square of side s has s * s / 12 along both axes), mean
// colour and bounding box.
struct Region {
    int area = 0;
    double cx = 0, cy = 0;
    double xx = 0, xy = 0, yy = 0;
    double mean[3] = {0, 0, 0};
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The areas of even colour that could be patches: compact (squares and
// quadrilaterals near them), not touching the picture's edge, of at least
// `leastArea` pixels. Colours are compared channel by channel, each
// channel on the scale of its own brightest values, so neither the light's
// colour nor a colour conversion hides a patch's edge.
std::vector<Region> evenRegions(const QImage& picture, int leastArea);

// A projection of the plane (3 x 3, row-major, acting on (x, y, 1)).
struct Projection {
    std::array<double, 9> m{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    QPointF map(double x, double y) const;
    bool inverted(Projection& inverse) const;
};

// Solves the n x n system `a` (row-major) x = `b` by elimination with
// partial pivoting, leaving x in `b` (`a` is spent); false when singular.
bool solve(std::vector<double>& a, std::vector<double>& b, int n);

// The projection that takes `from` to `to` best in the least-squares sense
// (at least four points, not all on one line); false when there is none.
bool fitProjection(const std::vector<QPointF>& from, const std::vector<QPointF>& to, Projection& out);

} // namespace chartsearch
