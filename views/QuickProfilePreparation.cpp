#include "views/QuickProfilePreparation.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_Spline1.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <functional>

namespace {

// The primary code of the patches made for balancing gray.
constexpr int32_t kPrimaryGrayBalance = 17;
constexpr double kBrightUniformityL = 60;

void forEachPatch(const TargetIF& target, const std::function<void(const PatchIF&)>& visit)
{
    for (int32_t r = 0; r < target.rows(); ++r)
        for (int32_t c = 0; c < target.columns(); ++c)
            if (const PatchIF* patch = target.patchAt(c, r))
                visit(*patch);
}

bool isSelected(const PatchIF& patch, GrayBalanceSelection selection)
{
    switch (selection) {
    case GrayBalanceSelection::GrayBalancePatches:
        return patch.type() == patchGrayStep && patch.primary() == kPrimaryGrayBalance;
    case GrayBalanceSelection::BrightUniformity:
        return patch.type() == patchWhite && patch.referenceLab(0) >= kBrightUniformityL;
    case GrayBalanceSelection::AllNeutral:
        return patch.type() == patchGrayStep;
    }
    return false;
}

double throughFilmCurve(const QcEvaluationContext& context, double v)
{
    if (context.filmCurveLut)
        return context.filmCurveLut->getValue(v);
    if (context.filmCurveSpline)
        return context.filmCurveSpline->getValue(v);
    return v;
}

uint32_t channelOf(const PatchIF& patch, uint32_t c)
{
    return patch.channelCount() == 1 ? 0 : c;
}

} // namespace

WhiteLevel findWhiteLevel(const TargetIF& target)
{
    std::array<double, 3> largest{0, 0, 0};
    forEachPatch(target, [&](const PatchIF& patch) {
        if (patch.type() == patchIgnored)
            return;
        const uint32_t channels = std::min<uint32_t>(patch.channelCount(), 3);
        for (uint32_t c = 0; c < channels; ++c) {
            const double v = patch.whiteValue(c) / 257;
            if (v > 0)
                largest[c] = std::max(largest[c], v);
        }
    });
    WhiteLevel w;
    for (int c = 0; c < 3; ++c) {
        if (largest[size_t(c)] > w.level) {
            w.level = largest[size_t(c)];
            w.channel = c;
        }
    }
    return w;
}

GrayBalanceSelection grayBalanceSelection(const TargetIF& target)
{
    bool grayBalance = false, brightUniformity = false;
    forEachPatch(target, [&](const PatchIF& patch) {
        grayBalance = grayBalance || isSelected(patch, GrayBalanceSelection::GrayBalancePatches);
        brightUniformity = brightUniformity || isSelected(patch, GrayBalanceSelection::BrightUniformity);
    });
    if (grayBalance)
        return GrayBalanceSelection::GrayBalancePatches;
    return brightUniformity ? GrayBalanceSelection::BrightUniformity : GrayBalanceSelection::AllNeutral;
}

bool grayBalanceFound(const TargetIF& target, const QcEvaluationContext& context)
{
    const GrayBalanceSelection selection = grayBalanceSelection(target);
    std::array<double, 3> sums{0, 0, 0}, brightest{0, 0, 0};
    int selected = 0;
    forEachPatch(target, [&](const PatchIF& patch) {
        if (!isSelected(patch, selection))
            return;
        ++selected;
        std::array<double, 3> v{};
        for (int c = 0; c < 3; ++c) {
            v[size_t(c)] = qcShadedValue(context, patch, c);
            sums[size_t(c)] += v[size_t(c)];
        }
        if (v[0] + v[1] + v[2] > brightest[0] + brightest[1] + brightest[2])
            brightest = v;
    });
    if (selected == 0)
        return false;
    for (int c = 0; c < 3; ++c)
        if (!(sums[size_t(c)] > 0) || !(brightest[size_t(c)] > 0))
            return false;
    return true;
}

