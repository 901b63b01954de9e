#include "views/QcPatchEvaluator.h"

#include "views/QcLabCodec.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"
#include "colour/CIEColorimetry.h"
#include "colour/tSRO_ColorimetryIF.h"
#include "framework/tSRO_ColorImage.h"
#include "framework/tSRO_ColorMatchIF.h"
#include "framework/tSRO_ColorProfileDCP.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_DngColourRules.h"

#include <cmath>
#include <cstring>

namespace {

double colourDifference(const LabTriple& a, const LabTriple& b, int32_t type, double* dL = nullptr,
                        double* dC = nullptr, double* dH = nullptr)
{
    return tSRO_ColorimetryIF::deltaE(a.data(), b.data(), tSRO_ColorimetryIF::dE_type(type), dL, dC, dH);
}

// The observer name the calculator understands: "2" or "10" by the text's
// start, else the text as it is.
QByteArray observerName(const QString& text)
{
    if (text.startsWith(QLatin1Char('2')))
        return "2";
    if (text.startsWith(QLatin1String("10")))
        return "10";
    return text.toUtf8();
}

} // namespace

QcPatchEvaluation qcDifferences(const LabTriple& measured, const LabTriple& reference, int32_t deltaEType,
                                bool grayProfile, QcPassKind kind)
{
    QcPatchEvaluation e;
    e.converted = true;
    e.measuredLab = measured;
    e.referenceLab = reference;
    e.deltaE = colourDifference(measured, reference, deltaEType, &e.deltaL, &e.deltaC, &e.deltaH);
    if (kind == QcPassKind::Paint)
        e.deltaAB = colourDifference(measured, {measured[0], reference[1], reference[2]}, deltaEType);
    else
        e.deltaAB = colourDifference({reference[0], measured[1], measured[2]}, reference, deltaEType);
    e.deltaA = measured[1] - reference[1];
    e.deltaB = measured[2] - reference[2];
    if (grayProfile) {
        e.deltaE = std::fabs(e.deltaL);
        e.deltaAB = e.deltaC = e.deltaH = 0;
        e.deltaA = e.deltaB = 0;
    }
    return e;
}

QcPatchEvaluator::QcPatchEvaluator(const QcJobFacts& job, const TargetIF& target, const QcViewFacts& view)
    : context_(makeQcEvaluationContext(job, target, view.imageProfile, view.whiteLevel, view.whiteChannel)),
      view_(view), observer_(job.observer), illuminant_(job.illuminant)
{
    device_.reset(tSRO_createImage(1, 1, context_.deviceSpace, context_.deviceBits, context_.deviceChannels, 0, false));
    // Float Lab samples from the match, so that no 16-bit encoding of the
    // framework's sits between the transform and the quality-control samples.
    lab_.reset(tSRO_createImage(1, 1, sigLab, 32, 3, 0, false));
}

QcPatchEvaluator::~QcPatchEvaluator() = default;

bool QcPatchEvaluator::hasLabConversion() const
{
    return view_.toLab && device_ && lab_;
}

const CIEColorimetry* QcPatchEvaluator::referenceCalculator(const PatchIF& patch)
{
    if (!patch.hasSpectrum())
        return nullptr;
    const tSRO_ColorProfileIF* profile = view_.imageProfile;
    const double t = profile && profile->isDCP() ? profile->targetTemperature() : 0;
    if (t > 0 && (t < 4500 || t > 5500)) {
        auto& calculator = t < 5000 ? illuminantA_ : illuminantD65_;
        if (!calculator)
            calculator = std::make_shared<CIEColorimetry>(t < 5000 ? tSRO_ColorimetryIF::ill_A
                                                                   : tSRO_ColorimetryIF::ill_D65,
                                                          CIEColorimetry::observerTwoDegree);
        return calculator.get();
    }
    if (!illuminant_)
        return nullptr;
    if (!jobIlluminant_) {
        jobIlluminant_ = std::make_shared<CIEColorimetry>();
        jobIlluminant_->setCustomIlluminant(*illuminant_);
        jobIlluminant_->setObserverByName(observerName(observer_).constData());
    }
    return jobIlluminant_.get();
}

LabTriple QcPatchEvaluator::referenceLab(PatchIF& patch)
{
    const CIEColorimetry* calculator = referenceCalculator(patch);
    // A DCP that white-balances the shot renders it adapted to D50: a
    // reference under the shot's light is adapted the same way.
    if (view_.imageRgbFactors && calculator && (calculator == illuminantA_.get() || calculator == illuminantD65_.get())) {
        std::array<double, 3> xyz{}, white{};
        referenceUnderLight(patch, xyz, white);
        const tSRO_Matrix3 toD50 = tSRO_bradfordAdaptation(white, kDngD50White);
        double adapted[3];
        LabTriple lab{};
        tSRO_ColorimetryIF::multiplyMatrixVector(toD50.data(), xyz.data(), adapted);
        tSRO_ColorimetryIF::xyzToLab(adapted, kDngD50White.data(), lab.data());
        return lab;
    }
    if (calculator) {
        // The pass keeps its calculators alive; the patch only borrows one.
        patch.setColorimetry(SharedColorimetry(calculator, [](const CIEColorimetry*) {}));
    }
    const LabTriple lab{patch.referenceLab(0), patch.referenceLab(1), patch.referenceLab(2)};
    if (calculator)
        patch.setColorimetry(nullptr);
    return lab;
}

