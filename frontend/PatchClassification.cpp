#include "frontend/PatchClassification.h"

#include <cmath>

QString classifyPatchColour(double chroma, double hue, int primaryCount)
{
    if (chroma <= 5.0)
        return QStringLiteral("GB");
    if (primaryCount >= 6)
        return QStringLiteral("SX");
    static const struct {
        const char* code;
        double centre;
    } primaries[] = {{"PR", 30.0}, {"PY", 90.0}, {"PG", 140.0}, {"PC", 220.0}, {"PB", 290.0}, {"PM", 350.0}};
    for (const auto& p : primaries) {
        // Hue is an angle: 355 degrees lies 5 from 350 and 35 from 30.
        double distance = std::fabs(std::fmod(hue - p.centre, 360.0));
        if (distance > 180.0)
            distance = 360.0 - distance;
        if (distance < 10.0 && chroma > 30.0)
            return QString::fromLatin1(p.code);
    }
    return QStringLiteral("SX");
}
