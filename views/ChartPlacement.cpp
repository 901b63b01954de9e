#include "views/ChartPlacement.h"

#include "charts/ChartFinder.h"
#include "colour/ColourConversions.h"
#include "jobs/TargetDescription.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <map>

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

bool findCorners(QImage& picture, int rows, int columns, CornerFractions& corners)
{
    if (picture.isNull() || rows <= 0 || columns <= 0)
        return false;
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    // The finder walks the pixels as one array: ARGB32 rows are never padded.
    double xs[4] = {0, 0, 0, 0}, ys[4] = {0, 0, 0, 0};
    auto* pixels = reinterpret_cast<uint32_t*>(picture.bits());
    if (findChartCorners(pixels, picture.width(), picture.height(), xs, ys, 4, rows, columns) != 0)
        return false;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = QPointF(xs[i], ys[i]);
    return true;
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

std::vector<int> searchAngles(bool uprightOnly)
{
    if (uprightOnly)
        return {0};
    return {0, 90, 180, 270};
}

int searchRotation(bool uprightOnly, const std::function<double(int angle)>& score)
{
    std::map<double, int> kept;
    for (int angle : searchAngles(uprightOnly)) {
        const double s = score(angle);
        if (s >= 0)
            kept.emplace(s, angle);
        if (s < kGoodScore)
            break;
    }
    if (!kept.empty() && kept.begin()->first < kGoodScore)
        return kept.begin()->second;
    return 0;
}

} // namespace chartplacement
