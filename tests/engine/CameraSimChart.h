#pragma once
// A simulated shot of the ColorChecker SG (140 patches) or the ColorChecker
// 24: the chart's measured reflectance spectra seen through a real camera's
// spectral sensitivities under D50 (or another light), with the chart's own
// D50 XYZ as the reference; the device values as a raw file holds them (linear) or as a
// JPEG or TIFF holds them (encoded by a transfer curve); and a judge that
// reads a written profile with lcms2 alone. The data come from
// ../shared/data/camera-sim (see its README). Header-only, shared by the
// accuracy tests, the road tests and the accuracy benchmark.

#include "colour/CieTables.h"
#include "colour/ColourConversions.h"
#include "colour/DeltaE.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "tests/engine/SyntheticChart.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace camsim {

// Full scale of the simulated raw values: the brightest channel of the
// brightest patch lands at kWhiteLevel of it.
constexpr double kWhiteLevel = 0.92;
// A patch is dark when every channel lies below 1/16 of full scale.
constexpr double kDarkLimit = 255.0 / 16.0;

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers of a JSON array named `key` ("red_ssf": [ ... ]).
inline std::vector<double> jsonArray(const std::string& json, const std::string& key)
{
    std::vector<double> values;
    const size_t at = json.find("\"" + key + "\"");
    const size_t open = at == std::string::npos ? at : json.find('[', at);
    const size_t close = open == std::string::npos ? open : json.find(']', open);
    if (close == std::string::npos)
        return values;
    std::string body = json.substr(open + 1, close - open - 1);
    std::replace(body.begin(), body.end(), ',', ' ');
    std::istringstream fields(body);
    double v;
    while (fields >> v)
        values.push_back(v);
    return values;
}

struct Patch {
    std::string id;
    std::vector<double> reflectance; // 380..730 nm at 10 nm, as fractions
    double xyz[3];                   // the chart's D50 reference, 0..100
};

// The patches of an Argyll-style CGATS file with SAMPLE_ID, XYZ_* and SPEC_*
// columns; spectra at 5 or 10 nm, taken at every 10 nm from 380 to 730.
inline std::vector<Patch> readChart(const std::string& path)
{
    std::vector<Patch> patches;
    std::istringstream in(readText(path));
    std::string line;
    std::vector<std::string> fields;
    bool format = false, data = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0) {
            format = true;
            continue;
        }
        if (line.rfind("END_DATA_FORMAT", 0) == 0) {
            format = false;
            continue;
        }
        if (line.rfind("BEGIN_DATA", 0) == 0) {
            data = true;
            continue;
        }
        if (line.rfind("END_DATA", 0) == 0)
            break;
        std::istringstream tokens(line);
        std::string token;
        if (format) {
            while (tokens >> token)
                fields.push_back(token);
            continue;
        }
        if (!data)
            continue;
        Patch p{};
        double xyzFound = 0;
        for (size_t f = 0; f < fields.size() && tokens >> token; ++f) {
            if (fields[f] == "SAMPLE_ID")
                p.id = token;
            else if (fields[f].rfind("SPEC_", 0) == 0) {
                const int nm = std::atoi(fields[f].c_str() + 5);
                if (nm >= 380 && nm <= 730 && nm % 10 == 0)
                    p.reflectance.push_back(std::stod(token));
            } else if (fields[f].rfind("XYZ_", 0) == 0) {
                p.xyz[fields[f][4] - 'X'] = std::stod(token);
                ++xyzFound;
            }
        }
        if (!p.id.empty() && xyzFound == 3 && p.reflectance.size() == 36)
            patches.push_back(p);
    }
    double maximum = 0;
    for (const Patch& p : patches)
        for (double r : p.reflectance)
            maximum = std::max(maximum, r);
    if (maximum > 1.5)
        for (Patch& p : patches)
            for (double& r : p.reflectance)
                r /= 100.0;
    return patches;
}

inline bool isBorder(const std::string& id)
{
    // SG names: column letter A..N, row 01..10.
    if (id.size() < 3)
        return false;
    const int row = std::atoi(id.c_str() + 1);
    return id[0] == 'A' || id[0] == 'N' || row == 1 || row == 10;
}

