#pragma once
// The road's charts judged as a raw developer shows them (see DngJudge.h):
// by the DNG rules, and developed by RawTherapee from the DNG shots.

#include "RoadShots.h"
#include "tests/engine/DngJudge.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

namespace road {

using Lab = dngjudge::Lab;
using Figures = dngjudge::Figures;

// The chart's reference in its patch order: each patch's spectrum (from the
// camera simulation's data) under the light of `illuminant` (an eIlluminant
// code), adapted to D50; empty when the data are missing.
std::vector<Lab> adaptedReference(const QString& cameraSimulationFolder, const Chart& chart, int illuminant);

QString describe(const Figures& f);

// The chart's camera values through the DCP by the DNG rules, white-balanced
// to the chart's perfect white (its raw white under the shot's light);
// empty when the profile does not read or render.
std::vector<Lab> renderByDngRules(const QByteArray& dcp, const Chart& chart);

// The DNG shot of the chart (written by writeDng with the placement)
// developed by RawTherapee with the DCP as its input profile, its as-shot
// white balance, nothing else that changes colours, the DCP's tone curve
// and hue/sat maps applied; each patch's middle read back through the
// output file's own ICC profile (D50). Empty when the developer failed;
// `problem` then tells why.
std::vector<Lab> renderWithRawTherapee(const QString& rawtherapee, const QString& dcpPath, const QString& dngPath,
                                       const Chart& chart, const Placement& placement, QString& problem);

} // namespace road
