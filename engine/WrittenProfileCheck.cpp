#include "engine/WrittenProfileCheck.h"

#include "colour/ColourConversions.h"
#include "colour/MeasurementSetOps.h"
#include "colour/ResultCodes.h"
#include "engine/PolyFit.h"
#include "framework/tSRO_ColorProfile_MAX.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

bool controlBegins(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

// Lab (0..100 lightness) of XYZ (0..100) against a white, without clamping, and back.
void labFromXYZWithWhite(const float xyz[3], const float white[3], float lab[3])
{
    const double f[3] = {labF(double(xyz[0]) / white[0]), labF(double(xyz[1]) / white[1]),
                         labF(double(xyz[2]) / white[2])};
    lab[0] = float(116.0 * f[1] - 16.0);
    lab[1] = float(500.0 * (f[0] - f[1]));
    lab[2] = float(200.0 * (f[1] - f[2]));
}

void labToXYZWithWhite(const double lab[3], const float white[3], float xyz[3])
{
    const double fy = (lab[0] + 16.0) / 116.0;
    const double f[3] = {fy + lab[1] / 500.0, fy, fy - lab[2] / 200.0};
    for (int c = 0; c < 3; ++c)
        xyz[c] = float(white[c] * labFInverse(f[c]));
}

} // namespace

namespace {
// The chroma of a reference up to which a patch counts as neutral.
constexpr double kNeutralChroma = 4.0;
} // namespace

EngineCode MeasureWrittenProfile(const uint8_t* profile, size_t size, const MeasurementSet* deviceSet,
                                 const MeasurementSet* referenceSet, int formula, const float* white,
                                 FitStatistics* statistics, float* neutralTint)
{
    const float d50[3] = {kD50WhiteX, kD50WhiteY, kD50WhiteZ};
    if (!white || !(white[0] > 0.0f && white[1] > 0.0f && white[2] > 0.0f))
        white = d50;
    if (!deviceSet || !referenceSet || deviceSet->sampleCount != referenceSet->sampleCount)
        return engineCodeFromColour(errCountMismatch);
    const int n = referenceSet->sampleCount;
    if (n <= 0 || !deviceSet->samples || !referenceSet->samples)
        return engineCodeFromColour(errEmptySet);
    if (!profile || size == 0 || size > size_t(INT32_MAX))
        return kEngineFailed;

    const std::unique_ptr<tSRO_ColorProfile_MAX> source(
        tSRO_ColorProfile_MAX::createFromData(QByteArray(reinterpret_cast<const char*>(profile), int(size))));
    const std::unique_ptr<tSRO_ColorProfileIF> lab(tSRO_createGenericLabProfile());
    if (!source || !lab)
        return kEngineFailed;
    const std::unique_ptr<tSRO_ColorWorldIF> world(
        source->createColorWorld(lab.get(), tSRO_ColorWorldIF::AbsoluteColorimetric));
    if (!world || !world->isValid())
        return kEngineFailed;

    std::vector<double> device(size_t(3 * n)), converted(size_t(3 * n));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            device[size_t(3 * i + c)] = std::min(std::max(deviceSet->samples[i].device[c] / 255.0, 0.0), 1.0);
    if (!world->threeToLab(device.data(), converted.data(), n))
        return kEngineFailed;

    // The exposure factor: the least-squares scale of the profile's Y onto the references' Y.
    std::vector<float> xyz(size_t(3 * n)), reference(size_t(3 * n));
    double product = 0.0, square = 0.0;
    for (int i = 0; i < n; ++i) {
        labToXYZWithWhite(&converted[size_t(3 * i)], white, &xyz[size_t(3 * i)]);
        float referenceXYZ[3];
        const ResultCode rc = getSampleXYZ(referenceSet, i, referenceXYZ);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        labFromXYZWithWhite(referenceXYZ, white, &reference[size_t(3 * i)]);
        product += double(xyz[size_t(3 * i + 1)]) * referenceXYZ[1];
        square += double(xyz[size_t(3 * i + 1)]) * xyz[size_t(3 * i + 1)];
    }
    const double exposure = square > 0.0 ? product / square : 1.0;

    double sum = 0.0, maximum = 0.0, groupSum[2] = {0.0, 0.0};
    int groupCount[2] = {0, 0};
    // The neutrals' readings in a* and b* against their references', each
    // taken from the lightest neutral's (the white a reader maps to the
    // white): a cast the whole gray scale shares is the light's, not a tint.
    std::vector<std::array<float, 4>> neutralAB; // read a*, b*, reference a*, b*
    int lightestNeutral = -1;
    float lightestL = -1.0f;
    for (int i = 0; i < n; ++i) {
        float scaled[3], labValue[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = float(xyz[size_t(3 * i + c)] * exposure);
        labFromXYZWithWhite(scaled, white, labValue);
        const double dE = ColourDifferenceByFormula(labValue, &reference[size_t(3 * i)], formula);
        sum += dE;
        maximum = std::max(maximum, dE);
        const float* ref = &reference[size_t(3 * i)];
        if (std::hypot(ref[1], ref[2]) <= kNeutralChroma) {
            if (ref[0] > lightestL) {
                lightestL = ref[0];
                lightestNeutral = int(neutralAB.size());
            }
            neutralAB.push_back({labValue[1], labValue[2], ref[1], ref[2]});
        }
        const MeasurementSample& s = referenceSet->samples[i];
        for (int g = 0; g < 2; ++g)
            if (controlBegins(s, g == 0 ? "LC" : "BK")) {
                groupSum[g] += dE;
                ++groupCount[g];
            }
    }
    if (statistics) {
        statistics->meanDeltaE = float(sum / n);
        statistics->maxDeltaE = float(maximum);
        statistics->meanWhiteDeltaE = groupCount[0] ? float(groupSum[0] / groupCount[0]) : -1.0f;
        statistics->meanBlackDeltaE = groupCount[1] ? float(groupSum[1] / groupCount[1]) : -1.0f;
    }
    if (neutralTint) {
        *neutralTint = -1.0f;
        if (neutralAB.size() > 1) {
            const std::array<float, 4>& w = neutralAB[size_t(lightestNeutral)];
            double tint = 0.0;
            for (const auto& g : neutralAB)
                tint += std::hypot((g[0] - w[0]) - (g[2] - w[2]), (g[1] - w[1]) - (g[3] - w[3]));
            *neutralTint = float(tint / double(neutralAB.size() - 1));
        }
    }
    return kEngineOk;
}
