#include "colour/DeltaE.h"

#include "colour/Ciede2000_p.h"
#include "colour/ColourConversions.h"

#include <cmath>

namespace {

float withSign(float magnitude, float sign)
{
    return sign < 0.0f ? -std::fabs(magnitude) : std::fabs(magnitude);
}

} // namespace

float deltaE76(const float lab1[3], const float lab2[3], float components[3])
{
    const float dL = lab1[0] - lab2[0];
    const float da = lab1[1] - lab2[1];
    const float db = lab1[2] - lab2[2];
    if (components) {
        float C1, h1, C2, h2;
        labToLCh100(lab1[1], lab1[2], C1, h1);
        labToLCh100(lab2[1], lab2[2], C2, h2);
        components[0] = dL;
        components[1] = C1 - C2;
        components[2] = h1 * 3.6f - h2 * 3.6f;
    }
    return std::sqrt(dL * dL + da * da + db * db);
}

float deltaE94(const float lab1[3], const float lab2[3], float components[3])
{
    float C1, h1, C2, h2;
    labToLCh100(lab1[1], lab1[2], C1, h1);
    labToLCh100(lab2[1], lab2[2], C2, h2);
    const float dL = lab1[0] - lab2[0];
    const float dC = C1 - C2;
    const float meanC = std::sqrt(C1 * C2);
    const float SC = 1.0f + 0.045f * meanC;
    const float SH = 1.0f + 0.015f * meanC;
    // dH^2 = 2 (C1 C2 - a1 a2 - b1 b2) cancels almost completely for close
    // colours; formed from the rounded float chromas it leaves about 0.01 for
    // two equal colours. C1 C2 = sqrt((a1^2 + b1^2)(a2^2 + b2^2)) in double
    // keeps equal colours at exactly 0. A slightly negative value keeps its sign.
    const double a1 = lab1[1], b1 = lab1[2], a2 = lab2[1], b2 = lab2[2];
    const double chromaProduct = std::sqrt((a1 * a1 + b1 * b1) * (a2 * a2 + b2 * b2));
    const float dH2 = static_cast<float>(2.0 * (chromaProduct - a1 * a2 - b1 * b2));
    const float dH = dH2 > 0.0f ? std::sqrt(dH2) : -std::sqrt(-dH2);
    const float c = dC / SC;
    const float h = dH / SH;
    if (components) {
        components[0] = dL;
        components[1] = withSign(c, dC);
        components[2] = withSign(h, dH);
    }
    return std::sqrt(dL * dL + c * c + h * h);
}

float deltaE2000(const float lab1[3], const float lab2[3], float components[3], bool noLightnessWeight)
{
    double parts[3];
    const double result = ciede2000detail::compute<double>(lab1, lab2, parts, noLightnessWeight);
    if (components) {
        for (int i = 0; i < 3; ++i)
            components[i] = static_cast<float>(parts[i]);
    }
    return static_cast<float>(result);
}

float deltaE2000NoLightness(const float lab1[3], const float lab2[3], float components[3])
{
    return deltaE2000(lab1, lab2, components, true);
}
