// What a fitted camera model becomes: the Lab grid of an ICC lookup table and
// the matrices and tone curve of a DNG camera profile.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementSetOps.h"
#include "engine/CameraModelCurves_p.h"
#include "engine/CameraOptimizer.h"
#include "engine/GridFit.h"
#include "engine/GridShaper.h"
#include "engine/PcsEncoding.h"
#include "engine/PolyModel.h"
#include "engine/RisingRays.h"
#include "framework/tSRO_DngColourRules.h"

namespace {
constexpr uint32_t sigGRAY = iccSignature("GRAY");
constexpr int kMaxGridAnchors = 4;
// An anchor this close to a node (in cells) lies on it.
constexpr double kOnNode = 1e-3;
// The grid is fitted to the model within this many cells of the chart's
// colours, where the chart holds the model; beyond, where the model only
// extrapolates, its nodes keep the model's colours.
constexpr double kFitReachCells = 2.0;
// How much more the nodes of the cells holding the chart's colours, and the
// anchors, resist a change that keeps the rays rising than other nodes do.
constexpr float kChartNodeWeight = 25.0f;
constexpr float kAnchorNodeWeight = 1000.0f;
}

namespace {

constexpr float kMaxAB = 127.99609375f;
// The D50 white of DNG forward matrices (their rows sum to it).
constexpr double kForwardWhite[3] = {0.964219970703125, 1.0, 0.8252100372314453};

float clampf(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// Lab into what a grid node holds: L* from 0, a* and b* within the 16-bit
// range (both scaled alike, so the hue stays), neutral for a gray profile.
// True when it changed the colour.
bool clipLab(float lab[3], uint32_t space)
{
    bool clipped = false;
    if (lab[0] < 0.0f) {
        lab[0] = 0.0f;
        clipped = true;
    }
    float scale = 1.0f;
    for (int c = 1; c < 3; ++c) {
        if (lab[c] > kMaxAB)
            scale = std::min(scale, kMaxAB / lab[c]);
        else if (lab[c] < -128.0f)
            scale = std::min(scale, -128.0f / lab[c]);
    }
    if (scale < 1.0f) {
        lab[1] = clampf(lab[1] * scale, -128.0f, kMaxAB);
        lab[2] = clampf(lab[2] * scale, -128.0f, kMaxAB);
        clipped = true;
    }
    if (space == sigGRAY)
        lab[1] = lab[2] = 0.0f;
    return clipped;
}

// The Lab function's f of t (a component over the white's), unclamped: the
// straight part below the knee runs on past 0.
double labFunction(double t)
{
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
}

// Its inverse: t of f.
double labFunctionInverse(double f)
{
    return f > 6.0 / 29.0 ? f * f * f : (116.0 * f - 16.0) * 27.0 / 24389.0;
}

// What the model gives beyond the colours (XYZ on the 0..1 scale against
// `white`), brought back with its hue: a colour lighter than the white keeps
// its chromaticity at the white's lightness; one with X or Z below 0 (no
// light has them) loses chroma at its lightness and hue until it is a
// colour, and comes back as Lab; no light at all (Y at 0 or below) is black.
// Clipping X, Y and Z each to 1 instead made every highlight the one colour
// XYZ (1, 1, 1), which under D50 is no white but a blue one.
enum class Clip { None, Lighter, ToLab };
Clip clipToColour(double xyz[3], const double white[3], float lab[3])
{
    Clip clip = Clip::None;
    if (xyz[1] > white[1]) {
        const double scale = white[1] / xyz[1];
        for (int c = 0; c < 3; ++c)
            xyz[c] *= scale;
        clip = Clip::Lighter;
    }
    if (!(xyz[1] > 0.0)) {
        lab[0] = lab[1] = lab[2] = 0.0f;
        return Clip::ToLab;
    }
    if (xyz[0] >= 0.0 && xyz[2] >= 0.0)
        return clip;
    const double fx = labFunction(xyz[0] / white[0]), fy = labFunction(xyz[1] / white[1]),
                 fz = labFunction(xyz[2] / white[2]);
    lab[0] = float(116.0 * fy - 16.0);
    lab[1] = float(500.0 * (fx - fy));
    lab[2] = float(200.0 * (fy - fz));
    keepLabRealColour(lab);
    return Clip::ToLab;
}

// Lab of a light `rise` times as bright as the colour `lab` with its
// chromaticity, no lighter than the white: a* and b* grow with the cube root
// of the luminance as L* + 16 does. True when the white held it back.
bool brighten(float lab[3], double rise)
{
    const double f = (lab[0] + 16.0) / 116.0;
    const double brighter = labFunctionInverse(f) * rise;
    const bool held = brighter > 1.0;
    const double fBright = labFunction(std::min(brighter, 1.0));
    const double scale = f > 0.0 ? fBright / f : 1.0;
    lab[0] = float(116.0 * fBright - 16.0);
    lab[1] = float(lab[1] * scale);
    lab[2] = float(lab[2] * scale);
    return held;
}

bool hasPoints(const CameraOptimizer* o)
{
    return o->outputCurves[0].count > 0;
}

// XYZ moves towards the output curves' XYZ, the less the more chromatic that is.
void applyOutputCurves(const CameraOptimizer* o, float xyz[3])
{
    float curved[3], lab[3], chroma, hue;
    for (int c = 0; c < 3; ++c)
        curved[c] = interpolateTable(xyz[c], o->outputCurves[c]);
    xyzToLabUnclamped(curved, lab);
    labToLCh(lab[1], lab[2], chroma, hue);
    const float w = clampf(std::pow(std::min(1.0f, 1.15f - chroma / 128.0f), 5.0f), 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        xyz[c] += (curved[c] - xyz[c]) * w;
}

bool controlBegins(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

void printMatrix(const double m[9])
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            std::fprintf(stderr, "%8.5f\t", m[3 * i + j]);
        std::fprintf(stderr, "\n");
    }
}

void multiply3(const double a[9], const double b[9], double out[9])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += a[3 * i + k] * b[3 * k + j];
            out[3 * i + j] = s;
        }
}

