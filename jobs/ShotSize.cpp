#include "jobs/ShotSize.h"

#include <QCoreApplication>

#include <algorithm>

QSize leastShotSize(int columns, int rows)
{
    return QSize(kLeastPixelsPerPatch * std::max(columns, 1), kLeastPixelsPerPatch * std::max(rows, 1));
}

QString shotTooSmallProblem(uint32_t width, uint32_t height, int columns, int rows)
{
    const QSize least = leastShotSize(columns, rows);
    // Either way up: the chart may lie turned a quarter in the shot.
    const uint64_t longSide = std::max(width, height), shortSide = std::min(width, height);
    const uint64_t leastLong = uint64_t(std::max(least.width(), least.height()));
    const uint64_t leastShort = uint64_t(std::min(least.width(), least.height()));
    if (longSide >= leastLong && shortSide >= leastShort)
        return QString();
    return QCoreApplication::translate("ImageLoading",
                                       "it is only %1 x %2 pixels; a chart of %3 x %4 patches needs a shot of at "
                                       "least %5 x %6 pixels (%7 pixels for each patch)")
        .arg(width)
        .arg(height)
        .arg(std::max(columns, 1))
        .arg(std::max(rows, 1))
        .arg(least.width())
        .arg(least.height())
        .arg(kLeastPixelsPerPatch);
}
