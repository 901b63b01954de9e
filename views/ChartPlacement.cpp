#include "views/ChartPlacement.h"

#include "charts/PatchGrid.h"
#include "colour/ColourConversions.h"
#include "jobs/TargetDescription.h"

#include <QImage>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace chartplacement {

namespace {

CornerFractions rectangle(double left, double top, double right, double bottom)
{
    return {QPointF(left, top), QPointF(right, top), QPointF(left, bottom), QPointF(right, bottom)};
}

} // namespace

bool isFewPatchChart(const TargetDescription& description)
{
    QString model = description.model;
    model.remove(QLatin1Char(' '));
    return description.patches < 10 || model.contains(QLatin1String("ISO12641-2"));
}

CornerFractions fewPatchCorners()
{
    return rectangle(0.05, 0.03, 0.95, 0.97);
}

CornerFractions chartDataCorners(int columns, int rows)
{
    const double width = 100.0 * columns + 40.0;
    const double height = 100.0 * rows + 40.0;
    return rectangle(20.0 / width, 20.0 / height, (100.0 * columns + 20.0) / width, (100.0 * rows + 20.0) / height);
}

CornerFractions renderedChartCorners(const TargetDescription& description, const QSize& pictureSize)
{
    if (description.bottomRight.x() == 0 || pictureSize.isEmpty())
        return rectangle(0, 0, 1, 1);
    const double w = pictureSize.width(), h = pictureSize.height();
    auto fraction = [&](const QPoint& p) { return QPointF(p.x() / w, p.y() / h); };
    return {fraction(description.topLeft), fraction(description.topRight), fraction(description.bottomLeft),
            fraction(description.bottomRight)};
}

CornerFractions fallbackCorners()
{
    return rectangle(0.1, 0.1, 0.9, 0.9);
}

bool finderCornersPlausible(const CornerFractions& corners)
{
    double length[4];
    double direction[4];
    for (int i = 0; i < 4; ++i) {
        const QPointF step = corners[size_t((i + 1) % 4)] - corners[size_t(i)];
        float chroma = 0, hue = 0;
        labToLCh100(float(step.x()), float(step.y()), chroma, hue);
        length[i] = chroma;
        direction[i] = hue > 50 ? hue - 100 : hue;
    }
    auto ratioWithin = [](double a, double b) {
        const double ratio = a / std::max(b, 1e-7);
        return ratio > 0.6 && ratio < 1.5;
    };
    auto directionsAgree = [](double a, double b) { return std::fabs(std::fabs(a) - std::fabs(b)) / 100.0 < 0.3; };
    return ratioWithin(length[0], length[2]) && ratioWithin(length[1], length[3]) &&
           directionsAgree(direction[0], direction[2]) && directionsAgree(direction[1], direction[3]);
}

CornerFractions turnedHalfway(const CornerFractions& corners)
{
    CornerFractions turned;
    for (size_t i = 0; i < 4; ++i) {
        const QPointF& p = corners[3 - i];
        turned[i] = QPointF(1.0 - p.x(), 1.0 - p.y());
    }
    return turned;
}

QSize searchSize(const QSize& pictureSize)
{
    const int w = std::max(pictureSize.width(), 0);
    const int h = std::max(pictureSize.height(), 0);
    int d = std::max({w, h, 1}) / 500;
    if (d < 2)
        d = 1;
    return QSize(qRound(double(w) / d), qRound(double(h) / d));
}

QPoint cornerPixel(const QPointF& fraction, const QSize& rawSize, const QSize& searchedPicture,
                   const QSize& searchSize)
{
    const double sw = std::max(searchSize.width(), 1);
    const double sh = std::max(searchSize.height(), 1);
    return QPoint(qRound(rawSize.width() * fraction.x() * searchedPicture.width() / sw),
                  qRound(rawSize.height() * fraction.y() * searchedPicture.height() / sh));
}

QTransform turnedFrame(int angle, const QSize& shotSize)
{
    QTransform rotation;
    rotation.rotate(angle);
    return QPixmap::trueMatrix(rotation, shotSize.width(), shotSize.height());
}

int uprightAngle(const std::array<QPointF, 4>& corners)
{
    // The chart's rows run along the top and bottom edges.
    const QPointF along = (corners[1] - corners[0]) + (corners[3] - corners[2]);
    const double degrees = std::atan2(along.y(), along.x()) * 180.0 / M_PI;
    // Turning the view by a quarter turns clockwise brings the rows to run
    // at degrees + 90 a.
    const int quarters = int(std::lround(-degrees / 90.0));
    return ((quarters % 4) + 4) % 4 * 90;
}

CornerFractions cornersInFrame(const std::array<QPointF, 4>& corners, int angle, const QSize& shotSize)
{
    const QTransform t = turnedFrame(angle, shotSize);
    const QSize turned = t.mapRect(QRect(QPoint(0, 0), shotSize)).size();
    const double w = std::max(turned.width(), 1), h = std::max(turned.height(), 1);
    CornerFractions out;
    for (size_t i = 0; i < 4; ++i) {
        const QPointF p = t.map(corners[i]);
        out[i] = QPointF(p.x() / w, p.y() / h);
    }
    return out;
}

bool worthTryingOn(const TriedPlacement& last)
{
    return !(last.passed && last.score >= 0 && last.score < kGoodScore);
}

int choosePlacement(const std::vector<TriedPlacement>& tried)
{
    int best = -1;
    for (size_t i = 0; i < tried.size(); ++i) {
        const TriedPlacement& t = tried[i];
        if (!t.passed)
            continue;
        if (best < 0) {
            best = int(i);
            continue;
        }
        const TriedPlacement& b = tried[size_t(best)];
        if (t.score >= 0 && (b.score < 0 || t.score < b.score))
            best = int(i);
    }
    return best;
}

GridVerdict judgePlacedGrid(const PatchGrid& grid, const QTransform& shotToFrame, const QImage& picture,
                            int reduction, const ChartCellFacts& facts)
{
    const int columns = grid.columns(), rows = grid.rows();
    if (columns != facts.columns || rows != facts.rows || columns <= 0 || rows <= 0 || picture.isNull())
        return GridVerdict();
    const QTransform frameToShot = shotToFrame.inverted();
    const double d = std::max(reduction, 1);
    // Within a cell the grid is bilinear between the cell's corners.
    auto cellPoint = [&](double u, double v) {
        const int c = std::clamp(int(std::floor(u)), 0, columns - 1);
        const int r = std::clamp(int(std::floor(v)), 0, rows - 1);
        const double fu = u - c, fv = v - r;
        const QPointF p00 = grid.patchCorner(unsigned(c), unsigned(r));
        const QPointF p10 = grid.patchCorner(unsigned(c + 1), unsigned(r));
        const QPointF p01 = grid.patchCorner(unsigned(c), unsigned(r + 1));
        const QPointF p11 = grid.patchCorner(unsigned(c + 1), unsigned(r + 1));
        const QPointF inFrame =
            (1 - fv) * ((1 - fu) * p00 + fu * p10) + fv * ((1 - fu) * p01 + fu * p11);
        const QPointF inShot = frameToShot.map(inFrame);
        return QPointF((inShot.x() + 0.5) / d - 0.5, (inShot.y() + 0.5) / d - 0.5);
    };
    return judgeGrid(sampleCells(picture, rows, columns, cellPoint), facts, pictureNoise(picture));
}

} // namespace chartplacement