// The pseudo-inverse of a 3 x 3 matrix through the regression's solver.
EngineCode invert3(const double m[9], double out[9])
{
    EngineCode code = kEngineOk;
    PolyModel work{};
    if (!NewRgbPolyModel(&work, 1, &code)) {
        DestroyPolyModel(&work);
        return code != kEngineOk ? code : kEngineOutOfMemory;
    }
    MatrixBlock* a = NewMatrixBlock(3, 3, &code);
    if (!a) {
        DestroyPolyModel(&work);
        return code;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a->data[i][j] = m[3 * i + j];
    code = PseudoInverse(&work, a);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * i + j] = a->data[i][j];
    FreeMatrixBlock(a);
    DestroyPolyModel(&work);
    for (int k = 0; k < 9 && code == kEngineOk; ++k)
        if (!std::isfinite(out[k]))
            code = kEngineNoConvergence;
    return code;
}

// The white and brightest patches of the measured set.
struct WhitePatches {
    bool haveWhite = false;
    float whiteRgb[3] = {0, 0, 0};
    bool haveBrightest = false;
    float brightestLab[3] = {0, 0, 0};
    float brightestRgb[3] = {0, 0, 0};
};

WhitePatches findWhitePatches(const MeasurementSet* set)
{
    WhitePatches w;
    if (!set || !set->samples)
        return w;
    float bestL = -1.0f, leastChroma = 0.0f;
    bool haveGray = false;
    float grayRgb[3] = {0, 0, 0};
    for (int k = 0; k < set->sampleCount; ++k) {
        const MeasurementSample& s = set->samples[k];
        float lab[3];
        if (getSampleLab(set, k, lab) != resultSuccess)
            continue;
        if (controlBegins(s, "GBW")) {
            w.haveWhite = true;
            std::copy(s.device, s.device + 3, w.whiteRgb);
        }
        if (lab[0] > bestL) {
            bestL = lab[0];
            w.haveBrightest = true;
            std::copy(lab, lab + 3, w.brightestLab);
            std::copy(s.device, s.device + 3, w.brightestRgb);
        }
        if (controlBegins(s, "GB")) {
            float chroma, hue;
            labToLCh(lab[1], lab[2], chroma, hue);
            if (!haveGray || chroma < leastChroma) {
                haveGray = true;
                leastChroma = chroma;
                std::copy(s.device, s.device + 3, grayRgb);
            }
        }
    }
    if (!w.haveWhite && haveGray) {
        w.haveWhite = true;
        std::copy(grayRgb, grayRgb + 3, w.whiteRgb);
    }
    return w;
}

// The white of the model's Lab (0..1 scale): the optimiser's, else D50.
void modelWhite(const CameraOptimizer* o, double white[3])
{
    white[0] = kD50WhiteX / 100.0;
    white[1] = kD50WhiteY / 100.0;
    white[2] = kD50WhiteZ / 100.0;
    if (o->white[0] > 0.0f && o->white[1] > 0.0f)
        for (int c = 0; c < 3; ++c)
            white[c] = o->white[c] / 100.0;
}

