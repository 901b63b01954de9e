#include "engine/DeviceEncoding.h"

#include "colour/ColourConversions.h"
#include "colour/MeasurementSetOps.h"
#include "engine/CameraOptimizer.h"
#include "engine/PolyFit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The range of the search: powers of plain gammas and beyond, offsets of the
// curves with a linear foot (sRGB 0.055, BT.709 0.099) and beyond.
constexpr double kPowerLow = 0.3, kPowerHigh = 4.0;
constexpr double kOffsetLow = 0.0, kOffsetHigh = 0.25;
// The coarse grid of the search.
constexpr double kCoarsePowerStart = 0.5, kCoarsePowerStep = 0.1;
constexpr int kCoarsePowerSteps = 26; // 0.5 .. 3.0
constexpr double kCoarseOffsets[] = {0.0, 0.025, 0.05, 0.075, 0.1, 0.15};
// The refinement: first steps, and the steps below which it ends.
constexpr double kPowerStep = 0.05, kPowerMinStep = 0.001;
constexpr double kOffsetStep = 0.01, kOffsetMinStep = 0.0005;
// Neutral patches: reference chroma up to this; device values (0..1) below
// kClipped and above kBlack. With fewer than kGrayScale of them, the decoding
// is the one that lets one matrix fit the chart best.
constexpr double kNeutralChroma = 4.0;
constexpr double kClipped = 0.98, kBlack = 0.004;
constexpr size_t kGrayScale = 4;
// Curves of their own for the channels when they bring the neutrals this
// many times nearer than one curve (in root mean square): far beyond what four
// more parameters gain on a few neutrals by chance (some 1.2 times on six).
constexpr double kChannelCurvesCloser = 2.0;
// An encoding is kept when the matrix on its decoded values is better by this share at least.
constexpr double kDecodedGain = 0.2;

// The wider family fitted to the neutrals.
// The range of the search: floors from an offset (a linear foot) to a black
// lifted halfway to white; shapes from the exponential to a power of 2/3;
// reaches from a thousandth of the device range (a pure power, or a steep
// logarithm) to a thousand ranges (a straight line).
constexpr double kFloorLow = -0.3, kFloorHigh = 0.6;
constexpr double kShapeLow = 0.0, kShapeHigh = 1.5;
constexpr double kReachLow = -3.0, kReachHigh = 3.0; // log10
// Shapes below this are the exponential.
constexpr double kExponential = 1e-6;
// How far below the darkest neutral the floor stays (device range).
constexpr double kFloorBelowNeutrals = 1e-3;
// The coarse grid of the search, and the first steps of its refinement
// (halved when no step helps, down to kRefinement of them).
constexpr double kCoarseShapes[] = {0.0, 0.15, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.6, 0.75, 1.0, 1.25};
constexpr double kCoarseFloors[] = {-0.2, -0.1, -0.05, 0.0, 0.03, 0.06, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4};
constexpr double kShapeStep = 0.05, kFloorStep = 0.02;
constexpr double kRefinement = 1.0 / 64.0;
// The scan of the reach (log10), and how closely its valley is found.
constexpr double kReachScanStep = 0.125, kReachTolerance = 1e-4;
// The channels take curves of their own in part from where they bring the
// neutrals kOwnCurvesFrom times nearer than one curve (in root mean square),
// in full from kOwnCurvesFully on: far beyond what six more parameters gain
// on a few neutrals by chance (some 1.2 times on six).
constexpr double kOwnCurvesFrom = 1.5, kOwnCurvesFully = 3.0;
// Without neutrals, the decoding is taken in part from where the matrix on
// its values fits by this share better, in full from kDecodedFully on.
constexpr double kDecodedFrom = 0.1, kDecodedFully = 0.3;
// Searches with the neutrals' luminances, then with what they give the channels.
constexpr int kPasses = 2;

