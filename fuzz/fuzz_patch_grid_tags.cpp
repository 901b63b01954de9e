// The ".rst" tag file of a chart shot: read as belonging to a 640 x 480 shot
// "shot.tif" turned by 90 degrees, then read without those checks; the
// placement it gives is written and must read back the same.
#include "FuzzSupport.h"

#include "charts/PatchGrid.h"

#include <QPixmap>

bool fuzz::needsGuiApplication()
{
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QPixmap shot(640, 480);
    const QString path = fuzz::inputPath(data, size, "shot.rst");
    PatchGrid checked;
    checked.readTagFile(path, QStringLiteral("shot.tif"), 90, &shot);

    PatchGrid grid;
    if (!grid.readTagFile(path, QString(), -1, nullptr))
        return 0;
    const QString written = QString::fromStdString(fuzz::scratchPath("written.rst"));
    fuzz::require(grid.writeTagFile(written, QString(), -1, false), "a placement could not be written");
    PatchGrid again;
    fuzz::require(again.readTagFile(written, QString(), -1, nullptr), "a written tag file does not read back");
    for (int i = 0; i < PatchGrid::kPointCount; ++i) {
        fuzz::require(again.point(i) == grid.point(i), "a point reads back elsewhere");
        fuzz::require(again.isFixed(i) == grid.isFixed(i), "a fixed flag reads back differently");
    }
    fuzz::require(again.isStageTwo() == grid.isStageTwo(), "the stage reads back differently");
    return 0;
}
