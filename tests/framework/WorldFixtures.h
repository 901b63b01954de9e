#pragma once
// Profiles built with lcms2 for the colour-world and colour-match tests, and
// lcms2 transforms that serve as the independent result.

#include <QByteArray>
#include <lcms2.h>

#include <memory>
#include <vector>

struct LcmsProfileCloser {
    void operator()(void* h) const { cmsCloseProfile(h); }
};
using LcmsProfile = std::unique_ptr<void, LcmsProfileCloser>;
struct LcmsTransformDeleter {
    void operator()(void* t) const { cmsDeleteTransform(t); }
};
using LcmsTransform = std::unique_ptr<void, LcmsTransformDeleter>;

inline LcmsProfile openLcms(const QByteArray& bytes)
{
    return LcmsProfile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
}

inline QByteArray saveLcms(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size))
        return QByteArray();
    QByteArray bytes(int(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

// Lab (v4) as a 16-bit CLUT value.
inline std::vector<cmsUInt16Number> lab16(double L, double a, double b)
{
    auto enc = [](double v) { return cmsUInt16Number(v < 0 ? 0 : v > 65535 ? 65535 : v + 0.5); };
    return {enc(L * 65535.0 / 100.0), enc((a + 128.0) * 257.0), enc((b + 128.0) * 257.0)};
}

inline void writeClutTag(cmsHPROFILE profile, cmsTagSignature tag, int inputs, int outputs,
                         const std::vector<cmsUInt16Number>& table)
{
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, cmsUInt32Number(inputs), cmsUInt32Number(outputs));
    // Curves, table, curves: the layout the v4 lookup-table tags can carry.
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(inputs), nullptr));
    cmsPipelineInsertStage(pipeline, cmsAT_END,
                           cmsStageAllocCLut16bit(nullptr, 2, cmsUInt32Number(inputs), cmsUInt32Number(outputs),
                                                  table.data()));
    cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, cmsUInt32Number(outputs), nullptr));
    cmsWriteTag(profile, tag, pipeline);
    cmsPipelineFree(pipeline);
}

// An RGB input profile (v4, Lab PCS) whose A2Bn table gives L* = 20 + 50 r + 10 n
// (a* = b* = 0) for intent n, and whose media white is 90 % of D50, so that
// every ICC intent gives its own result.
inline QByteArray intentTestProfile()
{
    LcmsProfile p(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(p.get(), 4.3);
    cmsSetDeviceClass(p.get(), cmsSigInputClass);
    cmsSetColorSpace(p.get(), cmsSigRgbData);
    cmsSetPCS(p.get(), cmsSigLabData);
    const cmsCIEXYZ white = {0.9 * 0.9642, 0.9, 0.9 * 0.8249};
    cmsWriteTag(p.get(), cmsSigMediaWhitePointTag, &white);
    const cmsTagSignature tags[3] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag};
    for (int n = 0; n < 3; ++n) {
        std::vector<cmsUInt16Number> table;
        for (int r = 0; r < 2; ++r)
            for (int g = 0; g < 2; ++g)
                for (int b = 0; b < 2; ++b)
                    for (cmsUInt16Number v : lab16(20.0 + 50.0 * r + 10.0 * n, 0.0, 0.0))
                        table.push_back(v);
        writeClutTag(p.get(), tags[n], 3, 3, table);
    }
    return saveLcms(p.get());
}

// A CMYK output profile (v4, Lab PCS) with two-point tables both ways: ink
// darkens and tints, and Lab maps back to cyan and black.
inline QByteArray cmykTestProfile()
{
    LcmsProfile p(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(p.get(), 4.3);
    cmsSetDeviceClass(p.get(), cmsSigOutputClass);
    cmsSetColorSpace(p.get(), cmsSigCmykData);
    cmsSetPCS(p.get(), cmsSigLabData);
    cmsWriteTag(p.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    std::vector<cmsUInt16Number> forward;
    for (int c = 0; c < 2; ++c)
        for (int m = 0; m < 2; ++m)
            for (int y = 0; y < 2; ++y)
                for (int k = 0; k < 2; ++k)
                    for (cmsUInt16Number v : lab16(95.0 - 20.0 * c - 25.0 * m - 10.0 * y - 60.0 * k,
                                                   -30.0 * c + 50.0 * m, -20.0 * c - 10.0 * m + 60.0 * y))
                        forward.push_back(v);
    writeClutTag(p.get(), cmsSigAToB0Tag, 4, 3, forward);
    std::vector<cmsUInt16Number> backward;
    for (int L = 0; L < 2; ++L)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                const cmsUInt16Number k = L ? 0 : 65535;
                const cmsUInt16Number cyan = a ? 0 : 30000;
                for (cmsUInt16Number v : {cyan, cmsUInt16Number(0), cmsUInt16Number(b ? 20000 : 0), k})
                    backward.push_back(v);
            }
    writeClutTag(p.get(), cmsSigBToA0Tag, 3, 4, backward);
    return saveLcms(p.get());
}

// A matrix-shaper RGB profile (sRGB primaries, D50) whose tone curves start
// at 3 % luminance, so that its black point lies at Y = 3.
inline QByteArray liftedBlackRGBProfile()
{
    const cmsCIExyY white = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const cmsFloat32Number ramp[2] = {0.03f, 1.0f};
    cmsToneCurve* curve = cmsBuildTabulatedToneCurveFloat(nullptr, 2, ramp);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    LcmsProfile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return saveLcms(p.get());
}

// A linear RGB profile (sRGB primaries, D50): lcms2 leaves its float results
// unbounded, so colours outside its gamut come out below 0 or above 1.
inline QByteArray linearRGBProfile()
{
    const cmsCIExyY white = {0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    LcmsProfile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    return saveLcms(p.get());
}