// What every trial needs of the two sets.
struct Patches {
    int count = 0;
    int formula = 2;
    std::vector<std::array<double, 3>> device; // 0..1
    std::vector<std::array<double, 3>> xyz;    // 0..1
    std::vector<std::array<float, 3>> lab;
    std::vector<int> neutrals; // neither clipped nor black
    // What each neutral gives each channel in proportion to (the wider
    // family's search): its luminance, or, once a decoding is known, the
    // channel of the matrix from the chart's colours to the decoded values
    // (a neutral's faint tint shows in the channels, and a curve bent to
    // follow it would bend every colour at that level).
    std::vector<std::array<double, 3>> gives;
};

// mean + maximum colour difference of the least-squares matrix from the
// decoded values to XYZ; infinite when the decoded values leave no matrix.
double matrixFigure(const Patches& p, const DeviceEncoding& e)
{
    const int n = p.count;
    std::vector<std::array<double, 3>> decoded(static_cast<size_t>(n));
    double ata[3][3] = {}, aty[3][3] = {};
    for (int k = 0; k < n; ++k) {
        auto& d = decoded[size_t(k)];
        for (int c = 0; c < 3; ++c)
            d[size_t(c)] = DecodeDeviceValue(e, c, p.device[size_t(k)][size_t(c)]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                ata[i][j] += d[size_t(i)] * d[size_t(j)];
                aty[i][j] += d[size_t(i)] * p.xyz[size_t(k)][size_t(j)];
            }
    }
    // The inverse of the symmetric 3 x 3 by its cofactors.
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = ata[i1][j1] * ata[i2][j2] - ata[i1][j2] * ata[i2][j1];
        }
    const double det = ata[0][0] * inv[0][0] + ata[0][1] * inv[1][0] + ata[0][2] * inv[2][0];
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * ata[0][0] * ata[1][1] * ata[2][2]))
        return HUGE_VAL;
    double sum = 0, maximum = 0;
    for (int k = 0; k < n; ++k) {
        const auto& d = decoded[size_t(k)];
        float xyz[3], lab[3];
        for (int j = 0; j < 3; ++j) {
            double v = 0;
            for (int i = 0; i < 3; ++i)
                v += d[size_t(i)] * (inv[i][0] * aty[0][j] + inv[i][1] * aty[1][j] + inv[i][2] * aty[2][j]) / det;
            xyz[j] = float(100.0 * v);
        }
        xyzToLab(xyz, lab);
        const double dE = ColourDifferenceByFormula(lab, p.lab[size_t(k)].data(), p.formula);
        if (!std::isfinite(dE))
            return HUGE_VAL;
        sum += dE;
        maximum = std::max(maximum, dE);
    }
    return sum / n + maximum;
}

// The sum of squares of the logarithms of n ratios around their mean;
// HUGE_VAL when one is not a positive number.
template <typename Ratio>
double logSpread(size_t n, const Ratio& ratio)
{
    std::vector<double> logRatio(n);
    double mean = 0;
    for (size_t i = 0; i < n; ++i) {
        const double r = ratio(i);
        if (!(r > 0.0) || !std::isfinite(r))
            return HUGE_VAL;
        logRatio[i] = std::log(r);
        mean += logRatio[i];
    }
    mean /= double(n);
    double sum = 0;
    for (const double r : logRatio)
        sum += (r - mean) * (r - mean);
    return sum;
}

// The sum of squares of the logarithm of each decoded neutral's ratio to its
// luminance in channel c, around the mean ratio.
double grayResidual(const Patches& p, int c, const DecodingCurve& curve)
{
    return logSpread(p.neutrals.size(), [&](size_t i) {
        const int k = p.neutrals[i];
        const double d = DecodeCurveValue(curve, p.device[size_t(k)][size_t(c)]);
        return d > 0.0 ? d / p.xyz[size_t(k)][1] : -1.0;
    });
}

