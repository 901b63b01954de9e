#pragma once
// How a raw developer shows a chart shot through a DNG camera profile, and
// how far that lies from the chart's reference: the camera values rendered
// by the DNG rules (the framework's rendering, white-balanced to the shot's
// raw white), the reference computed from the chart's spectra under the
// shot's light and adapted to D50 (Bradford), one exposure gain for the
// whole chart (least squares on Y), CIEDE2000. Header-only, shared by the
// engine tests and the road tests.

#include "colour/CIEColorimetry.h"
#include "colour/Spectrum.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_DngColourRules.h"

#include <algorithm>
#include <array>
#include <vector>

namespace dngjudge {

using Lab = std::array<double, 3>;
using Rgb = std::array<double, 3>;

inline Lab labOf(const double xyz[3])
{
    Lab lab{};
    tSRO_ColorimetryIF::xyzToLab(xyz, kDngD50White.data(), lab.data());
    return lab;
}

// Lab (D50) of reflectances (380 nm on at 10 nm, fractions) under the light
// of `illuminant` (an eIlluminant code), adapted from the light's white to D50.
inline std::vector<Lab> adaptedReference(const std::vector<std::vector<double>>& reflectances, int illuminant)
{
    const CIEColorimetry light(illuminant, CIEColorimetry::observerTwoDegree);
    const double y = light.whiteY();
    const tSRO_Matrix3 toD50 = tSRO_bradfordAdaptation({light.whiteX() / y, 1.0, light.whiteZ() / y}, kDngD50White);
    std::vector<Lab> reference;
    for (const std::vector<double>& r : reflectances) {
        const std::vector<float> samples(r.begin(), r.end());
        float X, Y, Z;
        light.spectrumToXYZ(Spectrum(samples.data(), uint32_t(samples.size()), 380, 10), X, Y, Z);
        const double xyz[3] = {X / y, Y / y, Z / y};
        double adapted[3];
        tSRO_ColorimetryIF::multiplyMatrixVector(toD50.data(), xyz, adapted);
        reference.push_back(labOf(adapted));
    }
    return reference;
}

// Camera values (0..1) through the profile by the DNG rules, white-balanced
// to `neutral`; empty when it does not render.
inline std::vector<Lab> render(const tSRO_ColorProfileDCP& profile, const std::vector<Rgb>& camera, const Rgb& neutral)
{
    std::vector<double> in, xyz(3 * camera.size());
    for (const Rgb& v : camera)
        in.insert(in.end(), v.begin(), v.end());
    if (camera.empty() || !profile.convertToXYZ(in.data(), xyz.data(), int(camera.size()), neutral.data()))
        return {};
    std::vector<Lab> lab;
    for (size_t i = 0; i < camera.size(); ++i)
        lab.push_back(labOf(&xyz[3 * i]));
    return lab;
}

struct Figures {
    bool judged = false;
    double mean = 0;
    double max = 0;
    std::vector<double> deltaE; // per patch
};

// The figures of Lab values (any exposure) against the reference, after the
// one exposure gain that fits their luminance best.
inline Figures judge(const std::vector<Lab>& rendered, const std::vector<Lab>& reference)
{
    Figures f;
    if (rendered.empty() || rendered.size() != reference.size())
        return f;
    std::vector<std::array<double, 3>> xyz(rendered.size());
    double product = 0, square = 0;
    for (size_t i = 0; i < rendered.size(); ++i) {
        double ref[3];
        tSRO_ColorimetryIF::labToXYZ(rendered[i].data(), kDngD50White.data(), xyz[i].data());
        tSRO_ColorimetryIF::labToXYZ(reference[i].data(), kDngD50White.data(), ref);
        product += xyz[i][1] * ref[1];
        square += xyz[i][1] * xyz[i][1];
    }
    const double gain = square > 0 ? product / square : 1.0;
    for (size_t i = 0; i < rendered.size(); ++i) {
        const double scaled[3] = {xyz[i][0] * gain, xyz[i][1] * gain, xyz[i][2] * gain};
        const Lab lab = labOf(scaled);
        const double dE = tSRO_ColorimetryIF::deltaE(reference[i].data(), lab.data(), tSRO_ColorimetryIF::dE2000);
        f.deltaE.push_back(dE);
        f.mean += dE;
        f.max = std::max(f.max, dE);
    }
    f.mean /= double(rendered.size());
    f.judged = true;
    return f;
}

} // namespace dngjudge