// The model as a lookup grid holds it, in XYZ on the 0..1 scale of the
// model's white, from what the grid knows of the chart.
//
// Up to the chart's white brought to a perfect white (surfaces lighter than
// the chart's white, another chart's paper say), the model holds as it is;
// beyond lies only light brighter than any surface, where it extrapolates
// towards the white (CameraModelLinearOutputs).
//
// Below the chart's black the model only extrapolates, and what it fitted
// between the chart's black and white gives no sound shadows: an offset
// that takes the black patch's colour down to the black of a phone's lifted
// shadows puts everything darker at or below no light at all (on a phone
// JPEG whose black patch lies at device 90 to 120, a third of the
// photograph read black); one that lifts device black leaves it a colour of
// its own (L* 18 and a* -30 at device 0 where the black patch lies at 30);
// and a channel curve that flattens to no light before device black keeps a
// stretch of the ramp flat. So a colour darker than the black in every
// channel (in the values the model takes as linear) is taken as a colour on
// the black's level scaled down by its level s, the highest of its
// channels' shares of the black's (shadowShare): its luminance follows
// CameraShadowCurve down to no light at device black, and on the way the
// colour fades into the device's gray on the black's level, chromaticity
// and luminance alike, the gray's share (1 - s)^2 growing from nothing on
// the black's level without a kink. Device black is black without colour,
// the device's gray ramp rises to it, and the deepest shadows of a
// photograph (a phone's near-black pixels with a cast of noise, whose colour
// on the black's level is the deepest blue) stay about as light as the grays
// beside them instead of reading black.
//
// Where a colour is lighter than the black in one channel at least, the
// model's weights of the other channels may still take its luminance to
// nothing or below (a channel's weight for Y below 0 offsets its neighbours'
// in the chart's colours; alone, beyond the chart's most saturated patches,
// it makes device blue black). No colour there is darker than the black's
// luminance shared out among its channels, a third each, each channel's
// third in proportion to its share of the black's level up to the whole
// (device blue far beyond the black's level alone: a third of the black's
// luminance); one the model puts lower is brought up by adding gray, which
// keeps its hue. With that floor on the black's level, and the gray there no
// lighter than the black, the fade into the gray never makes a darker
// colour along a ray lighter than a brighter one.
class GridModel {
public:
    GridModel(const CameraOptimizer* o, uint32_t flags, const MatrixClutChart& chart) : o_(o), flags_(flags)
    {
        modelWhite(o, white_);
        shaped_ = CameraModelShapesOutputs(flags);
        risingRays_ = chart.white || chart.black;
        blackKnown_ = chart.black != nullptr;
        if (chart.white) {
            const double toPerfect = chart.whiteY > 0.0 && chart.whiteY < 1.0 ? 1.0 / chart.whiteY : 1.0;
            for (int c = 0; c < 3; ++c) {
                ceilings_[c] = CameraChannelValue(o, c, clamp01(chart.white[c]), flags) * toPerfect;
                ceilingDevice_[c] = deviceAtCeiling(c);
            }
        }
        if (!chart.black)
            return;
        for (int c = 0; c < 3; ++c) {
            blackDevice_[c] = std::max(clamp01(chart.black[c]), kLeastBlackLevel);
            black_[c] = linear(c, blackDevice_[c]);
        }
        double xyz[3];
        modelXyz(black_, xyz);
        blackY_ = xyz[1] > 0.0 ? xyz[1] : chart.blackY * white_[1];
        shadows_ = blackY_ > 0.0 && std::isfinite(blackY_) && black_[0] > 0.0 && black_[1] > 0.0
            && black_[2] > 0.0;
        if (!shadows_)
            return;
        // The device's gray on the black's level: its lowest channel there.
        const double gray = std::min({black_[0], black_[1], black_[2]});
        const double grayLinear[3] = {gray, gray, gray};
        liftedXyz(grayLinear, xyz);
        grayY_ = xyz[1];
    }

    // The colour at device values (0..1); true where an output stage
    // clamped it.
    bool xyz(const double device[3], double out[3]) const
    {
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = linear(c, device[c]);
        // Device black is no light, even where the model's offsets give some
        // and no shadows below the chart's black could be had (a channel of
        // the black patch without light in the values the model takes).
        if (blackKnown_ && !(std::max({device[0], device[1], device[2]}) > 0.0)) {
            out[0] = out[1] = out[2] = 0.0;
            return false;
        }
        if (!shadows_) {
            const bool clamped = modelXyz(t, out);
            keepRayRising(device, 0.0, out);
            return clamped;
        }
        const double level = levelOf(t);
        if (level >= 1.0) {
            const bool clamped = liftedXyz(t, out);
            keepRayRising(device, blackReach(device), out);
            return clamped;
        }
        double shares[3];
        for (int c = 0; c < 3; ++c)
            shares[c] = shadowShare(c, device[c]);
        const double shadowLevel = std::max({shares[0], shares[1], shares[2]});
        if (!(shadowLevel > 0.0)) {
            out[0] = out[1] = out[2] = 0.0;
            return false;
        }
        double onBlack[3], above[3], atAbove[3];
        for (int c = 0; c < 3; ++c) {
            onBlack[c] = black_[c] * shares[c] / shadowLevel;
            above[c] = std::min(onBlack[c] * (1.0 + kJoinStep), 1.0);
        }
        const bool clamped = liftedXyz(onBlack, out);
        liftedXyz(above, atAbove);
        // The model's relative rise in luminance where the shadows meet it.
        double join = 1.0;
        if (out[1] > 0.0 && atAbove[1] > out[1])
            join = std::log(atAbove[1] / out[1]) / std::log1p(kJoinStep);
        const double share = CameraShadowCurve(shadowLevel, join);
        const double own = shadowLevel * (2.0 - shadowLevel);
        for (int c = 0; c < 3; ++c)
            out[c] = share * (own * out[c] + (1.0 - own) * grayY_ * white_[c] / white_[1]);
        return clamped;
    }

