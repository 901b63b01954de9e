// Real camera profiles (Debian's rawtherapee-data) evaluated twice: by the
// framework's convertToXYZ, and by a plain evaluation written here from the
// DNG rules over the tables exiftool reads from the same file (colour
// matrices, calibration illuminants, tone curve, hue/sat maps and their
// encoding). Nothing of the framework's own arithmetic is used for the second.
#include "framework/tSRO_ColorProfileDCP.h"

#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

using M3 = std::array<double, 9>;

std::vector<double> numbersOf(const QJsonValue& v)
{
    std::vector<double> out;
    if (v.isDouble()) {
        out.push_back(v.toDouble());
        return out;
    }
    for (const QString& t : v.toString().split(' ', Qt::SkipEmptyParts))
        out.push_back(t.toDouble());
    return out;
}

bool invert(const M3& m, M3& r)
{
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6])
        + m[2] * (m[3] * m[7] - m[4] * m[6]);
    if (std::fabs(det) < 1e-12)
        return false;
    r = {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
         (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
         (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
    return true;
}

void apply(const M3& m, const double in[3], double out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[3 * r] * in[0] + m[3 * r + 1] * in[1] + m[3 * r + 2] * in[2];
}

double clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

// The profile as exiftool tells it, and its evaluation.
struct ExifProfile {
    M3 colorMatrix1{}, colorMatrix2{};
    bool has1 = false, has2 = false;
    int illuminant1 = 0, illuminant2 = 0;
    std::vector<std::pair<double, double>> toneCurve;
    std::vector<double> dims, map1, map2;
    int encoding = 0;

    static double kelvin(int exifLightSource)
    {
        switch (exifLightSource) {
        case 17: return 3000; // standard light A, as the framework rounds it
        case 20: return 5500;
        case 21: return 6500;
        case 22: return 7500;
        case 23: return 5000;
        default: return 0;
        }
    }

    // Weight of calibration 1: linear in inverse temperature between the two.
    double weight(double target) const
    {
        const double t1 = kelvin(illuminant1), t2 = kelvin(illuminant2);
        if (target <= 0 || t1 <= 0 || t2 <= 0 || t1 == t2)
            return 0;
        const double f = std::clamp((1 / target - 1 / t2) / (1 / t1 - 1 / t2), 0.0, 1.0);
        return f;
    }

    double curve(double x) const
    {
        if (toneCurve.empty())
            return x;
        if (x <= toneCurve.front().first)
            return toneCurve.front().second;
        if (x >= toneCurve.back().first)
            return toneCurve.back().second;
        const auto hi = std::lower_bound(toneCurve.begin(), toneCurve.end(), std::make_pair(x, -1e300));
        const auto lo = hi - 1;
        return lo->second + (x - lo->first) / (hi->first - lo->first) * (hi->second - lo->second);
    }

    void evaluate(const double camera[3], double target, double xyz[3]) const
    {
        static const M3 toROMM = {1.3457530096, -0.25560312, -0.0510246682, -0.5444259963, 1.5080962194,
                                  0.0204718467, 0.0,          0.0,         1.2119675456};
        M3 i1{}, i2{}, m{};
        const bool ok1 = has1 && invert(colorMatrix1, i1), ok2 = has2 && invert(colorMatrix2, i2);
        const double w = weight(target);
        for (int k = 0; k < 9; ++k)
            m[k] = ok1 && ok2 ? w * i1[k] + (1 - w) * i2[k] : ok1 ? i1[k] : i2[k];
        apply(m, camera, xyz);
        for (int c = 0; c < 3; ++c)
            xyz[c] = curve(xyz[c]);
        std::vector<double> map = map1;
        if (!map2.empty() && map2.size() == map1.size())
            for (size_t k = 0; k < map.size(); ++k)
                map[k] = w * map1[k] + (1 - w) * map2[k];
        else if (map1.empty())
            map = map2;
        if (map.empty() || dims.size() != 3)
            return;
        const int H = int(dims[0]), S = int(dims[1]), V = int(dims[2]);
        double rgb[3];
        apply(toROMM, xyz, rgb);
        for (double& c : rgb)
            c = clamp01(c);
        // HSV with hue on 0..6.
        const double mx = std::max({rgb[0], rgb[1], rgb[2]}), mn = std::min({rgb[0], rgb[1], rgb[2]});
        const double v = mx, d = mx - mn, s = mx > 0 ? d / mx : 0;
        double h = 0;
        if (d > 0) {
            if (mx == rgb[0])
                h = (rgb[1] - rgb[2]) / d;
            else if (mx == rgb[1])
                h = 2 + (rgb[2] - rgb[0]) / d;
            else
                h = 4 + (rgb[0] - rgb[1]) / d;
            if (h < 0)
                h += 6;
        }
        const double hs = h * (H > 1 ? H / 6.0 : 0), ss = s * (S - 1);
        int h0 = int(hs), h1 = h0 + 1;
        if (h0 >= H - 1) {
            h0 = H - 1;
            h1 = 0;
        }
        const double hf = hs - h0;
        const int s0 = std::min(int(ss), S - 2);
        const double sf = ss - s0;
        double vEnc = v, vf = 0;
        int v0 = 0;
        if (V >= 2) {
            if (encoding == 1)
                vEnc = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            const double vs = vEnc * (V - 1);
            v0 = std::min(int(vs), V - 2);
            vf = vs - v0;
        }
        double sum[3] = {0, 0, 0};
        for (int dv = 0; dv < (V >= 2 ? 2 : 1); ++dv)
            for (int dh = 0; dh < 2; ++dh)
                for (int ds = 0; ds < 2; ++ds) {
                    const double wt = (V >= 2 ? (dv ? vf : 1 - vf) : 1) * (dh ? hf : 1 - hf) * (ds ? sf : 1 - sf);
                    const size_t e = 3 * (size_t(v0 + dv) * H * S + size_t(dh ? h1 : h0) * S + size_t(s0 + ds));
                    for (int k = 0; k < 3; ++k)
                        sum[k] += wt * map[e + size_t(k)];
                }
        double hOut = h + sum[0] / 60;
        if (hOut >= 6)
            hOut -= 6;
        else if (hOut < 0)
            hOut += 6;
        const double sOut = std::min(1.0, s * sum[1]);
        double vOut = clamp01(vEnc * sum[2]);
        if (encoding == 1)
            vOut = vOut <= 0.04045 ? vOut / 12.92 : std::pow((vOut + 0.055) / 1.055, 2.4);
        // HSV back to RGB.
        const int sector = int(std::floor(hOut)) % 6;
        const double f = hOut - std::floor(hOut);
        const double p = vOut * (1 - sOut), q = vOut * (1 - sOut * f), t = vOut * (1 - sOut * (1 - f));
        const double table[6][3] = {{vOut, t, p}, {q, vOut, p}, {p, vOut, t}, {p, q, vOut}, {t, p, vOut}, {vOut, p, q}};
        const double back[3] = {table[sector][0], table[sector][1], table[sector][2]};
        M3 fromROMM{};
        invert(toROMM, fromROMM);
        apply(fromROMM, back, xyz);
        for (int c = 0; c < 3; ++c)
            xyz[c] = clamp01(xyz[c]);
    }
};

ExifProfile readWithExiftool(const QString& exiftool, const QString& path)
{
    ExifProfile p;
    const auto r = testsupport::runTool(
        exiftool, {"-j", "-n", "-m", "-b", "-ColorMatrix1", "-ColorMatrix2", "-CalibrationIlluminant1",
                   "-CalibrationIlluminant2", "-ProfileToneCurve", "-ProfileHueSatMapDims", "-ProfileHueSatMapData1",
                   "-ProfileHueSatMapData2", "-ProfileHueSatMapEncoding", path});
    const QJsonObject tags = QJsonDocument::fromJson(r.out.toUtf8()).array().at(0).toObject();
    auto matrix = [&](const char* tag, M3& m, bool& has) {
        const std::vector<double> v = numbersOf(tags.value(tag));
        has = v.size() == 9;
        if (has)
            std::copy(v.begin(), v.end(), m.begin());
    };
    matrix("ColorMatrix1", p.colorMatrix1, p.has1);
    matrix("ColorMatrix2", p.colorMatrix2, p.has2);
    p.illuminant1 = tags.value("CalibrationIlluminant1").toInt();
    p.illuminant2 = tags.value("CalibrationIlluminant2").toInt();
    const std::vector<double> curve = numbersOf(tags.value("ProfileToneCurve"));
    for (size_t i = 0; i + 1 < curve.size(); i += 2)
        p.toneCurve.emplace_back(curve[i], curve[i + 1]);
    std::sort(p.toneCurve.begin(), p.toneCurve.end());
    p.dims = numbersOf(tags.value("ProfileHueSatMapDims"));
    p.map1 = numbersOf(tags.value("ProfileHueSatMapData1"));
    p.map2 = numbersOf(tags.value("ProfileHueSatMapData2"));
    p.encoding = tags.value("ProfileHueSatMapEncoding").toInt(0);
    return p;
}

} // namespace

TEST(DcpRealProfileEvaluation, AgreesWithAnEvaluationFromExiftoolsTables)
{
    OMBREL_NEED_TOOL(exiftool, "exiftool", "libimage-exiftool-perl");
    struct Case {
        const char* file;
        const char* shape;
    };
    // A dual-illuminant profile with a tone curve and a 90 x 30 x 1 map, and a
    // single-illuminant one with a 6 x 6 x 3 map (trilinear over value).
    const Case cases[] = {{"Canon EOS 1300D.dcp", "dual, tone curve, 90 x 30 x 1"},
                          {"Canon EOS 5D Mark III.dcp", "single, 6 x 6 x 3"}};
    // Camera colours over the cube, dark to saturated.
    std::vector<double> camera;
    for (int i = 0; i < 64; ++i)
        for (int c = 0; c < 3; ++c)
            camera.push_back(std::fmod(0.05 + 0.37 * i * (c + 1) + 0.11 * c, 1.0) * (0.3 + 0.7 * ((i % 4) / 3.0)));
    const int n = int(camera.size() / 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QStringLiteral("/usr/share/rawtherapee/dcpprofiles/") + c.file;
        const ExifProfile exif = readWithExiftool(exiftool, path);
        ASSERT_FALSE(exif.map1.empty()) << "exiftool gave no hue/sat map";
        ASSERT_EQ(exif.map1.size(), size_t(3 * exif.dims[0] * exif.dims[1] * exif.dims[2]));
        tSRO_ColorProfileDCP profile(path);
        ASSERT_TRUE(profile.isValid());
        for (double target : {0.0, 4000.0, 5000.0}) {
            SCOPED_TRACE(target);
            profile.setTargetTemperature(target);
            std::vector<double> xyz(camera.size());
            ASSERT_TRUE(profile.convertToXYZ(camera.data(), xyz.data(), n));
            for (int i = 0; i < n; ++i) {
                double expected[3];
                exif.evaluate(&camera[size_t(3 * i)], target, expected);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(xyz[size_t(3 * i + k)], expected[k], 1e-6) << "colour " << i << " component " << k;
            }
        }
    }
}