double exposureWhite(const TargetIF& target, const QcEvaluationContext& context)
{
    std::array<double, 3> largest{0, 0, 0};
    forEachPatch(target, [&](const PatchIF& patch) {
        if (patch.type() == patchIgnored)
            return;
        for (uint32_t c = 0; c < 3; ++c)
            largest[c] = std::max(largest[c], qcShadedValue(context, patch, int(channelOf(patch, c))) / 257);
    });
    double w = 0;
    for (size_t c = 0; c < 3; ++c) {
        const double v = std::clamp(largest[c] * context.channelFactors[c], 0.0, 255.0);
        w = std::max(w, throughFilmCurve(context, v / 255) * 255);
    }
    return w;
}

QuickProfileArrays buildQuickProfileArrays(const TargetIF& target, const QcEvaluationContext& context,
                                           bool withCaptureOne)
{
    QuickProfileArrays a;
    const int32_t columns = std::max(target.columns(), 0);
    const int32_t rows = std::max(target.rows(), 0);
    a.count = columns * rows;
    const size_t n = size_t(a.count);
    a.excluded.assign(n, 0);
    a.names.assign(3 * n, ' ');
    a.rgb.assign(3 * n, 0.0);
    a.xyz.assign(3 * n, 0.0);
    a.hasCaptureOne = withCaptureOne;
    if (withCaptureOne) {
        a.captureOneRgb.assign(3 * n, 0.0);
        a.chartRgb.assign(3 * n, 0.0);
    }
    const double j = context.exposureScale;
    size_t cell = 0;
    for (int32_t c = 0; c < columns; ++c) {
        for (int32_t r = 0; r < rows; ++r, ++cell) {
            const PatchIF* patch = target.patchAt(c, r);
            char* name = &a.names[3 * cell];
            if (!patch || patch->type() == patchIgnored) {
                a.excluded[cell] = 1;
                name[0] = 'I';
                continue;
            }
            const QByteArray control = patch->control().toLatin1().left(3);
            std::copy(control.begin(), control.end(), name);
            for (uint32_t ch = 0; ch < 3; ++ch) {
                const uint32_t from = channelOf(*patch, ch);
                const double f = context.channelFactors[ch];
                double v = patch->chartValue(from) / 65535;
                if (f != 1)
                    v = std::min(v * f, 1.0);
                const double chart = v;
                v = throughFilmCurve(context, v);
                if (j != 1)
                    v = std::min(v * j, 1.0);
                a.rgb[3 * cell + ch] = v * 255;
                a.xyz[3 * cell + ch] = patch->referenceXYZ(int(ch));
                if (withCaptureOne) {
                    a.captureOneRgb[3 * cell + ch] = std::min(patch->secondValue(from) / 65535, 1.0) * 255;
                    a.chartRgb[3 * cell + ch] = std::min(chart, 1.0) * 255;
                }
            }
        }
    }
    return a;
}

tSRO_ColorCurve filmCurveFromGrayPatches(const QuickProfileArrays& arrays)
{
    tSRO_ColorCurve curve;
    curve.setCurveType(QStringLiteral("n"));
    curve.setTableParameters(0, 1, 0, 1, 0);
    curve.setPoint(0, 0, 0);
    if (arrays.hasCaptureOne) {
        for (size_t cell = 0; cell < size_t(arrays.count); ++cell) {
            if (arrays.excluded[cell] || arrays.names[3 * cell] != 'G' || arrays.names[3 * cell + 1] != 'B')
                continue;
            double x = 0, y = 0;
            for (size_t ch = 0; ch < 3; ++ch) {
                x += arrays.captureOneRgb[3 * cell + ch];
                y += arrays.chartRgb[3 * cell + ch];
            }
            curve.setPoint(x / 765, y / 765, 0);
        }
    }
    curve.setPoint(1, 1, 0);
    return curve;
}