    // Above the white brought to a perfect white in some channel, every
    // channel's rise adds light of the white's colour (xyz), which takes
    // highlights towards the white but turns a saturated colour far above
    // the white in its own channels into it as well: a phone JPEG's device
    // blue, 25 times the white's blue in the values the model takes as
    // linear, went from blue through neutral to the white's yellow. The
    // hue such a colour has is that of the same device colour scaled down
    // to where its ray from device black reaches the white's level in its
    // first channel; beyond, it is a brighter light of that colour, its
    // luminance times the rise of the channel furthest above the white, its
    // chromaticity kept. The two are mixed by how far the device colour
    // lies from the device's gray, (1 - least / most)^2 of the brighter
    // light: device grays take the white's colour alone, as the neutral ramp
    // and highlights did, primaries and secondaries keep their hue alone.
    // Along a ray the mix stays the same and both rise, so no colour on it
    // is darker than a dimmer one. Returns that share of the brighter light
    // (0 within the white or for a device gray), with the colour where the
    // ray reaches the white's level and the rise.
    double brighterLight(const double device[3], double onWhite[3], double& rise) const
    {
        double d[3], least = 1.0, most = 0.0, reach = HUGE_VAL;
        for (int c = 0; c < 3; ++c) {
            d[c] = clamp01(device[c]);
            least = std::min(least, d[c]);
            most = std::max(most, d[c]);
            if (d[c] > 0.0)
                reach = std::min(reach, ceilingDevice_[c] / d[c]);
        }
        if (!(reach < 1.0) || !(most > 0.0))
            return 0.0;
        // The gray's share, flat where a colour is nearly gray.
        const double grayness = least / most;
        const double share = (1.0 - grayness) * (1.0 - grayness);
        if (!(share > 0.0))
            return 0.0;
        double scaled[3];
        for (int c = 0; c < 3; ++c)
            scaled[c] = d[c] * reach;
        xyz(scaled, onWhite);
        rise = 1.0;
        for (int c = 0; c < 3; ++c)
            if (ceilings_[c] > 0.0)
                rise = std::max(rise, CameraChannelCurve(o_, c, linear(c, d[c]), flags_) / ceilings_[c]);
        return share;
    }

    // Whether the device colour lies below the chart's black in every channel.
    bool belowBlack(const double device[3]) const
    {
        if (!shadows_)
            return false;
        double t[3];
        for (int c = 0; c < 3; ++c)
            t[c] = linear(c, device[c]);
        return levelOf(t) < 1.0;
    }

    // Where the grid's input curve of channel c spaces its nodes below the
    // chart's black (device values up to `below`): evenly in lightness as the
    // shadows continue, in proportion to the linear value from black to the
    // model's channel value on the black's level (relative to its value at
    // white). False without shadows.
    bool shadowResponse(int c, ChannelResponse& response, double& below) const
    {
        if (!shadows_)
            return false;
        const double high = CameraChannelCurve(o_, c, 1.0, flags_);
        if (!(high > 0.0))
            return false;
        // A channel without light on the black's level still gets its nodes
        // spread in proportion to the linear value.
        const double atBlack = std::max(CameraChannelCurve(o_, c, black_[c], flags_) / high, kLeastResponse);
        response = [this, c, atBlack](double d) { return atBlack * shadowShare(c, d); };
        below = blackDevice_[c];
        return true;
    }

private:
    static double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

    // The value (0..1) of channel c the model takes as linear: the device
    // value through the run's transfer curves (the decoding of an encoded
    // shot, a raw converter's film curve), or as it is.
    double linear(int c, double device) const
    {
        return CameraTransferCurveValue(o_->transferCurves, c, clamp01(device));
    }

    // A channel whose weight for Y is below 0 (a camera's blue often
    // offsets its neighbours' in the chart's colours) can make a colour
    // darker than a dimmer one on its ray from device black: on a phone
    // JPEG, device 0, 170, 255 read 11 L* darker than 0, 155, 232. The ray's
    // luminance is taken at kRaySteps points from `from` (the share of the
    // device values where the ray reaches the chart's black) and around the
    // lightest of them; a colour darker than that is brought up to it by
    // adding gray, as the floor does.
    void keepRayRising(const double device[3], double from, double out[3]) const
    {
        if (!risingRays_)
            return;
        auto luminanceAt = [&](double share) {
            double t[3], at[3];
            for (int c = 0; c < 3; ++c)
                t[c] = linear(c, device[c] * share);
            if (shadows_)
                liftedXyz(t, at);
            else
                modelXyz(t, at);
            return at[1];
        };
        const double step = (1.0 - from) / kRaySteps;
        double most = 0.0;
        int mostAt = 0;
        for (int k = 0; k < kRaySteps; ++k) {
            const double y = luminanceAt(from + step * k);
            if (y > most) {
                most = y;
                mostAt = k;
            }
        }
        if (!(out[1] < most))
            return;
        // The most between the steps beside the lightest one.
        double low = from + step * std::max(mostAt - 1, 0), high = std::min(from + step * (mostAt + 1), 1.0);
        for (int i = 0; i < kRayRefinements; ++i) {
            const double a = low + (high - low) / 3.0, b = high - (high - low) / 3.0;
            const double ya = luminanceAt(a), yb = luminanceAt(b);
            most = std::max({most, ya, yb});
            (ya < yb ? low : high) = ya < yb ? a : b;
        }
        const double gray = most - out[1];
        for (int c = 0; c < 3; ++c)
            out[c] += gray * white_[c] / white_[1];
    }