// The curve of least figure: a coarse grid of powers and offsets, then a step
// up and down of each, kept when better, the steps halving when no move helps.
template <typename Figure>
DecodingCurve searchCurve(const Figure& figure)
{
    DecodingCurve best; // offset 0, power 1: the identity
    double bestFigure = figure(best);
    DecodingCurve trial = best;
    auto consider = [&]() {
        const double f = figure(trial);
        if (f < bestFigure) {
            bestFigure = f;
            best = trial;
            return true;
        }
        return false;
    };
    for (const double o : kCoarseOffsets)
        for (int i = 0; i < kCoarsePowerSteps; ++i) {
            trial.offset = o;
            trial.power = kCoarsePowerStart + kCoarsePowerStep * i;
            consider();
        }
    for (double scale = 1.0; kPowerStep * scale >= kPowerMinStep || kOffsetStep * scale >= kOffsetMinStep;
         scale /= 2) {
        bool improved = true;
        while (improved) {
            improved = false;
            for (const double direction : {-1.0, 1.0}) {
                if (kPowerStep * scale >= kPowerMinStep) {
                    trial = best;
                    trial.power = std::clamp(best.power + direction * kPowerStep * scale, kPowerLow, kPowerHigh);
                    improved = consider() || improved;
                }
                if (kOffsetStep * scale >= kOffsetMinStep) {
                    trial = best;
                    trial.offset = std::clamp(best.offset + direction * kOffsetStep * scale, kOffsetLow, kOffsetHigh);
                    improved = consider() || improved;
                }
            }
        }
    }
    return best;
}

// A curve the search ended with on the edge of its range (the offset 0 of a
// plain power aside): the encoding it looked for lies beyond, or is of
// another form, such as a phone's tone curve with its lifted shadows and
// shoulder, which the search follows to any bound it is given (a power of
// 10 and an offset of 0.6 as readily as 4 and 0.25). Such a decoding does
// not make the patches' values linear: on the real phone JPEGs whose search
// ends so, the profile made from the values as they are fits the chart a
// little better (mean 4.81 against 4.90, maximum 8.35 against 8.44 in CIEDE2000,
// over ten shots), and the model's own channel curves take their shape.
bool endsOnBound(const DecodingCurve& curve)
{
    constexpr double kNear = 1e-9;
    return curve.power <= kPowerLow + kNear || curve.power >= kPowerHigh - kNear
        || curve.offset >= kOffsetHigh - kNear;
}

DeviceEncoding encodingOf(const DecodingCurve& red, const DecodingCurve& green, const DecodingCurve& blue)
{
    DeviceEncoding e;
    e.encoded = true;
    e.channel[0] = red;
    e.channel[1] = green;
    e.channel[2] = blue;
    return e;
}

// log(e^y - 1), y > 0.
double logExpm1(double y)
{
    return y > 30.0 ? y + std::log1p(-std::exp(-y)) : std::log(std::expm1(y));
}

// log f(t) of the family, t > 0, and log f'(t).
double logShaped(double t, double shape, double reach)
{
    if (shape < kExponential)
        return logExpm1(t / reach);
    return logExpm1(std::log1p(shape * t / reach) / shape);
}

double logShapedSlope(double t, double shape, double reach)
{
    if (shape < kExponential)
        return t / reach - std::log(reach);
    return (1.0 / shape - 1.0) * std::log1p(shape * t / reach) - std::log(reach);
}

// A curve of the wider family evaluated: relative to its value at `top`,
// along its tangent beyond, straight to black below `bottom`.
class FamilyCurve {
public:
    explicit FamilyCurve(const NeutralCurve& c) : c_(c)
    {
        const double span = c.top - c.floor;
        valid_ = span > 0.0 && c.reach > 0.0 && std::isfinite(span);
        if (!valid_)
            return;
        atTop_ = logShaped(span, c.shape, c.reach);
        slope_ = std::exp(logShapedSlope(span, c.shape, c.reach) - atTop_);
        white_ = relative(1.0);
        valid_ = std::isfinite(atTop_) && std::isfinite(slope_) && std::isfinite(white_) && white_ > 0.0;
    }

