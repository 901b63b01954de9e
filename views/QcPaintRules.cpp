#include "views/QcPaintRules.h"

#include "views/QcLabCodec.h"

#include "charts/Patch.h"
#include "charts/TargetIF.h"
#include "framework/tSRO_ColorMatchIF.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Channels of the lightness control: 0..2, or channel 0 thrice for one-channel charts.
uint32_t sourceChannel(const PatchIF& patch, uint32_t c)
{
    return patch.channelCount() == 1 ? 0 : c;
}

// The colour of a distance up to 1, 3, 5 and beyond.
QColor stepColor(double distance, const std::array<QColor, 4>& colors)
{
    return colors[distance <= 1 ? 0 : distance <= 3 ? 1 : distance <= 5 ? 2 : 3];
}

} // namespace

bool qcIsToleranceTested(int32_t kind, bool lightnessControlVisible, bool spotMeasuringView)
{
    if (spotMeasuringView || kind == patchIgnored)
        return false;
    return !(lightnessControlVisible && (kind == patchWhite || kind == patchBlack));
}

QcLightnessMeans qcLightnessMeans(const QcEvaluationContext& context, const TargetIF& target)
{
    QcLightnessMeans means;
    int uniformity = 0, reflection = 0;
    for (int32_t r = 0; r < target.rows(); ++r)
        for (int32_t c = 0; c < target.columns(); ++c) {
            const PatchIF* patch = target.patchAt(c, r);
            if (!patch || (patch->type() != patchWhite && patch->type() != patchBlack))
                continue;
            const bool white = patch->type() == patchWhite;
            auto& sum = white ? means.uniformity : means.reflection;
            (white ? uniformity : reflection) += 1;
            for (uint32_t ch = 0; ch < 3; ++ch)
                sum[ch] += qcShadedValue(context, *patch, int(sourceChannel(*patch, ch)));
        }
    for (uint32_t ch = 0; ch < 3; ++ch) {
        if (uniformity > 0)
            means.uniformity[ch] /= uniformity;
        if (reflection > 0)
            means.reflection[ch] /= reflection;
    }
    return means;
}

double qcLightnessDeviation(const QcEvaluationContext& context, const PatchIF& patch,
                            const std::array<double, 3>& means)
{
    double deviation = 0;
    for (uint32_t ch = 0; ch < 3; ++ch)
        deviation = std::max(deviation,
                             std::fabs(qcShadedValue(context, patch, int(sourceChannel(patch, ch))) - means[ch]));
    return deviation / 655.35;
}

QColor qcUniformityColor(double deviation)
{
    return stepColor(deviation, {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 100, 0), QColor(255, 0, 0)});
}

QColor qcReflectionColor(double deviation, double uniformityMeanGreen, double quickGreen, double referenceL)
{
    if (!(uniformityMeanGreen > 0 && quickGreen * 100 > referenceL))
        return qcUniformityColor(deviation);
    return stepColor(quickGreen * 100 - referenceL,
                     {QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 100, 200), QColor(200, 0, 200)});
}

std::optional<QColor> qcSignalFill(bool deltaColorsEnabled, double limitForShow, double roundedDeltaE, bool passed)
{
    if (deltaColorsEnabled && roundedDeltaE >= 0 && (limitForShow < 0 || roundedDeltaE <= limitForShow))
        return passed ? QColor(0, 240, 0) : QColor(255, 0, 0);
    return std::nullopt;
}

QColor qcWorstPatchColor()
{
    return QColor(200, 0, 200);
}

bool qcNeedsOutline(bool synthetic, double spread, int32_t kind)
{
    return !synthetic && (spread > 3000 || kind == patchWhite);
}

bool qcSpotDisplayColor(tSRO_ColorMatchIF* labToDisplay, const LabTriple& referenceLab, std::array<int, 3>& rgb)
{
    if (!labToDisplay)
        return false;
    double lab[3];
    decodeQcLab16(encodeQcLab16(referenceLab.data()), lab);
    double out[3];
    if (!labToDisplay->labToRGB(lab, out, 1))
        return false;
    for (int ch = 0; ch < 3; ++ch)
        rgb[size_t(ch)] = qBound(0, qRound(std::min(std::max(out[ch], 0.0), 1.0) * 255), 255);
    return true;
}

QColor qcSpotHighlightColor(const std::array<int, 3>& rgb)
{
    const int lowest = std::min({rgb[0], rgb[1], rgb[2]});
    return lowest >= 128 || rgb[1] > rgb[0] ? QColor(255, 0, 0) : QColor(0, 255, 0);
}

bool qcSpotLabelIsBlack(const std::array<int, 3>& rgb)
{
    return std::min({rgb[0], rgb[1], rgb[2]}) >= 128;
}

QString qcSpotLabel(bool isNeutral, int32_t primary)
{
    if (isNeutral)
        return QCoreApplication::translate("QcPaintRules", "GB");
    static const char* const names[] = {nullptr, QT_TRANSLATE_NOOP("QcPaintRules", "PC"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "PM"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "PY"), nullptr,
                                        QT_TRANSLATE_NOOP("QcPaintRules", "PR"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "PG"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "PB"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "SX"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S1"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S2"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S3"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S4"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S5"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S6"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S7"),
                                        QT_TRANSLATE_NOOP("QcPaintRules", "S8")};
    if (primary < 1 || primary > 16 || !names[primary])
        return QString();
    return QCoreApplication::translate("QcPaintRules", names[primary]);
}