    // The share of the device values at which their ray from device black
    // reaches the chart's black in its first channel.
    double blackReach(const double device[3]) const
    {
        double reach = 1.0;
        for (int c = 0; c < 3; ++c)
            if (device[c] > 0.0)
                reach = std::min(reach, blackDevice_[c] / device[c]);
        return reach;
    }

    // The device value at which channel c reaches its ceiling (HUGE_VAL
    // when it never does): the channel values rise with the device values.
    double deviceAtCeiling(int c) const
    {
        auto value = [this, c](double d) { return CameraChannelCurve(o_, c, linear(c, d), flags_); };
        if (!(value(1.0) > ceilings_[c]))
            return HUGE_VAL;
        double low = 0.0, high = 1.0;
        for (int i = 0; i < kCeilingSteps; ++i) {
            const double mid = 0.5 * (low + high);
            (value(mid) > ceilings_[c] ? high : low) = mid;
        }
        return low;
    }

    // Channel c's share of the black's level below the black, as the
    // shadows take it: its linear value's, but falling no faster than the
    // device value's power kSteepestShadowPower. A decoding found for an
    // encoded shot is fitted between the black and the white only, and may
    // be steeper than any encoding in use (a power of 4 on a phone JPEG
    // whose blue was held back), which carried below the black takes the
    // shadows to no light long before device black.
    double shadowShare(int c, double device) const
    {
        const double d = clamp01(device);
        return std::max(linear(c, d) / black_[c], std::pow(d / blackDevice_[c], kSteepestShadowPower));
    }

    // The highest of the channels' shares of the black's level.
    double levelOf(const double t[3]) const
    {
        return std::max({t[0] / black_[0], t[1] / black_[1], t[2] / black_[2]});
    }

    // The model at linear values with its ceilings and output stage; true
    // where that stage clamped it.
    bool modelXyz(const double t[3], double out[3]) const
    {
        double channelValues[3];
        for (int c = 0; c < 3; ++c)
            channelValues[c] = CameraChannelCurve(o_, c, clamp01(t[c]), flags_);
        CameraModelLinearOutputs(o_, 3, channelValues, out, flags_, ceilings_);
        bool clamped = false;
        if (shaped_) {
            // An output stage shapes what lies within its range only.
            const OptimizerStage& m = o_->model;
            for (int c = 0; c < 3; ++c) {
                clamped = clamped || !(out[c] > 0.0 && out[c] < 1.0);
                out[c] = CameraOutputShape(out[c], flags_, m.outputBias[0], m.outputGain[0], m.outputExponent[0],
                                           m.outputBias[c], m.outputGain[c], m.outputExponent[c]);
            }
        }
        return clamped;
    }

    // The model at a colour on or beyond the black's level, no darker than
    // the floor.
    bool liftedXyz(const double t[3], double out[3]) const
    {
        const bool clamped = modelXyz(t, out);
        double shares = 0.0;
        for (int c = 0; c < 3; ++c)
            shares += std::min(t[c] / black_[c], 1.0);
        const double floor = kChannelShareOfBlack * blackY_ * shares;
        if (out[1] < floor) {
            const double gray = floor - out[1];
            for (int c = 0; c < 3; ++c)
                out[c] += gray * white_[c] / white_[1];
        }
        return clamped;
    }

    // Device values of a black patch below this count as this (one step of 8 bits).
    static constexpr double kLeastBlackLevel = 1.0 / 255.0;
    // Each channel's share of the black's luminance.
    static constexpr double kChannelShareOfBlack = 1.0 / 3.0;
    // The step above the black's level over which the model's rise is taken:
    // wide enough that the steps of a decoding's table (16 bits, read
    // without interpolation) do not turn it by more than a percent.
    static constexpr double kJoinStep = 1e-2;
    // The steepest power of the device values the shadows fall with: sRGB's
    // curve (2.4) and the other encodings photographs are kept in are no
    // steeper.
    static constexpr double kSteepestShadowPower = 2.5;
    // The least response on the black's level the input curve spaces its nodes by.
    static constexpr double kLeastResponse = 1e-6;
    // Points along a ray at which its luminance is taken below a colour,
    // and the thirds taken around the lightest of them where it is lighter.
    static constexpr int kRaySteps = 16;
    static constexpr int kRayRefinements = 12;
    // Halvings that find a channel's device value at its ceiling (to 1e-15).
    static constexpr int kCeilingSteps = 50;