    // The decoded value (0..1) at v (0..1), unclamped.
    double at(double v) const
    {
        if (!valid_)
            return v;
        return relative(v) / white_;
    }

private:
    double relative(double v) const
    {
        if (v < c_.bottom && c_.bottom > c_.floor)
            return std::max(v, 0.0) / c_.bottom * relative(c_.bottom);
        if (v <= c_.floor)
            return 0.0;
        if (v > c_.top)
            return 1.0 + slope_ * (v - c_.top);
        return std::exp(logShaped(v - c_.floor, c_.shape, c_.reach) - atTop_);
    }

    NeutralCurve c_;
    bool valid_ = false;
    double atTop_ = 0.0, slope_ = 0.0, white_ = 1.0;
};

double smoothStep(double from, double to, double x)
{
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// The decoded values of a channel through its curves, as DecodeDeviceValue
// gives them, with the curves evaluated once.
struct FamilyChannel {
    FamilyCurve common, own;
    double weight, ownShare;
    FamilyChannel(const DeviceEncoding& e, int c)
        : common(e.common), own(e.own[c]), weight(e.weight), ownShare(e.ownShare)
    {
    }
    double at(double v) const
    {
        v = std::min(std::max(v, 0.0), 1.0);
        if (!(v > 0.0))
            return 0.0;
        const double a = std::max(common.at(v), 0.0);
        const double b = ownShare > 0.0 ? std::max(own.at(v), 0.0) : a;
        if (!(a > 0.0) || !(b > 0.0))
            return 0.0;
        const double logDecoded = (1.0 - ownShare) * std::log(a) + ownShare * std::log(b);
        return std::min(std::exp(weight * logDecoded + (1.0 - weight) * std::log(v)), 1.0);
    }
};

// What the neutrals give each channel through the least-squares matrix from
// the chart's colours (XYZ) to the values decoded by `e`; false when the
// decoded values leave no matrix.
bool channelGives(Patches& p, const DeviceEncoding& e)
{
    double xtx[3][3] = {}, xtd[3][3] = {};
    for (int k = 0; k < p.count; ++k) {
        const auto& x = p.xyz[size_t(k)];
        double d[3];
        for (int c = 0; c < 3; ++c)
            d[c] = DecodeDeviceValue(e, c, p.device[size_t(k)][size_t(c)]);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                xtx[i][j] += x[size_t(i)] * x[size_t(j)];
                xtd[i][j] += x[size_t(i)] * d[j];
            }
    }
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = xtx[i1][j1] * xtx[i2][j2] - xtx[i1][j2] * xtx[i2][j1];
        }
    const double det = xtx[0][0] * inv[0][0] + xtx[0][1] * inv[1][0] + xtx[0][2] * inv[2][0];
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * xtx[0][0] * xtx[1][1] * xtx[2][2]))
        return false;
    std::vector<std::array<double, 3>> gives(p.neutrals.size());
    for (size_t i = 0; i < p.neutrals.size(); ++i) {
        const auto& x = p.xyz[size_t(p.neutrals[i])];
        for (int c = 0; c < 3; ++c) {
            double v = 0.0;
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    v += x[size_t(a)] * inv[a][b] / det * xtd[b][c];
            // A neutral's channel is its luminance's share, whatever the tint.
            if (!(v > 0.0) || !std::isfinite(v))
                return false;
            gives[i][size_t(c)] = v;
        }
    }
    p.gives = gives;
    return true;
}

// The sum of squares of the logarithm of each decoded neutral's ratio to
// what it gives channel c, around the mean ratio.
double neutralResidual(const Patches& p, int c, const FamilyCurve& curve)
{
    return logSpread(p.neutrals.size(), [&](size_t i) {
        const double d = curve.at(p.device[size_t(p.neutrals[i])][size_t(c)]);
        return d > 0.0 ? d / p.gives[i][size_t(c)] : -1.0;
    });
}

