#pragma once
// One evaluation pass over a chart's patches: the device values of a sampled
// patch in a 1x1 device image, its conversion through the view's to-Lab
// match, the reference Lab it is judged against, and the colour differences.
// Both passes of the chart view (paint and statistics) run on one of these;
// it reuses its two 1x1 images for every patch.

#include "views/GainModulation.h"
#include "views/QcEvaluationContext.h"
#include "views/QcStatistics.h"

#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CIEColorimetry;
class PatchIF;
class TargetIF;
class tSRO_ColorImageIF;
class tSRO_ColorMatchIF;
class tSRO_ColorProfileIF;

// The two passes take the lightness out of the difference in opposite ways.
enum class QcPassKind { Paint, Statistics };

struct QcPatchEvaluation {
    bool converted = false; // false: no differences (the placeholders stay -1)
    LabTriple measuredLab{};
    LabTriple referenceLab{};
    double deltaE = -1;
    double deltaL = -1;
    double deltaC = -1;
    double deltaH = -1;
    double deltaAB = -1;
    double deltaA = 0; // measured minus reference; 0 for gray profiles
    double deltaB = 0;
};

// Differences of a measured and a reference Lab by the delta-E type. The
// paint pass takes dAB against (measured L*, reference a*, b*), the
// statistics pass (reference L*, measured a*, b*) against the reference. For
// gray profiles delta-E is |dL| and the colour terms are 0.
QcPatchEvaluation qcDifferences(const LabTriple& measured, const LabTriple& reference, int32_t deltaEType,
                                bool grayProfile, QcPassKind kind);

// What the view adds to the job's facts for one pass.
struct QcViewFacts {
    const tSRO_ColorProfileIF* imageProfile = nullptr;
    // The image profile to Lab (absolute or relative by the view's intent); null: none.
    tSRO_ColorMatchIF* toLab = nullptr;
    // Three, for a DCP source: the shot's camera neutral (shotWhite), to
    // which the profile white-balances the shot as a raw developer does;
    // null: none.
    const double* imageRgbFactors = nullptr;
    int32_t deltaEType = 2;
    double whiteLevel = 0;
    int whiteChannel = 0;
};

class QcPatchEvaluator {
public:
    QcPatchEvaluator(const QcJobFacts& job, const TargetIF& target, const QcViewFacts& view);
    ~QcPatchEvaluator();
    QcPatchEvaluator(const QcPatchEvaluator&) = delete;
    QcPatchEvaluator& operator=(const QcPatchEvaluator&) = delete;

    const QcEvaluationContext& context() const { return context_; }
    int32_t deltaEType() const { return view_.deltaEType; }
    // A to-Lab match exists (and the images could be made).
    bool hasLabConversion() const;

    // The reference the patch is judged against: from its spectrum under A or
    // D65 for a DCP whose target temperature lies outside 4500..5500 K
    // (adapted to D50 when the DCP white-balances the shot), else under the
    // job's illuminant, else its stored Lab. The patch's calculator is the
    // default one again afterwards.
    LabTriple referenceLab(PatchIF& patch);

    // The patch's current samples into the device image (see qcDeviceSamples).
    void fillDeviceImage(const PatchIF& patch);
    // The 1x1 device image as last filled (for the view's display conversions).
    tSRO_ColorImageIF* deviceImage() const { return device_.get(); }
    // The device image through the to-Lab match, read with the 16-bit Lab
    // samples of the quality control; false when there is no match or it fails.
    bool convertToLab(LabTriple& lab);

    // Reference, conversion and differences of a patch whose device image is filled.
    QcPatchEvaluation evaluateFilled(PatchIF& patch, QcPassKind kind);
    // fillDeviceImage, then evaluateFilled.
    QcPatchEvaluation evaluate(PatchIF& patch, QcPassKind kind);

    // The gain-modulation pairs of the target's neutral patches (walked column
    // by column); none without a to-Lab conversion.
    QVector<GainModPair> gainModPairs(const TargetIF& target);

    // The shot's raw white, for a DCP image profile: from the neutral and
    // white patches of the target that no channel saturates (each sampled by
    // `sample` first, when given), their slight colours taken out through
    // the profile (their references under the shot's light); device values
    // on 0..1. None for another profile, a chart without such patches or a
    // device space of other than three channels.
    std::optional<std::array<double, 3>> shotWhite(const TargetIF& target,
                                                   const std::function<void(int32_t column, int32_t row)>& sample);

private:
    const CIEColorimetry* referenceCalculator(const PatchIF& patch);
    // The patch's reference XYZ under the light its reference stands for, and
    // that light's white (both with the white's Y = 1).
    void referenceUnderLight(PatchIF& patch, std::array<double, 3>& xyz, std::array<double, 3>& white);

    QcEvaluationContext context_;
    QcViewFacts view_;
    QString observer_;
    const Spectrum* illuminant_ = nullptr;
    std::unique_ptr<tSRO_ColorImageIF> device_;
    std::unique_ptr<tSRO_ColorImageIF> lab_;
    // Calculators made on first use and kept for the pass.
    std::shared_ptr<CIEColorimetry> illuminantA_, illuminantD65_, jobIlluminant_;
};
