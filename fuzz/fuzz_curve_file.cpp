// A curve file loaded through the settings store, its channels turned into
// Bezier tables and splines, inverted, saved and loaded again.
#include "FuzzSupport.h"

#include "framework/tSRO_ColorCurve.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh name per input: the settings store keeps what it read of a path.
    static unsigned counter = 0;
    const std::string name = "curve-" + std::to_string(++counter) + ".xml";
    const QString path = fuzz::inputPath(data, size, name.c_str());
    tSRO_ColorCurve curve(path);
    QFile::remove(path);
    const int channels = tSRO_ColorCurve::channelCountOfType(curve.curveType());
    for (int c = 0; c < channels; ++c) {
        if (curve.isEmpty(c))
            continue;
        curve.getBezierLut(c);
        curve.getSpline(c);
    }
    const QString saved = QString::fromStdString(fuzz::scratchPath(("saved-" + name).c_str()));
    if (curve.save(saved)) {
        tSRO_ColorCurve again(saved);
        fuzz::require(again.curveType() == curve.curveType(), "a saved curve type reads back differently");
        for (int c = 0; c < channels; ++c)
            fuzz::require(again.isEmpty(c) == curve.isEmpty(c), "a saved channel reads back differently");
    }
    QFile::remove(saved);
    for (int c = 0; c < channels; ++c)
        curve.invert(c);
    return 0;
}