// The reach of least figure for a shape and a floor: a scan over the
// range, then golden sections around the best of it. Along the reach an
// exponential's figure has a narrow valley (a tenth of its reach away from
// the bottom, the neutrals miss by twenty times as much), which a grid of
// the three parameters steps over.
template <typename Figure>
double bestReach(const Figure& figure, NeutralCurve& curve)
{
    auto at = [&](double logReach) {
        curve.reach = std::pow(10.0, logReach);
        return figure(curve);
    };
    double best = kReachLow, bestFigure = HUGE_VAL;
    for (double r = kReachLow; r <= kReachHigh + 1e-9; r += kReachScanStep) {
        const double f = at(r);
        if (f < bestFigure) {
            bestFigure = f;
            best = r;
        }
    }
    constexpr double kGolden = 0.6180339887498949;
    double a = std::max(best - kReachScanStep, kReachLow), b = std::min(best + kReachScanStep, kReachHigh);
    double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
    double f1 = at(x1), f2 = at(x2);
    while (b - a > kReachTolerance) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - kGolden * (b - a);
            f1 = at(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + kGolden * (b - a);
            f2 = at(x2);
        }
    }
    for (const auto& [x, f] : {std::make_pair(x1, f1), std::make_pair(x2, f2)})
        if (f < bestFigure) {
            bestFigure = f;
            best = x;
        }
    curve.reach = std::pow(10.0, best);
    return bestFigure;
}

// The curve of least figure over the family: for each shape and floor of a
// coarse grid the best reach, then a step up and down of the shape and of
// the floor (each with its best reach), kept when better, the steps halving
// when no move helps. The floor stays below `floorBelow`; `top` is the
// curve's top. No decoding at all is a member, and the start.
template <typename Figure>
NeutralCurve searchNeutralCurve(const Figure& figure, double floorBelow, double top)
{
    const double floorHigh = std::min(kFloorHigh, floorBelow - kFloorBelowNeutrals);
    NeutralCurve best; // no decoding
    best.top = top;
    best.bottom = floorBelow < 1.0 ? floorBelow : 0.0;
    double bestFigure = figure(best);
    auto consider = [&](double shape, double floor) {
        NeutralCurve trial;
        trial.shape = std::clamp(shape, kShapeLow, kShapeHigh);
        trial.floor = std::clamp(floor, kFloorLow, floorHigh);
        trial.top = top;
        trial.bottom = best.bottom;
        const double f = bestReach(figure, trial);
        if (f < bestFigure) {
            bestFigure = f;
            best = trial;
            return true;
        }
        return false;
    };
    for (const double shape : kCoarseShapes)
        for (const double floor : kCoarseFloors)
            if (floor <= floorHigh)
                consider(shape, floor);
    for (double scale = 1.0; scale >= kRefinement; scale /= 2) {
        bool improved = true;
        while (improved) {
            improved = false;
            for (const double direction : {-1.0, 1.0}) {
                improved = consider(best.shape + direction * kShapeStep * scale, best.floor) || improved;
                improved = consider(best.shape, best.floor + direction * kFloorStep * scale) || improved;
            }
        }
    }
    return best;
}

} // namespace

double DecodeCurveValue(const DecodingCurve& curve, double v)
{
    v = std::min(std::max(v, 0.0), 1.0);
    const double g = curve.power;
    const double o = g > 1.0 ? curve.offset : 0.0;
    // The foot: the line from black that touches the power curve, at
    // o / (g - 1); a foot beyond white leaves that line alone, which is the
    // identity once it ends at white.
    const double foot = o > 0.0 ? o / (g - 1.0) : 0.0;
    if (foot >= 1.0)
        return v;
    if (v < foot)
        return v * std::pow((foot + o) / (1.0 + o), g) / foot;
    return std::pow((v + o) / (1.0 + o), g);
}

double DecodeNeutralCurveValue(const NeutralCurve& curve, double v)
{
    v = std::min(std::max(v, 0.0), 1.0);
    return std::min(std::max(FamilyCurve(curve).at(v), 0.0), 1.0);
}

double DecodeDeviceValue(const DeviceEncoding& e, int channel, double v)
{
    if (!e.encoded || channel < 0 || channel > 2)
        return std::min(std::max(v, 0.0), 1.0);
    if (e.throughNeutrals)
        return FamilyChannel(e, channel).at(v);
    return DecodeCurveValue(e.channel[channel], v);
}

