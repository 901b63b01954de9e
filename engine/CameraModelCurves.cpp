#include "engine/CameraModelCurves_p.h"

#include <algorithm>
#include <cmath>

#include "colour/ColourConversions.h"
#include "engine/CameraOptimizer.h"

namespace {

// The nearest usable curve parameter: 1/a stays finite.
constexpr double kSmallestParameter = 1e-9;

double usableParameter(double a)
{
    if (!(a > kSmallestParameter))
        return kSmallestParameter;
    return a;
}

double finiteOr(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

double CameraBias(double x, double a)
{
    const double d = (1.0 / usableParameter(a) - 2.0) * (1.0 - x) + 1.0;
    if (d == 0.0)
        return x > 0.0 ? 1.0 : 0.0;
    return std::min(1.0, finiteOr(x / d, x > 0.0 ? 1.0 : 0.0));
}

double CameraGain(double x, double a)
{
    if (x == 0.0)
        return 0.0;
    const double t = (1.0 / usableParameter(a) - 2.0) * (1.0 - 2.0 * x);
    if (t - 1.0 == 0.0)
        return std::min(1.0, x);
    return std::min(1.0, finiteOr((t - x) / (t - 1.0), x));
}

double CameraPower(double x, double e)
{
    const double v = std::min(std::max(x, 0.0), 1.0);
    if (v == 0.0)
        return 0.0;
    return finiteOr(std::pow(v, e), 1.0);
}

double CameraOutputShape(double acc, uint32_t f, double biasOne, double gainOne, double exponentOne,
                         double biasRow, double gainRow, double exponentRow)
{
    double y = std::min(std::max(acc, 0.0), 1.0);
    if (f & (kModelOutputBiasOne | kModelOutputGainOne)) {
        if (f & kModelOutputBiasOne)
            y = CameraBias(y, biasOne);
        if (f & kModelOutputGainOne)
            y = CameraGain(y, gainOne);
    } else {
        if (f & kModelOutputBiasRows)
            y = CameraBias(y, biasRow);
        if (f & kModelOutputGainRows)
            y = CameraGain(y, gainRow);
    }
    if (f & kModelOutputExponentOne)
        y = CameraPower(y, exponentOne);
    else if (f & kModelOutputExponentRows)
        y = CameraPower(y, exponentRow);
    return y;
}

void cameraModelLab(const CameraOptimizer* o, const float xyz[3], float lab[3])
{
    if (o->white[0] > 0.0f)
        xyzToLabWithWhite(xyz, lab, o->white);
    else
        xyzToLabUnclamped(xyz, lab);
}
