#pragma once
// What the chart view's paint pass decides about a patch before it draws:
// fill colours of the pass/fail display and of the lightness control, the
// labels and highlight of the spot-measuring view, and which cells get an
// outline. Pure rules; the view owns the painter.

#include "views/QcEvaluationContext.h"
#include "views/QcStatistics.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

class PatchIF;
class TargetIF;
class tSRO_ColorMatchIF;

// Whether the paint pass puts a patch to the tolerance test: not in the
// spot-measuring view, and not the uniformity and reflection patches while
// the lightness control shows them.
bool qcIsToleranceTested(int32_t kind, bool lightnessControlVisible, bool spotMeasuringView);

// Per-channel means of the shaded samples over the uniformity (kind 3) and
// the reflection (kind 4) patches, as the statistics build left them.
struct QcLightnessMeans {
    std::array<double, 3> uniformity{};
    std::array<double, 3> reflection{};
};

QcLightnessMeans qcLightnessMeans(const QcEvaluationContext& context, const TargetIF& target);

// Largest distance of the patch's shaded channels from the means, in percent of full scale.
double qcLightnessDeviation(const QcEvaluationContext& context, const PatchIF& patch,
                            const std::array<double, 3>& means);

// Uniformity patch: green up to 1 %, yellow up to 3, orange up to 5, else red.
QColor qcUniformityColor(double deviation);
// Reflection patch: judged by how far the quick profile's green (quickG x 100)
// lies above its reference L* when the uniformity mean of channel 1 is
// positive, else by its deviation like a uniformity patch.
QColor qcReflectionColor(double deviation, double uniformityMeanGreen, double quickGreen, double referenceL);

// The fill of a judged patch while the pass/fail colours are shown: the
// pass or fail colour when delta colours are on and the rounded delta-E is
// at least 0 and within the display limit (negative: no limit); none (the
// patch's display colour) otherwise.
std::optional<QColor> qcSignalFill(bool deltaColorsEnabled, double limitForShow, double roundedDeltaE, bool passed);

// The stroke that marks the worst patch.
QColor qcWorstPatchColor();

// Cells outlined in the difference composition: uneven patches (spread above
// 3000 on the 16-bit scale) and uniformity patches, never on a synthetic chart.
bool qcNeedsOutline(bool synthetic, double spread, int32_t kind);

// Spot-measuring view: the reference Lab through the Lab-to-display match,
// 0..255 per channel; false when the match cannot convert it.
bool qcSpotDisplayColor(tSRO_ColorMatchIF* labToDisplay, const LabTriple& referenceLab, std::array<int, 3>& rgb);
// Red on light or greenish patches, else green.
QColor qcSpotHighlightColor(const std::array<int, 3>& rgb);
// Black text on light patches, else white.
bool qcSpotLabelIsBlack(const std::array<int, 3>& rgb);
// "GB" for a neutral patch, else the primary's short name; empty for none.
QString qcSpotLabel(bool isNeutral, int32_t primary);
