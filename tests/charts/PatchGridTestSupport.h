#pragma once
// Fixtures of the patch-grid tests and the sampling benchmark: a chart target
// of a given layout and a chart drawn pixel by pixel (no smoothing, so every
// pixel of a patch has the patch's exact value) through a known placement.

#include "CgatsTestSupport.h"
#include "ChartTexts.h"
#include "PatchGridTestImage.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"

#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using GridPoints = std::array<QPoint, 9>;

inline GridPoints pointsOf(PatchGrid& g)
{
    GridPoints p;
    for (int i = 0; i < 9; ++i)
        p[size_t(i)] = g.point(i);
    return p;
}

// "0:(x,y) 1:(x,y) ..." for failure messages.
inline std::string describe(const GridPoints& p)
{
    std::string s;
    for (int i = 0; i < 9; ++i)
        s += std::to_string(i) + ":(" + std::to_string(p[size_t(i)].x()) + "," + std::to_string(p[size_t(i)].y()) + ") ";
    return s;
}

// A target of columns x rows patches named A1, A2, ..., all normal.
inline Target chartTarget(int columns, int rows)
{
    QStringList lines;
    for (int i = 0; i < columns * rows; ++i)
        lines << QStringLiteral("%1 A%1 N 10 20 30").arg(i + 1);
    QuietDebugLog quiet;
    Target t;
    t.loadDefFromISO12642(cgatsText({"SAMPLE_ID", "SAMPLE_LOC", "CONTROL", "RGB_R", "RGB_G", "RGB_B"}, lines));
    t.setColumns(columns);
    t.setRows(rows);
    return t;
}

// A chart of patches in a dark frame on a light background. Chart coordinates
// run over the outline: the patch area widened by half a gap on every side,
// so cell (c, r) is [c, c + 1] x [r, r + 1] pitches and its patch sits in the
// middle with half a gap around it.
struct DrawnChart {
    int columns = 6, rows = 4;
    double patch = 30, gap = 8;
    // Outline corners in the image: top-left, top-right, bottom-right, bottom-left.
    QPointF corners[4];
    // Value of channel c of patch (column, row) on the 16-bit scale; a
    // multiple of 257 so 8-bit images hold it exactly.
    static uint16_t value(int column, int row, int c)
    {
        return uint16_t(257 * ((column * 53 + row * 97 + c * 71 + 40) % 200 + 30));
    }
    static constexpr uint16_t kFrame = 20 * 257;
    static constexpr uint16_t kBackground = 190 * 257;

    double pitch() const { return patch + gap; }

    // Chart coordinates (pitches of the outline) to image coordinates.
    QTransform chartToImage() const
    {
        QPolygonF outline;
        outline << QPointF(0, 0) << QPointF(columns, 0) << QPointF(columns, rows) << QPointF(0, rows);
        QPolygonF image;
        image << corners[0] << corners[1] << corners[2] << corners[3];
        QTransform t;
        QTransform::quadToQuad(outline, image, t);
        return t;
    }

    // The image position of a point of the outline, in cells.
    QPoint at(double column, double row) const
    {
        const QPointF p = chartToImage().map(QPointF(column, row));
        return QPoint(int(std::lround(p.x())), int(std::lround(p.y())));
    }

    void render(PatchGridTestImage& image) const
    {
        const QTransform toChart = chartToImage().inverted();
        const double half = gap / 2 / pitch();
        const double inner = patch / pitch();
        for (uint32_t y = 0; y < image.height(); ++y) {
            for (uint32_t x = 0; x < image.width(); ++x) {
                const QPointF p = toChart.map(QPointF(x, y));
                int column = int(std::floor(p.x())), row = int(std::floor(p.y()));
                const double fx = p.x() - column, fy = p.y() - row;
                const bool inside = column >= 0 && column < columns && row >= 0 && row < rows;
                const bool onPatch = inside && fx >= half && fx < half + inner && fy >= half && fy < half + inner;
                const bool onFrame = p.x() >= -half && p.x() < columns + half && p.y() >= -half && p.y() < rows + half;
                for (uint16_t c = 0; c < image.channels(); ++c) {
                    const uint16_t v = onPatch ? value(column, row, c) : onFrame ? kFrame : kBackground;
                    image.setScaled(x, y, c, v);
                }
            }
        }
    }
};