// The raw values of every patch under the light (no white balance, unscaled).
inline std::vector<std::array<double, 3>> rawValues(const std::vector<Patch>& patches,
                                                    const std::vector<double> (&ssf)[3], const float* illuminant5nm)
{
    std::vector<std::array<double, 3>> raw;
    for (const Patch& p : patches) {
        std::array<double, 3> v{0, 0, 0};
        for (int k = 0; k < 33; ++k) {
            const int nm = 400 + 10 * k;
            const double light = illuminant5nm[(nm - cie::kWide5nmStart) / 5];
            const double r = p.reflectance[size_t((nm - 380) / 10)];
            for (int c = 0; c < 3; ++c)
                v[size_t(c)] += ssf[c][size_t(k)] * light * r;
        }
        raw.push_back(v);
    }
    return raw;
}

// XYZ under the light (its white at Y = 1) of a reflectance, 380..730 nm at 10 nm.
inline std::array<double, 3> xyzUnder(const std::vector<double>& reflectance, const float* illuminant5nm)
{
    std::array<double, 3> xyz{0, 0, 0};
    double whiteY = 0;
    for (size_t k = 0; k < reflectance.size(); ++k) {
        const int nm = 380 + 10 * int(k);
        const double light = illuminant5nm[(nm - cie::kWide5nmStart) / 5];
        const float* cmf = cie::kObserver2Degree5nm[(nm - cie::kObserver5nmStart) / 5];
        for (int c = 0; c < 3; ++c)
            xyz[size_t(c)] += light * cmf[c] * reflectance[k];
        whiteY += light * cmf[1];
    }
    for (double& v : xyz)
        v /= whiteY;
    return xyz;
}

// The least-squares 3x3 from the patches' XYZ under the light to their raw
// values times `scale`.
inline std::array<double, 9> fittedColorMatrix(const std::vector<Patch>& patches,
                                               const std::vector<std::array<double, 3>>& raw,
                                               const float* illuminant5nm, double scale)
{
    double xx[9] = {0}, cx[9] = {0};
    for (size_t i = 0; i < patches.size(); ++i) {
        const std::array<double, 3> x = xyzUnder(patches[i].reflectance, illuminant5nm);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                xx[3 * r + c] += x[size_t(r)] * x[size_t(c)];
                cx[3 * r + c] += raw[i][size_t(r)] * scale * x[size_t(c)];
            }
    }
    // M = (C^T X)(X^T X)^-1.
    std::array<double, 9> m{};
    double inverse[9];
    if (!tSRO_ColorimetryIF::invertMatrix(xx, inverse))
        return m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                m[size_t(3 * r + c)] += cx[3 * r + k] * inverse[3 * k + c];
    return m;
}

// The D50 XYZ (0..100) of a patch's reflectance, CIE 1931 2 degree, 380..730 nm at 10 nm.
inline void referenceFromSpectrum(Patch& p)
{
    double sum[3] = {0, 0, 0}, white = 0;
    for (int k = 0; k < 36; ++k) {
        const int nm = 380 + 10 * k;
        const double light = cie::kIlluminantD50_5nm[(nm - cie::kWide5nmStart) / 5];
        const float* cmf = cie::kCie1931Observer1nm[nm - cie::kObserver1nmStart];
        for (int c = 0; c < 3; ++c)
            sum[c] += light * cmf[c] * p.reflectance[size_t(k)];
        white += light * cmf[1];
    }
    for (int c = 0; c < 3; ++c)
        p.xyz[c] = 100.0 * sum[c] / white;
}

enum class Chart { SG, CC24 };

