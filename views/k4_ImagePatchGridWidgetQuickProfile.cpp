// The chart view's live quick profile: the patches prepared (gray balance,
// exposure, white level), the profile built from them and installed as the
// view's colour source when it is better than the one on show, the film
// curve of a Capture One TIFF, and the measuring pass that tries the
// reference data both ways round.
#include "views/k4_ImagePatchGridWidget.h"

#include "views/DisplayProfile.h"
#include "views/QcEvaluationContext.h"
#include "views/QuickProfilePreparation.h"
#include "views/k4_ChartViewJobIF.h"

#include "charts/Patch.h"
#include "charts/PatchGrid.h"
#include "charts/Target.h"
#include "framework/tSRO_ColorMatch.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorWorldIF.h"
#include "framework/tSRO_ProfileCreators.h"
#include "jobs/RawImageIF.h"
#include "jobs/k4_jobExpertSettingsIF.h"

#include <algorithm>
#include <cstdio>

namespace {

using MatchPtr = std::unique_ptr<tSRO_ColorMatchIF>;
using ProfilePtr = std::unique_ptr<tSRO_ColorProfileIF>;

// Charts with fewer patches give no preview of their own.
constexpr int kQuickProfileMinPatches = 24;
// A measuring pass judges the orientation only when one of its previews is at least this good.
constexpr float kOrientationLimit = 20;

MatchPtr previewMatch(const tSRO_ColorProfileIF* source, const tSRO_ColorProfileIF* destination)
{
    if (!source || !destination)
        return nullptr;
    return MatchPtr(tSRO_createColorMatch(source, destination, tSRO_ColorWorldIF::RelativeColorimetric, -2, -2));
}

bool hasPixels(const RawImageIF* image)
{
    return image && image->type() != RawImageIF::kNone && image->width() > 0 && image->height() > 0;
}

} // namespace

void k4_ImagePatchGridWidget::findWhiteLevel()
{
    const Target* t = target();
    if (!t)
        return;
    const WhiteLevel w = ::findWhiteLevel(*t);
    whiteLevel_ = w.level;
    whiteChannel_ = w.channel;
}

void k4_ImagePatchGridWidget::autoGrayBalance()
{
    Target* t = target();
    if (!t)
        return;
    const QcEvaluationContext context =
        makeQcEvaluationContext(jobFacts(), *t, imageProfile(), whiteLevel_, whiteChannel_);
    if (grayBalanceFound(*t, context)) {
        t->setChannelFactorCount(3);
        for (uint32_t c = 0; c < 3; ++c) {
            t->setChannelFactor(c, kGrayBalanceFactor);
            setChannelFactor(int(c), kGrayBalanceFactor);
        }
    } else {
        t->clearChannelFactors();
        resetChannelFactors();
    }
}

void k4_ImagePatchGridWidget::autoExposure()
{
    Target* t = target();
    if (!t || !job_)
        return;
    const k4_jobExpertSettingsIF* expert = job_->expertSettings();
    const double level = expert && expert->isAutoExposure() && !job_->allShotsRaw() ? 255 : 0;
    const QcEvaluationContext context =
        makeQcEvaluationContext(jobFacts(), *t, imageProfile(), whiteLevel_, whiteChannel_);
    const double w = exposureWhite(*t, context);
    if (w > 0 && level > 0) {
        t->setExposureScale(level / w);
        setExposureFactor(level / w);
    } else {
        t->resetExposureScale();
        resetExposureFactor();
    }
}

float k4_ImagePatchGridWidget::sampleAllPatches(double fraction, bool measuring)
{
    float averages[2] = {-1, -1};
    for (int pass = 0; pass < (measuring ? 2 : 1); ++pass) {
        if (measuring && job_)
            job_->loadTargetData(pass == 1);
        PatchGrid* g = grid();
        Target* t = target();
        if (!g || !t)
            return -1;
        const RawImageIF* tif = job_->c1TifRawImage();
        const bool withTif = hasPixels(tif);
        const QTransform toShot = imageTransform(false).inverted();
        const QTransform toTif = withTif ? imageTransform(true).inverted() : QTransform();
        const int columns = g->columns();
        const int64_t cells = int64_t(columns) * g->rows();
        std::vector<QPoint> sampled;
        for (int64_t i = 0; columns > 0 && i < cells; ++i) {
            const int c = int(i % columns), r = int(i / columns);
            const Patch* patch = t->patchAt(c, r);
            if (patch && patch->type() != patchIgnored)
                sampled.emplace_back(c, r);
        }
        sampleCells(*g, *t, sampled, fraction, toShot, withTif ? tif : nullptr, toTif);
        if (measuring)
            averages[pass] = updateQuickProfile(fraction, true);
    }
    if (!measuring)
        return 0;
    const float normal = averages[0], reversed = averages[1];
    if (!measureMode_ && normal >= 0 && reversed >= 0 &&
        (normal <= kOrientationLimit || reversed <= kOrientationLimit))
        referenceReversed_ = reversed < normal;
    // The reference data stays in the order the flag says, so a spot
    // reading is never matched against data of the other order.
    if (job_)
        job_->loadTargetData(referenceReversed_);
    return std::min(normal, reversed);
}