namespace {

// The two sets as a search takes them; kEngineOk with no patches for sets it
// takes as linear.
EngineCode readPatches(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, int formula, Patches& p)
{
    if (deviceSet->sampleCount != measuredSet->sampleCount)
        return engineCodeFromColour(errCountMismatch);
    if (deviceSet->deviceChannels != 3 || deviceSet->sampleCount < kEncodingSearchMinimumPatches)
        return kEngineOk;
    p.count = deviceSet->sampleCount;
    p.formula = formula;
    p.device.resize(size_t(p.count));
    p.xyz.resize(size_t(p.count));
    p.lab.resize(size_t(p.count));
    for (int k = 0; k < p.count; ++k) {
        float xyz[3];
        float* lab = p.lab[size_t(k)].data();
        ResultCode rc = getSampleXYZ(measuredSet, k, xyz);
        if (rc == resultSuccess)
            rc = getSampleLab(measuredSet, k, lab);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
        auto& d = p.device[size_t(k)];
        for (int c = 0; c < 3; ++c) {
            d[size_t(c)] = std::min(std::max(deviceSet->samples[k].device[c] / 255.0, 0.0), 1.0);
            p.xyz[size_t(k)][size_t(c)] = xyz[c] / 100.0;
        }
        if (std::hypot(lab[1], lab[2]) <= kNeutralChroma && xyz[1] > 0.0f
            && *std::max_element(d.begin(), d.end()) < kClipped && *std::min_element(d.begin(), d.end()) > kBlack) {
            p.neutrals.push_back(k);
            p.gives.push_back({double(xyz[1]) / 100.0, double(xyz[1]) / 100.0, double(xyz[1]) / 100.0});
        }
    }
    return kEngineOk;
}

} // namespace

EngineCode FindDeviceEncoding(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, int formula,
                              DeviceEncoding* encoding)
{
    *encoding = DeviceEncoding{};
    Patches p;
    const EngineCode read = readPatches(deviceSet, measuredSet, formula, p);
    if (read != kEngineOk || p.count == 0)
        return read;

    DeviceEncoding identity;
    const double linear = matrixFigure(p, identity);
    DeviceEncoding found;
    if (p.neutrals.size() >= kGrayScale) {
        // One curve for the three channels, unless a curve of each channel
        // brings the neutrals plainly nearer.
        const DecodingCurve common = searchCurve([&p](const DecodingCurve& curve) {
            return grayResidual(p, 0, curve) + grayResidual(p, 1, curve) + grayResidual(p, 2, curve);
        });
        DecodingCurve own[3];
        double commonResidual = 0, ownResidual = 0;
        for (int c = 0; c < 3; ++c) {
            own[c] = searchCurve([&p, c](const DecodingCurve& curve) { return grayResidual(p, c, curve); });
            commonResidual += grayResidual(p, c, common);
            ownResidual += grayResidual(p, c, own[c]);
        }
        found = std::sqrt(ownResidual) * kChannelCurvesCloser < std::sqrt(commonResidual)
            ? encodingOf(own[0], own[1], own[2])
            : encodingOf(common, common, common);
    } else {
        const DecodingCurve curve = searchCurve(
            [&p](const DecodingCurve& curve) { return matrixFigure(p, encodingOf(curve, curve, curve)); });
        found = encodingOf(curve, curve, curve);
    }
    const double decoded = matrixFigure(p, found);
    const bool onBound = std::any_of(found.channel, found.channel + 3, endsOnBound);
    if (std::isfinite(decoded) && decoded < (1.0 - kDecodedGain) * linear && !onBound)
        *encoding = found;
    std::copy(found.channel, found.channel + 3, encoding->found);
    encoding->foundOnBound = onBound;
    encoding->linearFigure = linear;
    encoding->decodedFigure = decoded;
    return kEngineOk;
}

