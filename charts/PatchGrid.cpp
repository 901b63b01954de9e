// Placement of the nine control points and the patch cells they span.
#include "charts/PatchGrid.h"

#include <QPointF>
#include <QTransform>

#include <climits>
#include <cmath>

namespace {

// x rounded to the nearest integer, halves upward (as qRound), kept inside
// int; NaN gives 0. Points from a tag file may lie anywhere in int, so sums
// and differences of them are formed in double before they come back here.
int roundHalfUp(double x)
{
    if (std::isnan(x))
        return 0;
    const double r = std::floor(x + 0.5);
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

// Truncation toward zero of x + 0.5, the rounding of the grid-line
// interpolation, as a float for the next step.
float truncateHalf(float x)
{
    return float(std::trunc(double(x) + 0.5));
}

int floatToInt(float x)
{
    if (std::isnan(x))
        return 0;
    if (x >= 2147483648.0f)
        return INT_MAX;
    if (x <= -2147483648.0f)
        return INT_MIN;
    return int(x);
}

QPoint midpoint(const QPoint& a, const QPoint& b)
{
    return QPoint(roundHalfUp((double(a.x()) + b.x()) * 0.5), roundHalfUp((double(a.y()) + b.y()) * 0.5));
}

// The rounded mean of the four midpoints.
QPoint meanOfMidpoints(const QPoint* points)
{
    const double x = (double(points[1].x()) + points[3].x() + points[5].x() + points[7].x()) * 0.25;
    const double y = (double(points[1].y()) + points[3].y() + points[5].y() + points[7].y()) * 0.25;
    return QPoint(roundHalfUp(x), roundHalfUp(y));
}

// Half of b - a per coordinate, rounded.
QPoint halfDifference(const QPoint& a, const QPoint& b)
{
    return QPoint(roundHalfUp((double(b.x()) - a.x()) * 0.5), roundHalfUp((double(b.y()) - a.y()) * 0.5));
}

// p + sign * d * k per coordinate, the product rounded.
QPoint offset(const QPoint& p, const QPoint& d, double k, int sign)
{
    return QPoint(roundHalfUp(double(p.x()) + sign * double(roundHalfUp(d.x() * k))),
                  roundHalfUp(double(p.y()) + sign * double(roundHalfUp(d.y() * k))));
}

// Midpoints and the two corners each lies between.
constexpr int kMidpoints[4][3] = {{1, 0, 2}, {3, 2, 4}, {5, 4, 6}, {7, 6, 0}};

// Top-left, top-right, bottom-left and bottom-right points of the quadrants
// top left, top right, bottom right and bottom left.
constexpr int kQuadrants[4][4] = {{0, 1, 7, 8}, {1, 2, 8, 3}, {8, 3, 5, 4}, {7, 8, 6, 5}};

} // namespace

void PatchGrid::resetCorners()
{
    points_[0] = QPoint(0, 0);
    points_[2] = QPoint(size_.width(), 0);
    points_[4] = QPoint(size_.width(), size_.height());
    points_[6] = QPoint(0, size_.height());
}

void PatchGrid::rebuildMidpoints()
{
    for (const auto& m : kMidpoints)
        points_[m[0]] = midpoint(points_[m[1]], points_[m[2]]);
    points_[8] = meanOfMidpoints(points_);
}

void PatchGrid::pointMoved(int index)
{
    if (index == -1)
        rebuildMidpoints();
    if (stage_ == 0) {
        // The upright rectangle: a corner drags its neighbours' x or y.
        auto follow = [this](int to, bool takeX, int from) {
            if (fixed_[to])
                return;
            if (takeX)
                points_[to].setX(points_[from].x());
            else
                points_[to].setY(points_[from].y());
        };
        switch (index) {
        case 0:
            follow(2, false, 0);
            follow(6, true, 0);
            break;
        case 2:
            follow(0, false, 2);
            follow(4, true, 2);
            break;
        case 4:
            follow(2, true, 4);
            follow(6, false, 4);
            break;
        case 6:
            follow(4, false, 6);
            follow(0, true, 6);
            break;
        default:
            break;
        }
        rebuildMidpoints();
    } else {
        // The bent mask: only the midpoints beside a moved corner follow.
        for (const auto& m : kMidpoints) {
            if ((index == m[1] || index == m[2]) && !fixed_[m[0]])
                points_[m[0]] = midpoint(points_[m[1]], points_[m[2]]);
        }
    }
    updateCenter();
}

void PatchGrid::setLayout(int rows, int columns, double scale)
{
    rows_ = rows;
    columns_ = columns;
    scale_ = scale;
}

void PatchGrid::updateCenter()
{
    if (!fixed_[8])
        points_[8] = meanOfMidpoints(points_);
}

void PatchGrid::setCorners(QPoint topLeft, QPoint topRight, QPoint bottomLeft, QPoint bottomRight)
{
    setStageOne();
    const int order[4] = {0, 2, 6, 4};
    const QPoint given[4] = {topLeft, topRight, bottomLeft, bottomRight};
    for (int k = 0; k < 4; ++k) {
        points_[order[k]] = given[k];
        fixed_[order[k]] = true;
    }
    pointMoved(-1);
}

QPoint& PatchGrid::point(int index)
{
    if (validIndex(index))
        return points_[index];
    scratch_ = QPoint();
    return scratch_;
}

void PatchGrid::setPoint(int index, const QPoint& p)
{
    if (validIndex(index))
        points_[index] = p;
}

void PatchGrid::setPointClamped(int index, QPoint p)
{
    // Upper bound first, so an invalid size clamps to 0 like a negative value.
    p.setX(std::max(0, std::min(p.x(), size_.width())));
    p.setY(std::max(0, std::min(p.y(), size_.height())));
    setPoint(index, p);
}

bool PatchGrid::noneFixed() const
{
    for (bool f : fixed_) {
        if (f)
            return false;
    }
    return true;
}

void PatchGrid::clearFixed()
{
    for (bool& f : fixed_)
        f = false;
}

bool PatchGrid::isFixed(int index) const
{
    return validIndex(index) && fixed_[index];
}

void PatchGrid::setFixed(int index)
{
    if (validIndex(index))
        fixed_[index] = true;
}

void PatchGrid::setStageOne()
{
    stage_ = 0;
    for (int i : {1, 3, 5, 7, 8})
        fixed_[i] = false;
}

void PatchGrid::setStageTwo()
{
    stage_ = 1;
}

void PatchGrid::assign(const PatchGridIF* other)
{
    const auto* grid = dynamic_cast<const PatchGrid*>(other);
    if (!grid || grid == this)
        return;
    size_ = grid->size_;
    rows_ = grid->rows_;
    columns_ = grid->columns_;
    for (int i = 0; i < kPointCount; ++i) {
        points_[i] = grid->points_[i];
        fixed_[i] = grid->fixed_[i];
    }
    stage_ = grid->stage_;
}

QPoint PatchGrid::interpolate(const QPoint& topLeft, const QPoint& topRight, const QPoint& bottomLeft,
                              const QPoint& bottomRight, float u, float v, int /*quadrant*/) const
{
    // Single precision as the placement has always been computed, so stored
    // placements sample the same pixels.
    const float hc = float(columns_ * 0.5);
    const float hr = float(rows_ * 0.5);
    const bool across = hc > 0.0f;
    const bool down = hr > 0.0f;

    const float xTop = across ? truncateHalf(float(double(topRight.x()) - topLeft.x()) / hc * u + float(topLeft.x()))
                              : float(topLeft.x());
    const float xBottom = across ? truncateHalf(float(double(bottomRight.x()) - bottomLeft.x()) / hc * u +
                                                float(bottomLeft.x()))
                                 : float(bottomLeft.x());
    const float x = down ? truncateHalf((xTop * (hr - v) + xBottom * v) / hr) : xTop;

    const float yLeft = down ? truncateHalf(float(double(bottomLeft.y()) - topLeft.y()) / hr * v + float(topLeft.y()))
                             : float(topLeft.y());
    const float yRight = down ? truncateHalf(float(double(bottomRight.y()) - topRight.y()) / hr * v +
                                             float(topRight.y()))
                              : float(topRight.y());
    const float y = across ? truncateHalf((yLeft * (hc - u) + yRight * u) / hc) : yLeft;

    return QPoint(floatToInt(x), floatToInt(y));
}

QPoint PatchGrid::patchCorner(unsigned column, unsigned row) const
{
    const double halfColumns = columns_ * 0.5;
    const double halfRows = rows_ * 0.5;
    const bool left = halfColumns > column;
    const bool top = halfRows > row;
    const float u = left ? float(column) : float(column - halfColumns);
    const float v = top ? float(row) : float(row - halfRows);
    const int quadrant = top ? (left ? 0 : 1) : (left ? 3 : 2);
    const int* q = kQuadrants[quadrant];
    return interpolate(points_[q[0]], points_[q[1]], points_[q[2]], points_[q[3]], u, v, quadrant + 1);
}

void PatchGrid::setPatchQuad(unsigned column, unsigned row, double fraction)
{
    const QPoint a = patchCorner(column, row);
    const QPoint b = patchCorner(column + 1, row);
    const QPoint c = patchCorner(column, row + 1);
    const QPoint d = patchCorner(column + 1, row + 1);
    const QPoint d1 = halfDifference(a, d);
    const QPoint d2 = halfDifference(b, c);
    const double k = 1.0 - fraction;
    patchQuad_[0] = offset(a, d1, k, 1);
    patchQuad_[1] = offset(b, d2, k, 1);
    patchQuad_[2] = offset(d, d1, k, -1);
    patchQuad_[3] = offset(c, d2, k, -1);
    for (int i = 0; i < 4; ++i)
        mappedQuad_[i] = patchQuad_[i];
}

void PatchGrid::mapPatchQuad(const QTransform& transform)
{
    for (int i = 0; i < 4; ++i) {
        const QPointF p = transform.map(QPointF(patchQuad_[i]));
        mappedQuad_[i] = QPoint(roundHalfUp(p.x()), roundHalfUp(p.y()));
    }
}

QPoint PatchGrid::patchQuadPoint(int index) const
{
    return index >= 0 && index < 4 ? patchQuad_[index] : QPoint();
}

QPoint PatchGrid::mappedQuadPoint(int index) const
{
    return index >= 0 && index < 4 ? mappedQuad_[index] : QPoint();
}
