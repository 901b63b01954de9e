#pragma once
// Fixtures of the chart-view tests: shots drawn cell by cell (every pixel of a
// cell has its cell's value), charts whose patches carry CONTROL codes and
// reference colours, a painted grab of a view, and the display-profile setting.

#include "FakeChartJob.h"
#include "QcTestChart.h"

#include "views/k4_ImageWidget.h"

#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ProfileFolders.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

using CellColour = std::function<std::array<uint16_t, 3>(int column, int row)>;

// A 16-bit RGB shot of columns x rows cells of `cell` pixels, each cell one colour.
inline std::unique_ptr<RawImage> drawnShot(int columns, int rows, int cell, const CellColour& colour)
{
    std::unique_ptr<RawImage> image(RawImage::create(uint32_t(columns * cell), uint32_t(rows * cell), 3, 16));
    for (int y = 0; y < rows * cell; ++y)
        for (int x = 0; x < columns * cell; ++x) {
            const auto v = colour(x / cell, y / cell);
            for (uint16_t c = 0; c < 3; ++c)
                image->set16(uint32_t(x), uint32_t(y), c, v[c]);
        }
    return image;
}

// The display pixmap of a 16-bit or float RGB shot: its values in 8 bits.
inline QPixmap displayPixmapOf(const RawImage& image)
{
    QImage picture(int(image.width()), int(image.height()), QImage::Format_RGB32);
    for (uint32_t y = 0; y < image.height(); ++y)
        for (uint32_t x = 0; x < image.width(); ++x) {
            int v[3];
            for (uint16_t c = 0; c < 3; ++c) {
                const double u = image.type() == RawImageIF::kFloat32 ? image.valueFloat(x, y, c)
                                                                      : image.value16(x, y, c) / 65535.0;
                v[c] = qBound(0, qRound(u * 255), 255);
            }
            picture.setPixel(int(x), int(y), qRgb(v[0], v[1], v[2]));
        }
    return QPixmap::fromImage(picture);
}

using ChartPatch = QcChartPatch;

// The chart of `patches` (row order, `columns` to a row) as the job's target.
inline void loadChart(Target& target, int columns, const std::vector<ChartPatch>& patches)
{
    target = *makeQcTarget(columns, patches);
}

// The grid placed over the whole shot of columns x rows cells of `cell` pixels.
inline void placeGridOverCells(PatchGrid& grid, int columns, int rows, int cell)
{
    grid.setLayout(rows, columns, 1.0);
    grid.setSize(QSize(columns * cell, rows * cell));
    grid.setCorners(QPoint(0, 0), QPoint(columns * cell, 0), QPoint(0, rows * cell),
                    QPoint(columns * cell, rows * cell));
}

// The view painted offscreen at its item size.
inline QImage grab(k4_ImageWidget& view)
{
    QImage image(int(view.width()), int(view.height()), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(&painter);
    return image;
}

// A built-in profile (type as tSRO_builtInProfilePath takes it) written as
// `name` into `dir`; empty when it could not be written.
inline QString writeBuiltInProfile(const QTemporaryDir& dir, int type, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    const QByteArray bytes = tSRO_readBuiltInProfile(tSRO_builtInProfilePath(type));
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Sets (or, with an empty path, removes) the display-profile setting for one scope.
class ScopedDisplayProfile {
public:
    explicit ScopedDisplayProfile(const QString& path)
    {
        settings().setValue(QStringLiteral("displayProfile"), path);
        settings().sync();
    }
    ~ScopedDisplayProfile()
    {
        settings().remove(QStringLiteral("displayProfile"));
        settings().sync();
    }
    ScopedDisplayProfile(const ScopedDisplayProfile&) = delete;
    ScopedDisplayProfile& operator=(const ScopedDisplayProfile&) = delete;

private:
    static QSettings& settings()
    {
        static QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                           QStringLiteral("ombrel6"));
        return s;
    }
};
