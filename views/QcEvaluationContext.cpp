#include "views/QcEvaluationContext.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"
#include "framework/tSRO_BezierLut.h"
#include "framework/tSRO_ColorProfileIF.h"
#include "framework/tSRO_ColorSpaces.h"
#include "framework/tSRO_Spline1.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

constexpr tSRO_Signature kGray = iccSignature("GRAY");

tSRO_Signature nColourSpace(uint32_t channels)
{
    static const char digits[] = "0123456789ABCDEF";
    return (uint32_t(uint8_t(digits[channels])) << 24) | (uint32_t('C') << 16) | (uint32_t('L') << 8) | 'R';
}

// qRound of a sample value kept inside 0..maximum before rounding, so no int overflows.
uint16_t roundedSample(double value, double maximum)
{
    if (!(value > 0))
        return 0;
    return uint16_t(qRound(std::min(value, maximum)));
}

} // namespace

bool isChartDataFile(const QString& path)
{
    return path.endsWith(QLatin1String(".icc"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

int32_t qcProfileType(const QcJobFacts& job)
{
    if (job.allShotsRaw)
        return job.c1InsteadOfDcp ? job.c1ProfileType : job.cameraProfileType;
    return job.allShotsHaveTransferFunction ? job.c1ProfileType : job.iccProfileType;
}

tSRO_Signature qcDeviceSpace(uint32_t channelCount, const tSRO_ColorProfileIF* imageProfile)
{
    if (channelCount == 1)
        return kGray;
    if (channelCount == 4)
        return sigCMYK;
    if (channelCount >= 5 && channelCount <= 15)
        return nColourSpace(channelCount);
    return imageProfile ? imageProfile->colorSpace() : sigRGB;
}

QcEvaluationContext makeQcEvaluationContext(const QcJobFacts& job, const TargetIF& target,
                                            const tSRO_ColorProfileIF* imageProfile, double whiteLevel,
                                            int whiteChannel)
{
    QcEvaluationContext c;
    c.profileType = qcProfileType(job);
    const PatchIF* first = target.patchAt(0, 0);
    c.deviceSpace = qcDeviceSpace(first ? first->channelCount() : 3, imageProfile);
    c.grayProfile = c.profileType == kGrayProfileType || c.deviceSpace == kGray;
    c.deviceChannels = std::max(1, std::min(tSRO_channelCount(c.deviceSpace), kQcMaxChannels));
    c.deviceBits = tSRO_isNColorSpace(c.deviceSpace) ? 8 : 16;

    const bool chartData = isChartDataFile(job.chartPath);
    const bool useFactors = target.hasValidChannelFactors(uint32_t(c.deviceChannels)) &&
                            (job.allShotsHaveTransferFunction || (job.allShotsRaw && job.c1InsteadOfDcp && !chartData));
    for (int ch = 0; ch < kQcMaxChannels; ++ch)
        c.channelFactors[size_t(ch)] = useFactors && ch < c.deviceChannels ? target.channelFactor(uint32_t(ch)) : 1.0;
    c.exposureScale = chartData ? 1.0 : target.exposureScale();
    c.filmCurveLut = job.filmCurveLut;
    c.filmCurveSpline = job.filmCurveLut ? nullptr : job.filmCurveSpline;
    c.whiteLevel = whiteLevel;
    c.whiteChannel = whiteChannel;
    return c;
}

bool isPatchSampled(const PatchIF& patch)
{
    return patch.chartValue(0) != 0 || patch.chartValue(1) != 0 || patch.chartValue(2) != 0;
}

double qcShadedValue(const QcEvaluationContext& context, const PatchIF& patch, int channel)
{
    double y = patch.chartValue(uint32_t(channel));
    if (context.whiteLevel > 0) {
        const double w = patch.whiteValue(uint32_t(std::max(context.whiteChannel, 0))) / 257;
        if (w > 0)
            y *= context.whiteLevel / w;
    }
    return y;
}

void qcDeviceSamples(const QcEvaluationContext& context, const PatchIF& patch,
                     std::array<uint16_t, kQcMaxChannels>& samples)
{
    samples.fill(0);
    const int channels = std::min<int>(context.deviceChannels, int(patch.channelCount()));
    const double j = context.exposureScale;
    for (int ch = 0; ch < channels; ++ch) {
        const double y = qcShadedValue(context, patch, ch);
        const double f = context.channelFactors[size_t(ch)];
        uint16_t& s = samples[size_t(ch)];
        if (context.deviceBits == 8) {
            s = roundedSample(y * f * j / 257, 255);
        } else if (context.filmCurveLut || context.filmCurveSpline) {
            const double x = y * f / 65535;
            const double v = context.filmCurveLut ? context.filmCurveLut->getValue(x)
                                                  : context.filmCurveSpline->getValue(x);
            s = roundedSample(v * j * 65535, 65535);
        } else {
            s = roundedSample(y * f * j, 65535);
        }
    }
}

std::optional<std::array<double, 3>> qcRawWhite(const TargetIF& target)
{
    // A channel this near full scale may be clipped and no longer tells the white.
    constexpr double kSaturated = 0.999 * 65535;
    std::array<double, 3> sum{0, 0, 0};
    for (int32_t r = 0; r < target.rows(); ++r)
        for (int32_t c = 0; c < target.columns(); ++c) {
            const PatchIF* patch = target.patchAt(c, r);
            if (!patch || (patch->type() != patchGrayStep && patch->type() != patchWhite) || patch->channelCount() < 3
                || !isPatchSampled(*patch))
                continue;
            const double v[3] = {patch->chartValue(0), patch->chartValue(1), patch->chartValue(2)};
            if (v[0] >= kSaturated || v[1] >= kSaturated || v[2] >= kSaturated)
                continue;
            for (size_t ch = 0; ch < 3; ++ch)
                sum[ch] += v[ch] / 65535;
        }
    if (!(sum[0] > 0 && sum[1] > 0 && sum[2] > 0))
        return std::nullopt;
    return sum;
}