// The simulated shot as a chart: RGB 0..255 (the camera's raw values, no
// white balance) under the light of `illuminant5nm` (a table of
// cie::kWide5nmCount values from cie::kWide5nmStart nm), the reference XYZ
// and Lab (D50, whatever the light), and the CONTROL of each patch: "LC" for
// the light neutrals, "BK" for the blacks and "GB" for the other neutrals of
// the border and the centre. Both charts are shot at one exposure: the
// brightest channel of the SG's brightest patch lands at kWhiteLevel of full
// scale.
inline SyntheticChart loadCameraSimChart(const std::string& dataFolder,
                                         const float* illuminant5nm = cie::kIlluminantD50_5nm,
                                         Chart which = Chart::SG)
{
    SyntheticChart chart;
    const std::string json = readText(dataFolder + "/ssf.json");
    const std::vector<double> ssf[3] = {jsonArray(json, "red_ssf"), jsonArray(json, "green_ssf"),
                                        jsonArray(json, "blue_ssf")};
    const std::vector<Patch> sg = readChart(dataFolder + "/ccsg.cie");
    const std::vector<Patch> patches = which == Chart::SG ? sg : readChart(dataFolder + "/cc24.cie");
    for (const auto& s : ssf)
        if (s.size() != 33)
            return chart; // 400..720 nm at 10 nm
    if (sg.size() != 140 || patches.size() != (which == Chart::SG ? 140u : 24u))
        return chart;

    std::array<double, 3> white{0, 0, 0};
    for (int k = 0; k < 33; ++k) {
        const int nm = 400 + 10 * k;
        for (int c = 0; c < 3; ++c)
            white[size_t(c)] += ssf[c][size_t(k)] * illuminant5nm[(nm - cie::kWide5nmStart) / 5];
    }
    double brightest = 0;
    for (const auto& v : rawValues(sg, ssf, illuminant5nm))
        brightest = std::max({brightest, v[0], v[1], v[2]});
    const std::vector<std::array<double, 3>> raw = rawValues(patches, ssf, illuminant5nm);
    for (int c = 0; c < 3; ++c)
        chart.white[size_t(c)] = 255.0 * kWhiteLevel * white[size_t(c)] / brightest;
    chart.xyzToCamera = fittedColorMatrix(patches, raw, illuminant5nm, kWhiteLevel / brightest);
    for (size_t i = 0; i < patches.size(); ++i) {
        Patch p = patches[i];
        // The 24's file gives XYZ measured apart from its spectra; the camera
        // sees the spectra, so the reference is taken from them too (as the
        // SG's file gives it).
        if (which == Chart::CC24)
            referenceFromSpectrum(p);
        const float xyz[3] = {float(p.xyz[0]), float(p.xyz[1]), float(p.xyz[2])};
        float lab[3];
        xyzToLab(xyz, lab);
        const double chroma = std::hypot(lab[1], lab[2]);
        const bool neutral = chroma < 4.0;
        const char* control = "N";
        if (neutral && lab[0] > 90)
            control = "LC";
        else if (neutral && lab[0] < 12)
            control = "BK";
        else if (neutral && ((which == Chart::SG && isBorder(p.id)) || chroma < 2.0))
            control = "GB";
        chart.names.push_back(p.id);
        chart.controls.push_back(control);
        for (int c = 0; c < 3; ++c) {
            chart.rgb.push_back(255.0 * kWhiteLevel * raw[i][size_t(c)] / brightest);
            chart.xyz.push_back(p.xyz[c]);
            chart.lab.push_back(lab[c]);
        }
    }
    return chart;
}

// The ColorChecker 24 (or the SG) under D50.
inline SyntheticChart loadCameraSimChart(const std::string& dataFolder, Chart which)
{
    return loadCameraSimChart(dataFolder, cie::kIlluminantD50_5nm, which);
}

// How a JPEG or TIFF holds the camera's linear values: a power law, or the
// curve of an RGB space (without its primaries: the values stay the camera's).
enum class Encoding { Linear, Gamma22, Gamma18, Srgb, AdobeRgb };

inline const char* encodingName(Encoding e)
{
    switch (e) {
    case Encoding::Gamma22: return "gamma 2.2";
    case Encoding::Gamma18: return "gamma 1.8";
    case Encoding::Srgb: return "sRGB";
    case Encoding::AdobeRgb: return "Adobe RGB";
    default: return "linear";
    }
}

// A linear value (0..1) encoded.
inline double encodeValue(Encoding e, double v)
{
    v = std::min(std::max(v, 0.0), 1.0);
    switch (e) {
    case Encoding::Gamma22: return std::pow(v, 1.0 / 2.2);
    case Encoding::Gamma18: return std::pow(v, 1.0 / 1.8);
    case Encoding::Srgb: return tSRO_ColorimetryIF::sRGBEncode(v);
    case Encoding::AdobeRgb: return std::pow(v, 256.0 / 563.0);
    default: return v;
    }
}

// The chart with its device values encoded.
inline SyntheticChart encodedChart(SyntheticChart chart, Encoding e)
{
    for (double& v : chart.rgb)
        v = 255.0 * encodeValue(e, v / 255.0);
    return chart;
}

// The chart with `extra` patches more, each a mixture of two of its patches
// (as a patch half of one surface and half of another reads): the linear
// device values and the XYZ mix alike. For charts larger than the SG.
inline SyntheticChart mixedChart(const SyntheticChart& chart, int extra)
{
    SyntheticChart mixed = chart;
    const int n = chart.count();
    for (int i = 0; i < extra && n > 0; ++i) {
        const int a = (i * 37 + 11) % n, b = (i * 53 + 7) % n;
        const double t = 0.2 + 0.6 * ((i * 29) % 97) / 96.0;
        float xyz[3], lab[3];
        for (int c = 0; c < 3; ++c) {
            mixed.rgb.push_back(t * chart.rgb[size_t(3 * a + c)] + (1 - t) * chart.rgb[size_t(3 * b + c)]);
            xyz[c] = float(t * chart.xyz[size_t(3 * a + c)] + (1 - t) * chart.xyz[size_t(3 * b + c)]);
            mixed.xyz.push_back(xyz[c]);
        }
        xyzToLab(xyz, lab);
        mixed.lab.insert(mixed.lab.end(), lab, lab + 3);
        mixed.names.push_back("X" + std::to_string(i + 1));
        mixed.controls.push_back("N");
    }
    return mixed;
}