    const CameraOptimizer* o_;
    uint32_t flags_;
    bool shaped_ = false;
    bool risingRays_ = false;
    bool blackKnown_ = false;
    double white_[3];
    double ceilings_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double ceilingDevice_[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    bool shadows_ = false;
    double blackDevice_[3] = {1.0, 1.0, 1.0};
    double black_[3] = {1.0, 1.0, 1.0}; // linear
    double blackY_ = 0.0;
    double grayY_ = 0.0;
};

} // namespace

double CameraShadowCurve(double s, double join)
{
    s = std::min(std::max(s, 0.0), 1.0);
    join = std::min(std::max(join, 1.0), kSteepestShadowJoin);
    // The cubic through (0, 0) and (1, 1) with those slopes at its ends.
    return s + (join - 1.0) * s * s * (s - 1.0);
}

int FillMatrixClut(CameraOptimizer* o, LutRecord* lut, uint32_t space, uint32_t flags, bool applyCorrections,
                   const MatrixClutChart& chart)
{
    if (space != sigRGB && space != sigGRAY)
        return -1;
    if (!lut || !lut->grid || lut->gridPoints < 2)
        return -1;
    const uint64_t g = lut->gridPoints;
    if (g * g * g * 3 * sizeof(uint16_t) > lut->gridBytes)
        return -1;
    for (int k = 0; k < 9; ++k)
        lut->matrix[k] = (k % 4 == 0) ? 1.0f : 0.0f;
    const bool corrected =
        applyCorrections && (o->corrections.primaryCount != 0 || o->corrections.localCount != 0);
    const int points = lut->gridPoints;
    const int entries = lut->inputTableBytes / 2;
    const int anchorCount = chart.anchors ? std::min(chart.anchorCount, kMaxGridAnchors) : 0;
    const GridModel model(o, flags, chart);
    const uint16_t* tables[3] = {nullptr, nullptr, nullptr};
    std::vector<double> nodes[3];
    for (int c = 0; c < 3; ++c) {
        nodes[c].resize(size_t(points));
        auto* table = static_cast<uint16_t*>(c < lut->inputs ? lut->inputTables[c] : nullptr);
        if (table && lut->type == iccSignature("mft2") && entries >= 2) {
            // Evenly in lightness along the channel's own response, and
            // below the chart's black along the shadows' continuation.
            double channelAnchors[kMaxGridAnchors];
            for (int a = 0; a < anchorCount; ++a)
                channelAnchors[a] = chart.anchors[3 * a + c];
            BuildGridShaper(table, entries, [o, c, flags](double d) { return CameraChannelValue(o, c, d, flags); },
                            channelAnchors, anchorCount, points, chart.white ? chart.white[c] : -1.0);
            ChannelResponse shadows;
            double below = 0.0;
            if (model.shadowResponse(c, shadows, below))
                RespaceGridShaperBelow(table, entries, below, shadows);
            GridShaperNodes(table, entries, points, nodes[c].data());
            tables[c] = table;
        } else {
            for (int i = 0; i < points; ++i)
                nodes[c][size_t(i)] = double(i) / (points - 1);
        }
    }
    // The white of the model's Lab (0..1 scale).
    double white[3];
    modelWhite(o, white);
    const bool shaped = CameraModelShapesOutputs(flags);
    // The model's Lab as the grid holds it; false where it had to be
    // clipped (beyond the colours or the Lab range).
    auto labOf = [&](double xyzD[3], float lab[3]) {
        Clip clip = Clip::None;
        if (!shaped)
            clip = clipToColour(xyzD, white, lab);
        if (clip != Clip::ToLab) {
            float xyz[3];
            for (int c = 0; c < 3; ++c)
                xyz[c] = float(xyzD[c] * 100.0);
            if (hasPoints(o))
                applyOutputCurves(o, xyz);
            cameraModelLab(o, xyz, lab);
        }
        return clip != Clip::None;
    };
    auto colourAt = [&](const double device[3], float lab[3]) {
        double xyzD[3];
        bool clipped = model.xyz(device, xyzD);
        clipped = labOf(xyzD, lab) || clipped;
        double onWhite[3], rise = 1.0;
        const double share = model.brighterLight(device, onWhite, rise);
        if (share > 0.0) {
            float light[3];
            labOf(onWhite, light);
            clipped = brighten(light, rise) || clipped;
            for (int c = 0; c < 3; ++c)
                lab[c] += float(share) * (light[c] - lab[c]);
        }
        if (corrected)
            ApplyLChCorrections(lab, o->corrections);
        clipped = clipLab(lab, space) || clipped;
        return !clipped;
    };
    const size_t nodeCount = size_t(points) * size_t(points) * size_t(points);
    std::vector<float> labs(3 * nodeCount);
    float* at = labs.data();
    for (int ir = 0; ir < points; ++ir)
        for (int ig = 0; ig < points; ++ig)
            for (int ib = 0; ib < points; ++ib, at += 3) {
                const double device[3] = {nodes[0][size_t(ir)], nodes[1][size_t(ig)], nodes[2][size_t(ib)]};
                colourAt(device, at);
            }

    // Device black and white, and the anchors the curves put on nodes, keep
    // the model's own colours.
    std::vector<int> pinned{0, int(nodeCount) - 1};
    for (int a = 0; a < anchorCount; ++a) {
        int index = 0;
        bool onNode = true;
        for (int c = 0; c < 3; ++c) {
            const double u = GridShaperValue(tables[c], entries, chart.anchors[3 * a + c]) * (points - 1);
            const long i = std::lround(u);
            onNode = onNode && std::fabs(u - double(i)) < kOnNode;
            index = index * points + int(i);
        }
        if (onNode)
            pinned.push_back(index);
    }
    // Where the chart's colours lie, the nodes are fitted to the model inside
    // the cells around them; below the chart's black the nodes keep the
    // shadows' colours as they are.
    if (chart.patches && chart.patchCount > 0) {
        std::vector<double> patchAt(size_t(3 * chart.patchCount));
        for (size_t k = 0; k < patchAt.size(); ++k)
            patchAt[k] = GridShaperValue(tables[k % 3], entries, chart.patches[k]);
        std::vector<int> fitPinned = pinned;
        size_t n = 0;
        for (int ir = 0; ir < points; ++ir)
            for (int ig = 0; ig < points; ++ig)
                for (int ib = 0; ib < points; ++ib, ++n) {
                    const double device[3] = {nodes[0][size_t(ir)], nodes[1][size_t(ig)], nodes[2][size_t(ib)]};
                    if (model.belowBlack(device))
                        fitPinned.push_back(int(n));
                }
        FitGridToFunction(
            points, [&](int c, double u) { return tables[c] ? GridShaperInverse(tables[c], entries, u) : u; },
            colourAt, GridCellsNear(points, patchAt, kFitReachCells), fitPinned, labs.data());
    }
    auto* node = static_cast<uint16_t*>(lut->grid);
    for (size_t n = 0; n < nodeCount; ++n, node += 3) {
        float* lab = &labs[3 * n];
        // The model gives nothing lighter than the white; a node fitted
        // beyond it would read lighter than the white beside it.
        lab[0] = std::min(lab[0], 100.0f);
        clipLab(lab, space);
        const double labD[3] = {lab[0], lab[1], lab[2]};
        encodeLab16(LabEncoding::Legacy16, labD, node);
    }

    // Along the device's neutral ramp and the rays from device black to its
    // primaries and secondaries, as readers read the grid written, no colour
    // reads darker than a dimmer one, whatever the model does where the
    // chart holds it little and whatever interpolating the cells there
    // makes of it. The nodes the chart's colours are read from move least,
    // the anchors hardly at all, device black and white not at all.
    std::vector<float> weights(nodeCount, 1.0f);
    for (int k = 0; chart.patches && k < chart.patchCount; ++k) {
        std::array<double, 3> t;
        for (int c = 0; c < 3; ++c)
            t[size_t(c)] = GridShaperValue(tables[c], entries, chart.patches[3 * k + c]) * (points - 1);
        const size_t first = GridCellAt(size_t(points), t).first;
        for (size_t corner = 0; corner < 8; ++corner) {
            const size_t n = first + (corner >> 2) * size_t(points) * size_t(points)
                + ((corner >> 1) & 1) * size_t(points) + (corner & 1);
            weights[n] = std::max(weights[n], kChartNodeWeight);
        }
    }
    for (const int n : pinned)
        weights[size_t(n)] = std::max(weights[size_t(n)], kAnchorNodeWeight);
    const uint16_t* const inputTables[3] = {tables[0], tables[1], tables[2]};
    KeepGridRaysRising(static_cast<uint16_t*>(lut->grid), points, GridInputsThroughTables(inputTables, entries),
                       GridColours::LabLegacy, weights, {0, nodeCount - 1});
    return 0;
}

