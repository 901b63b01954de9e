#pragma once
// Small charts for the quality-control tests: a target whose patches carry
// Lab references, and sRGB device samples that reproduce a Lab through lcms2
// (the independent side), so a test knows what each patch should measure.

#include "charts/Target.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "framework/tSRO_ColorWorldIF.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

struct QcChartPatch {
    QString control; // CONTROL code: N, GB, LC, BK, I, PR, ...
    double L, a, b;
};

// Patches in row order named A1, A2, ..., `columns` to a row.
inline std::unique_ptr<Target> makeQcTarget(int columns, const std::vector<QcChartPatch>& patches)
{
    QString text = QStringLiteral("IS12642\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID SAMPLE_LOC CONTROL RGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n");
    text += QStringLiteral("NUMBER_OF_SETS %1\nBEGIN_DATA\n").arg(patches.size());
    for (size_t i = 0; i < patches.size(); ++i)
        text += QStringLiteral("%1 A%1 %2 10 20 30\n").arg(i + 1).arg(patches[i].control);
    text += QStringLiteral("END_DATA\n");
    auto target = std::make_unique<Target>();
    EXPECT_EQ(target->loadDefFromISO12642(text), Target::loadOk);
    target->setColumns(columns);
    target->setRows(int32_t((patches.size() + size_t(columns) - 1) / size_t(columns)));
    for (size_t i = 0; i < patches.size(); ++i)
        target->patch(int32_t(i))->setLabReference(patches[i].L, patches[i].a, patches[i].b);
    return target;
}

using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;
using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;

// XYZ to the raw values of a camera that sees about as the eye does.
constexpr tSRO_ColorProfileDCP::Matrix kEyeLikeCamera = {0.62, -0.05, -0.08, -0.50, 1.23, 0.23, -0.13, 0.19, 0.55};

// A dual DCP (standard light A and D65) whose colour matrices are both `camera`.
inline std::unique_ptr<tSRO_ColorProfileDCP> dualDcpOf(const tSRO_ColorProfileDCP::Matrix& camera)
{
    auto dcp = std::make_unique<tSRO_ColorProfileDCP>();
    dcp->setColorMatrix1(camera);
    dcp->setColorMatrix2(camera);
    dcp->setCalibrationIlluminants(17, 21);
    EXPECT_TRUE(dcp->serialize());
    return dcp;
}

// The framework's sRGB profile with lcms2 as the independent converter.
class SrgbOracle {
public:
    SrgbOracle() : srgb_(tSRO_createSRGBProfile()), lab_(tSRO_createGenericLabProfile())
    {
        const QByteArray bytes = srgb_ ? srgb_->data() : QByteArray();
        source_ = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        labProfile_ = cmsCreateLab4Profile(nullptr);
        if (source_ && labProfile_) {
            toRgb_ = cmsCreateTransform(labProfile_, TYPE_Lab_DBL, source_, TYPE_RGB_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, 0);
            toLab_ = cmsCreateTransform(source_, TYPE_RGB_DBL, labProfile_, TYPE_Lab_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, 0);
        }
    }
    ~SrgbOracle()
    {
        if (toRgb_)
            cmsDeleteTransform(toRgb_);
        if (toLab_)
            cmsDeleteTransform(toLab_);
        if (source_)
            cmsCloseProfile(source_);
        if (labProfile_)
            cmsCloseProfile(labProfile_);
    }
    SrgbOracle(const SrgbOracle&) = delete;
    SrgbOracle& operator=(const SrgbOracle&) = delete;

    bool ready() const { return srgb_ && lab_ && toRgb_ && toLab_; }
    const tSRO_ColorProfileIF* srgb() const { return srgb_.get(); }
    const tSRO_ColorProfileIF* genericLab() const { return lab_.get(); }
    // sRGB to Lab, relative colorimetric, through the framework.
    MatchPtr toLabMatch() const
    {
        return MatchPtr(tSRO_createColorMatch(srgb_.get(), lab_.get(), tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
    }
    std::array<double, 3> rgbOf(double L, double a, double b) const
    {
        const double lab[3] = {L, a, b};
        std::array<double, 3> rgb{};
        cmsDoTransform(toRgb_, lab, rgb.data(), 1);
        return rgb;
    }
    std::array<double, 3> labOf(const std::array<double, 3>& rgb) const
    {
        std::array<double, 3> lab{};
        cmsDoTransform(toLab_, rgb.data(), lab.data(), 1);
        return lab;
    }
    // The patch's samples as the grid would store them: 16-bit means of the
    // sRGB values (offset by `shift` Lab units in L*) that reproduce its reference.
    void sample(PatchIF& patch, double shiftL = 0) const
    {
        const auto rgb = rgbOf(patch.referenceLab(0) + shiftL, patch.referenceLab(1), patch.referenceLab(2));
        patch.setChannelCount(3);
        for (uint32_t c = 0; c < 3; ++c)
            patch.setChartValue(c, std::min(std::max(rgb[c], 0.0), 1.0) * 65535);
    }

private:
    ProfilePtr srgb_, lab_;
    cmsHPROFILE source_ = nullptr, labProfile_ = nullptr;
    cmsHTRANSFORM toRgb_ = nullptr, toLab_ = nullptr;
};