inline bool isDark(const SyntheticChart& chart, int i)
{
    for (int c = 0; c < 3; ++c)
        if (chart.rgb[size_t(3 * i + c)] >= kDarkLimit)
            return false;
    return true;
}

// How a written profile reproduces the chart, as a user of the file sees it:
// lcms2 alone, absolute colorimetric intent, one exposure factor (least
// squares on Y) for all patches, CIEDE2000 against the reference.
struct Judgement {
    bool opened = false;
    std::vector<double> dE;
    double exposure = 1.0;
    double mean = 0, max = 0;
    double darkMean = 0, darkMax = 0, otherMean = 0;
    double whiteL = 0; // L* of device white (1, 1, 1), relative colorimetric
};

inline Judgement judgeProfile(const std::vector<uint8_t>& bytes, const SyntheticChart& chart)
{
    Judgement j;
    cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM absolute = profile ? cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                          INTENT_ABSOLUTE_COLORIMETRIC, 0)
                                     : nullptr;
    cmsHTRANSFORM relative = profile ? cmsCreateTransform(profile, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                          INTENT_RELATIVE_COLORIMETRIC, 0)
                                     : nullptr;
    const int n = chart.count();
    if (absolute && relative && n > 0) {
        j.opened = true;
        std::vector<double> device(size_t(3 * n)), out(size_t(3 * n));
        for (size_t k = 0; k < device.size(); ++k)
            device[k] = chart.rgb[k] / 255.0;
        cmsDoTransform(absolute, device.data(), out.data(), cmsUInt32Number(n));
        std::vector<cmsCIEXYZ> xyz(static_cast<size_t>(n));
        double sumProduct = 0, sumSquare = 0;
        for (int i = 0; i < n; ++i) {
            const cmsCIELab l{out[size_t(3 * i)], out[size_t(3 * i + 1)], out[size_t(3 * i + 2)]};
            cmsLab2XYZ(cmsD50_XYZ(), &xyz[size_t(i)], &l);
            sumProduct += xyz[size_t(i)].Y * chart.xyz[size_t(3 * i + 1)] / 100.0;
            sumSquare += xyz[size_t(i)].Y * xyz[size_t(i)].Y;
        }
        j.exposure = sumSquare > 0 ? sumProduct / sumSquare : 1.0;
        int dark = 0, other = 0;
        for (int i = 0; i < n; ++i) {
            cmsCIEXYZ scaled = xyz[size_t(i)];
            scaled.X *= j.exposure;
            scaled.Y *= j.exposure;
            scaled.Z *= j.exposure;
            cmsCIELab l;
            cmsXYZ2Lab(cmsD50_XYZ(), &l, &scaled);
            const cmsCIEXYZ refXYZ{chart.xyz[size_t(3 * i)] / 100.0, chart.xyz[size_t(3 * i + 1)] / 100.0,
                                   chart.xyz[size_t(3 * i + 2)] / 100.0};
            cmsCIELab ref;
            cmsXYZ2Lab(cmsD50_XYZ(), &ref, &refXYZ);
            const double dE = cmsCIE2000DeltaE(&l, &ref, 1, 1, 1);
            j.dE.push_back(dE);
            j.mean += dE;
            j.max = std::max(j.max, dE);
            if (isDark(chart, i)) {
                j.darkMean += dE;
                j.darkMax = std::max(j.darkMax, dE);
                ++dark;
            } else {
                j.otherMean += dE;
                ++other;
            }
        }
        j.mean /= n;
        j.darkMean = dark ? j.darkMean / dark : 0;
        j.otherMean = other ? j.otherMean / other : 0;
        const double white[3] = {1, 1, 1};
        double whiteLab[3];
        cmsDoTransform(relative, white, whiteLab, 1);
        j.whiteL = whiteLab[0];
    }
    if (absolute)
        cmsDeleteTransform(absolute);
    if (relative)
        cmsDeleteTransform(relative);
    if (profile)
        cmsCloseProfile(profile);
    cmsCloseProfile(lab);
    return j;
}

} // namespace camsim