float k4_ImagePatchGridWidget::updateQuickProfile(double fraction, bool measuring)
{
    Target* t = target();
    if (!job_ || !grid() || !t)
        return -1;
    if (!measuring)
        sampleAllPatches(fraction, false);
    t = target();
    if (!t)
        return -1;
    autoGrayBalance();
    autoExposure();
    findWhiteLevel();

    const int patches = job_->currentTargetPatchCount();
    if (patches <= 0)
        return -1;
    if (patches < kQuickProfileMinPatches) {
        if (savedQuickToDefaultMatch() && savedQuickToMonitorMatch()) {
            setQuickMatches(MatchPtr(tSRO_cloneColorMatch(savedQuickToDefaultMatch())),
                            MatchPtr(tSRO_cloneColorMatch(savedQuickToMonitorMatch())));
            quickProfileDirty_ = false;
            quickDeltaE_ = savedQuickDeltaE_;
            requestRepaint();
        }
        return -1;
    }
    if (!quickProfileDirty_ && !measuring)
        return -1;
    quickProfileDirty_ = false;

    const QcEvaluationContext context =
        makeQcEvaluationContext(jobFacts(), *t, imageProfile(), whiteLevel_, whiteChannel_);
    const bool withTif = hasPixels(job_->c1TifRawImage()) && !measuring;
    const QuickProfileArrays arrays = buildQuickProfileArrays(*t, context, withTif);
    k4_QuickProfileRequest request;
    request.count = arrays.count;
    request.excluded = arrays.excluded.data();
    request.names = arrays.names.data();
    request.rgb = arrays.rgb.data();
    request.xyz = arrays.xyz.data();
    const k4_QuickProfileResult result = quickProfileBuilder_(request);

    const float average = measureMode_ ? 0.0f : result.meanDeltaE;
    if (result.profile.isEmpty() || result.code != 0 || !(average >= 0) || !(result.maxDeltaE >= 0))
        return -1;

    if (average < 15 && arrays.hasCaptureOne && !job_->hasFilmCurve(job_->cameraName())) {
        tSRO_ColorCurve curve = filmCurveFromGrayPatches(arrays);
        job_->saveFilmCurve(curve, QString());
        curve.invert(0);
        job_->setFilmCurve(curve.getBezierLut(0), curve.getSpline(0));
        requestRepaint();
    }

    if (quickDeltaE_ > average) {
        const ProfilePtr preview(!measureMode_ && allMeasured_ ? tSRO_createProfileFromData(result.profile)
                                                               : tSRO_createSRGBProfile());
        const ProfilePtr defaultRgb(tSRO_createProfileFromPath(defaultRGBProfilePath()));
        ProfilePtr display(createViewDisplayProfile());
        MatchPtr toDefault = previewMatch(preview.get(), defaultRgb.get());
        MatchPtr toMonitor = previewMatch(preview.get(), display ? display.get() : defaultRgb.get());
        setDefaultMatch(toDefault.get(), toMonitor.get(), average);
        setQuickMatches(std::move(toDefault), std::move(toMonitor));
        quickDeltaE_ = average;
        job_->saveGridTagFile(rotationAngle());
        requestRepaint();
    } else {
        std::fprintf(stderr, "avgDeltaE >= 15 = %4.1f\n", double(average));
    }
    return average;
}

void k4_ImagePatchGridWidget::doMeasurement(float* averageDeltaE)
{
    PatchGrid* g = grid();
    Target* t = target();
    if (!g || !t) {
        if (averageDeltaE)
            *averageDeltaE = -1;
        return;
    }
    const double fillRatio = t->scale();
    g->setLayout(t->rows(), t->columns(), fillRatio);
    const float average = sampleAllPatches(fillRatio, true);
    updateQuickProfile(fillRatio, false);
    if (averageDeltaE)
        *averageDeltaE = average;
}