EngineCode FitNeutralDecoding(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet, int formula,
                              DeviceEncoding* encoding)
{
    *encoding = DeviceEncoding{};
    Patches p;
    const EngineCode read = readPatches(deviceSet, measuredSet, formula, p);
    if (read != kEngineOk || p.count == 0)
        return read;
    encoding->linearFigure = matrixFigure(p, DeviceEncoding{});
    DeviceEncoding found;
    found.encoded = found.throughNeutrals = true;
    if (p.neutrals.size() >= kGrayScale) {
        // The darkest and the lightest neutral of each channel.
        double darkest[3] = {1, 1, 1}, lightest[3] = {0, 0, 0};
        for (const int k : p.neutrals)
            for (int c = 0; c < 3; ++c) {
                darkest[c] = std::min(darkest[c], p.device[size_t(k)][size_t(c)]);
                lightest[c] = std::max(lightest[c], p.device[size_t(k)][size_t(c)]);
            }
        // One curve for the three channels, and a curve of each; then once
        // more against what the neutrals give the channels through the
        // matrix of the decoded values.
        for (int pass = 0; pass < kPasses; ++pass) {
            found.common = searchNeutralCurve(
                [&p](const NeutralCurve& curve) {
                    const FamilyCurve c(curve);
                    return neutralResidual(p, 0, c) + neutralResidual(p, 1, c) + neutralResidual(p, 2, c);
                },
                *std::min_element(darkest, darkest + 3), *std::max_element(lightest, lightest + 3));
            double commonResidual = 0, ownResidual = 0;
            for (int c = 0; c < 3; ++c) {
                found.own[c] = searchNeutralCurve(
                    [&p, c](const NeutralCurve& curve) { return neutralResidual(p, c, FamilyCurve(curve)); },
                    darkest[c], lightest[c]);
                commonResidual += neutralResidual(p, c, FamilyCurve(found.common));
                ownResidual += neutralResidual(p, c, FamilyCurve(found.own[c]));
            }
            found.ownCloser = ownResidual > 0.0 ? std::sqrt(commonResidual / ownResidual) : HUGE_VAL;
            found.ownShare = smoothStep(kOwnCurvesFrom, kOwnCurvesFully, found.ownCloser);
            if (pass + 1 < kPasses && !channelGives(p, found))
                break;
        }
    } else {
        // Without neutrals, the floor stays below every patch's values: a
        // patch decoded to no light in a channel leaves the model nothing
        // to fit there.
        double darkest = 1.0;
        for (const auto& d : p.device)
            for (const double v : d)
                if (v > 0.0)
                    darkest = std::min(darkest, v);
        found.common = searchNeutralCurve(
            [&p](const NeutralCurve& curve) {
                DeviceEncoding trial;
                trial.encoded = trial.throughNeutrals = true;
                trial.common = curve;
                return matrixFigure(p, trial);
            },
            darkest, 1.0);
        const double gain = 1.0 - matrixFigure(p, found) / encoding->linearFigure;
        found.weight = std::isfinite(gain) ? smoothStep(kDecodedFrom, kDecodedFully, gain) : 0.0;
        found.encoded = found.throughNeutrals = found.weight > 0.0;
    }
    for (int c = 0; c < 3 && found.ownShare == 0.0; ++c)
        found.own[c] = found.common;
    found.linearFigure = encoding->linearFigure;
    found.decodedFigure = matrixFigure(p, found);
    *encoding = found;
    return kEngineOk;
}

void BuildDecodingCurves(const DeviceEncoding& encoding, const TransferCurves* before, DecodingCurves* out)
{
    for (int c = 0; c < 3; ++c) {
        std::vector<uint16_t>& table = out->tables[c];
        table.resize(65536);
        for (int i = 0; i < 65536; ++i) {
            const double v = CameraTransferCurveValue(before, c, i / 65535.0);
            table[size_t(i)] = uint16_t(std::lround(DecodeDeviceValue(encoding, c, v) * 65535.0));
        }
        out->pointers[c] = table.data();
    }
    out->curves = TransferCurves{3, 65536, out->pointers};
}