void InvertToneCurve(const float* curve, int count, float* out)
{
    if (count < 2)
        return;
    int a = 0;
    for (int i = 0; i < count; ++i) {
        const long target = long(double(i) * 65535.0 / (count - 1));
        int j = 0;
        // Curve values compare as the 16-bit values they stand for.
        while (j < count - 1 && std::lround(double(curve[j]) * 65535.0) < target)
            ++j;
        a = std::max(a, j);
        out[i] = float(a) / float(count);
    }
}

namespace {

// A forward matrix takes the white-balanced camera values to XYZ adapted to
// D50: the camera's white, seen under the light of the fit, is brought to
// the D50 white with a Bradford adaptation, the way a raw developer adapts
// the colours the colour matrix gives it. Without it, the rows scaled to the
// D50 white would only rescale X, Y and Z, which bends every colour of a
// shot under a light far from D50.
void adaptForwardMatrixToD50(double forward[9])
{
    tSRO_Vector3 white{};
    for (int i = 0; i < 3; ++i)
        white[size_t(i)] = forward[3 * i] + forward[3 * i + 1] + forward[3 * i + 2];
    if (!(white[0] > 0.0 && white[1] > 0.0 && white[2] > 0.0))
        return;
    const tSRO_Matrix3 toD50 = tSRO_bradfordAdaptation(white, kDngD50White);
    double adapted[9];
    multiply3(toD50.data(), forward, adapted);
    std::copy(adapted, adapted + 9, forward);
}

} // namespace