void QcPatchEvaluator::fillDeviceImage(const PatchIF& patch)
{
    if (!device_)
        return;
    std::array<uint16_t, kQcMaxChannels> samples;
    qcDeviceSamples(context_, patch, samples);
    for (int ch = 0; ch < context_.deviceChannels; ++ch) {
        uint8_t* at = device_->samplePtr(0, 0, ch);
        if (context_.deviceBits == 8)
            *at = uint8_t(samples[size_t(ch)]);
        else
            std::memcpy(at, &samples[size_t(ch)], sizeof(uint16_t));
    }
}

bool QcPatchEvaluator::convertToLab(LabTriple& lab)
{
    if (!hasLabConversion() || !view_.toLab->convertImage(device_.get(), lab_.get(), view_.imageRgbFactors))
        return false;
    float n[3];
    for (int ch = 0; ch < 3; ++ch)
        std::memcpy(&n[ch], lab_->samplePtr(0, 0, ch), sizeof(float));
    const double converted[3] = {100.0 * n[0], 255.0 * n[1] - 128.0, 255.0 * n[2] - 128.0};
    double decoded[3];
    decodeQcLab16(encodeQcLab16(converted), decoded);
    lab = {decoded[0], decoded[1], decoded[2]};
    return true;
}

QcPatchEvaluation QcPatchEvaluator::evaluateFilled(PatchIF& patch, QcPassKind kind)
{
    const LabTriple reference = referenceLab(patch);
    LabTriple measured;
    if (!convertToLab(measured)) {
        QcPatchEvaluation none;
        none.referenceLab = reference;
        return none;
    }
    return qcDifferences(measured, reference, view_.deltaEType, context_.grayProfile, kind);
}

QcPatchEvaluation QcPatchEvaluator::evaluate(PatchIF& patch, QcPassKind kind)
{
    fillDeviceImage(patch);
    return evaluateFilled(patch, kind);
}

void QcPatchEvaluator::referenceUnderLight(PatchIF& patch, std::array<double, 3>& xyz, std::array<double, 3>& white)
{
    const CIEColorimetry* calculator = referenceCalculator(patch);
    if (calculator && calculator->whiteY() > 0) {
        patch.setColorimetry(SharedColorimetry(calculator, [](const CIEColorimetry*) {}));
        const double y = calculator->whiteY();
        white = {calculator->whiteX() / y, 1.0, calculator->whiteZ() / y};
        xyz = {patch.referenceXYZ(0) / y, patch.referenceXYZ(1) / y, patch.referenceXYZ(2) / y};
        patch.setColorimetry(nullptr);
        return;
    }
    // A stored reference is a D50 Lab.
    white = {kDngD50White[0], kDngD50White[1], kDngD50White[2]};
    const double lab[3] = {patch.referenceLab(0), patch.referenceLab(1), patch.referenceLab(2)};
    tSRO_ColorimetryIF::labToXYZ(lab, white.data(), xyz.data());
}

std::optional<std::array<double, 3>>
QcPatchEvaluator::shotWhite(const TargetIF& target, const std::function<void(int32_t column, int32_t row)>& sample)
{
    const auto* dcp = dynamic_cast<const tSRO_ColorProfileDCP*>(view_.imageProfile);
    if (!dcp || context_.deviceChannels != 3)
        return std::nullopt;
    // A channel this near full scale may be clipped and no longer tells the white.
    const double fullScale = context_.deviceBits == 8 ? 255.0 : 65535.0;
    const double saturated = 0.999 * fullScale;
    std::vector<tSRO_DngNeutralPatch> neutrals;
    std::array<double, 3> white{};
    for (int32_t r = 0; r < target.rows(); ++r)
        for (int32_t c = 0; c < target.columns(); ++c) {
            PatchIF* patch = target.patchAt(c, r);
            if (!patch || (patch->type() != patchGrayStep && patch->type() != patchWhite))
                continue;
            if (sample)
                sample(c, r);
            if (!isPatchSampled(*patch))
                continue;
            std::array<uint16_t, kQcMaxChannels> samples;
            qcDeviceSamples(context_, *patch, samples);
            if (samples[0] >= saturated || samples[1] >= saturated || samples[2] >= saturated)
                continue;
            tSRO_DngNeutralPatch n;
            for (size_t ch = 0; ch < 3; ++ch)
                n.camera[ch] = samples[ch] / fullScale;
            std::array<double, 3> reference{};
            referenceUnderLight(*patch, reference, white);
            n.reference = reference;
            neutrals.push_back(n);
        }
    tSRO_Vector3 neutral{};
    if (neutrals.empty() || !tSRO_dngShotNeutral(dcp->dngCalibrations(), neutrals, white, neutral))
        return std::nullopt;
    return std::array<double, 3>{neutral[0], neutral[1], neutral[2]};
}

QVector<GainModPair> QcPatchEvaluator::gainModPairs(const TargetIF& target)
{
    if (!hasLabConversion())
        return {};
    QVector<NeutralPatchLightness> neutrals;
    for (int32_t c = 0; c < target.columns(); ++c)
        for (int32_t r = 0; r < target.rows(); ++r) {
            PatchIF* patch = target.patchAt(c, r);
            if (patch && patch->type() == patchGrayStep)
                neutrals.append({patch->name(), referenceLab(*patch)[0]});
        }
    return buildGainModPairs(neutrals);
}