EngineCode BuildDcpToneCurve(CameraOptimizer* o, float forwardMatrix[9], float colourMatrix[9], float* toneCurve,
                             float* inverseCurve, int count, float* outFactor, bool withForwardMatrix)
{
    const OptimizerStage& m = o->model;
    if (count < 2 || m.channels != 3)
        return kEngineFailed;
    const uint32_t f = m.flags;

    // The output stage of the model along the neutral axis.
    const double meanBias = (m.outputBias[0] + m.outputBias[1] + m.outputBias[2]) / 3.0;
    const double meanGain = (m.outputGain[0] + m.outputGain[1] + m.outputGain[2]) / 3.0;
    const double meanExponent = (m.outputExponent[0] + m.outputExponent[1] + m.outputExponent[2]) / 3.0;
    for (int i = 0; i < count; ++i) {
        double y = double(i) / (count - 1);
        if (f & kModelOutputOffsetOne)
            y += m.outputOffset[0] / 2.0;
        else if (f & kModelOutputOffsetRows)
            y += (m.outputOffset[0] + m.outputOffset[1] + m.outputOffset[2]) / 6.0;
        y = CameraOutputShape(y, f, m.outputBias[0], m.outputGain[0], m.outputExponent[0], std::min(meanBias, 1.0),
                              meanGain, meanExponent);
        toneCurve[i] = float(std::min(std::max(y, 0.0), 1.0));
    }
    InvertToneCurve(toneCurve, count, inverseCurve);

    const WhitePatches white = findWhitePatches(o->measured);

    double matrix[9], inverse[9];
    std::copy(m.matrix, m.matrix + 9, matrix);
    const EngineCode code = invert3(matrix, inverse);
    if (code != kEngineOk)
        return code;
    double product[9];
    multiply3(matrix, inverse, product);
    printMatrix(product);
    multiply3(inverse, matrix, product);
    printMatrix(product);
    printMatrix(inverse);

    double factor = 0.0;
    const float* rgb = white.whiteRgb;
    if (white.haveWhite && rgb[0] > 0.0f && rgb[1] > 0.0f && rgb[2] > 0.0f) {
        const double w = std::max({rgb[0], rgb[1], rgb[2]});
        factor = rgb[0] / w * matrix[3] + rgb[1] / w * matrix[4] + rgb[2] / w * matrix[5];
    } else {
        const double trace = inverse[0] + inverse[4] + inverse[8];
        factor = trace != 0.0 ? 3.0 / trace : 1.0;
    }
    if (!std::isfinite(factor) || factor == 0.0)
        factor = 1.0;
    std::fprintf(stderr, "factor = %8.5f\n", factor);

    if (!withForwardMatrix) {
        *outFactor = 1.0f;
        for (int k = 0; k < 9; ++k)
            colourMatrix[k] = float(inverse[k]);
        return kEngineOk;
    }
    *outFactor = float(factor);
    for (int k = 0; k < 9; ++k)
        colourMatrix[k] = float(inverse[k] * factor);

    double forward[9];
    std::copy(matrix, matrix + 9, forward);
    if (white.haveBrightest) {
        float xyz[3];
        labToXYZ(white.brightestLab, xyz);
        if (xyz[1] > 0.0f) {
            double rgbW[3];
            for (int c = 0; c < 3; ++c)
                rgbW[c] = white.brightestRgb[c] * (100.0 / xyz[1]) / 255.0;
            std::fprintf(stderr, "RGB white = %5.2f,%5.2f,%5.2f\n", rgbW[0], rgbW[1], rgbW[2]);
            std::fprintf(stderr, "XYZ white = %5.2f,%5.2f,%5.2f\n", xyz[0], xyz[1], xyz[2]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    forward[3 * i + j] *= rgbW[j];
            adaptForwardMatrixToD50(forward);
        }
    }
    double sums[3];
    for (int i = 0; i < 3; ++i) {
        sums[i] = forward[3 * i] + forward[3 * i + 1] + forward[3 * i + 2];
        std::fprintf(stderr, "%5.4f\t", sums[i]);
    }
    std::fprintf(stderr, "\n");
    static const char* const kScaleLines[3] = {"matrix scale factor for X = %5.2f\n",
                                               "matrix scale factor for Y = %5.2f\n",
                                               "matrix scale factor for Z = %5.2f\n"};
    for (int i = 0; i < 3; ++i) {
        // A row that sums to 0 cannot be brought to the white; it stays as it is.
        const double divisor = sums[i] != 0.0 ? sums[i] / kForwardWhite[i] : 1.0;
        std::fprintf(stderr, kScaleLines[i], divisor);
        for (int j = 0; j < 3; ++j)
            forward[3 * i + j] /= divisor;
    }
    for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j)
            s += forward[3 * i + j];
        std::fprintf(stderr, "\t%5.4f\t", s);
    }
    std::fprintf(stderr, "\n");
    for (int k = 0; k < 9; ++k)
        forwardMatrix[k] = float(forward[k]);
    return kEngineOk;
}
