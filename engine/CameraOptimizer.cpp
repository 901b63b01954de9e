/*
 * Fits the parameters of a device-to-XYZ model to measured patches by minimising colour
 * difference. RunOptimizerStage packs a stage's arrays into one flat vector and hands it to
 * Powell; OptimizerCost, installed as the objective, spreads a trial vector back into the arrays,
 * runs every patch through the model and keeps the best vector seen in bestParameters. The model
 * holds pointers to its arrays, so during a stage it and the stage work on the same numbers. Pack,
 * unpack and parameter count must agree on one slot order, and the measured Lab and channel values
 * are cached per stage.
 */
#include "engine/CameraOptimizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "colour/DeltaE.h"
#include "colour/MeasurementSetOps.h"
#include "engine/CameraModelCurves_p.h"
#include "engine/FastColour_p.h"

namespace {

// The matrix, offsets and output stage of the model from its channel values.
void cameraModelFromChannels(const CameraOptimizer* o, int n, int stride, const double* x, double out[3], uint32_t f,
                             double* unclamped = nullptr);

// What the cost adds per unit (XYZ on 0..1) that a model output lies beyond
// the clamp at 1 where its patch's colour does not: steeper than the colour
// difference falls towards the white, so a colour whose best place is at
// the clamp stays there.
constexpr double kBeyondWhiteCost = 100.0;

// Start values of the trackers at the beginning of every stage.
constexpr float kStartMean = 100.0f;
constexpr float kStartMax = 1000.0f;
constexpr float kStartCombined = 100.0f;
constexpr float kStartPenalised = 1000.0f;
constexpr double kStageTolerance = 1e-6;

// Visits every packed slot of the stage's arrays in pack order; with
// `skipped`, also the matrix elements that 0x20000 leaves out.
template <typename Packed, typename Skipped>
void forEachParameter(const OptimizerStage& s, Packed packed, Skipped skipped, int* groups = nullptr)
{
    // The slot order set here is the layout of each parameter vector, so a new group must also be
    // added to CameraParameterCount at the same precedence. Otherwise the count and the vector
    // drift apart and later parameters land in the wrong arrays.
    const uint32_t f = s.flags;
    const int n = s.channels;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < n; ++j) {
            // With four channels and this flag the matrix takes 4 + 3 + 4 = 11 slots instead of
            // 12, and the fourth element of row 1 goes to `skipped`.
            if (i == 1 && j >= 3 && (f & kModelMatrixRow1ThreeColumns))
                skipped(s.matrix[i * n + j]);
            else
                packed(s.matrix[i * n + j]);
        }
    // The three matrix rows count as three groups, whatever their length.
    int g = 3;
    // Returns whether the flag was set, so that a caller can fall back to the alternative form of
    // the same parameter. When both flags of a pair are set, only the first one asked for takes
    // slots.
    auto group = [&](uint32_t bit, double* array, int count) {
        if (!(f & bit))
            return false;
        for (int k = 0; k < count; ++k)
            packed(array[k]);
        ++g;
        return true;
    };
    group(kModelChannelOffset, s.channelOffset, n);
    group(kModelPostOffset, s.postOffset, n);
    // The per-row form wins here, whereas in the bias, gain and exponent pairs below the single
    // shared value wins.
    if (!group(kModelOutputOffsetRows, s.outputOffset, 3))
        group(kModelOutputOffsetOne, s.outputOffset, 1);
    if (!group(kModelChannelBiasOne, s.channelBias, 1))
        group(kModelChannelBiasEach, s.channelBias, n);
    if (!group(kModelChannelGainOne, s.channelGain, 1))
        group(kModelChannelGainEach, s.channelGain, n);
    if (!group(kModelChannelExponentOne, s.channelExponent, 1))
        group(kModelChannelExponentEach, s.channelExponent, n);
    if (!group(kModelOutputBiasOne, s.outputBias, 1))
        group(kModelOutputBiasRows, s.outputBias, 3);
    if (!group(kModelOutputGainOne, s.outputGain, 1))
        group(kModelOutputGainRows, s.outputGain, 3);
    if (!group(kModelOutputExponentOne, s.outputExponent, 1))
        group(kModelOutputExponentRows, s.outputExponent, 3);
    if (groups)
        *groups = g;
}

} // namespace

// Looks a channel value up in its 16-bit transfer curve and returns it on 0..1. Without a usable
// curve the input comes back unchanged and unclamped: no curves, a channel count other than 1 or
// 3, a fourth or later channel against three curves, a null curve, or a table size other than 256
// or 65536. Only a real lookup limits x to 0..1.
double CameraTransferCurveValue(const TransferCurves* tc, int channel, double x)
{
    if (!tc || !tc->curves || (tc->channels != 1 && tc->channels != 3))
        return x;
    if (tc->channels == 3 && channel >= 3)
        return x;
    // A single curve serves every channel, whatever its index.
    const uint16_t* curve = tc->curves[tc->channels == 1 ? 0 : channel];
    if (!curve)
        return x;
    const double v = std::min(std::max(x, 0.0), 1.0);
    // The full-size table is read without interpolation and the index is cut down: 0.5 gives
    // 32767.5 and reads entry 32767.
    if (tc->entries == 65536)
        return curve[int(v * 65535.0)] / 65535.0;
    if (tc->entries == 256) {
        const double t = v * 255.0;
        const int m = int(t);
        const double f = t - m;
        // Interpolates between neighbours and cuts the result to a whole 16-bit step: x = 0.5
        // gives t = 127.5, so entries 127 and 128 weigh half each, and 1000 and 1001 yield 1000,
        // not 1000.5. The limit of 255 keeps x = 1, where m is already 255, from reading past the
        // table.
        return std::trunc(curve[std::min(m + 1, 255)] * f + (1.0 - f) * curve[std::min(m, 255)]) / 65535.0;
    }
    return x;
}

namespace {

// The slower float path, reached from patchDifference for formula 1, and for formula 0 when the
// components are wanted. Any number without a case of its own falls to CIEDE2000, the same
// fallback that patchDifference uses.
float colourDifference(int formula, const float measured[3], const float model[3], float components[3])
{
    switch (formula) {
    case 0: return deltaE76(measured, model, components);
    case 1: return deltaE94(measured, model, components);
    case 3: return deltaE2000NoLightness(measured, model, components);
    default: return deltaE2000(measured, model, components);
    }
}

// Compares only as many characters as the prefix has, so "LC1" belongs to "LC", while a control
// text shorter than the prefix does not match.
bool controlBegins(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

// Colour differences of every patch under the model's current arrays.
struct PatchDifferences {
    // With penalties on, the sums carry the extra weights while `max` stays the plain largest
    // difference, so sum / patches is then no longer a true mean.
    double sum = 0, max = 0;
    double groupSum[3] = {0, 0, 0}; // LC, BK, GB
    int groupCount[3] = {0, 0, 0};
    int patches = 0;
    double beyond = 0; // beyondClamp summed over the patches
};

// The measured Lab of every patch of the optimiser's set, read once per
// stage instead of once per trial; and room for every patch's channel values.
void cacheMeasuredLab(CameraOptimizer* o)
{
    const MeasurementSet* set = o->measured;
    // Cleared first and set again only after the table is full, so that an early return leaves no
    // half-filled cache in use. measurePatches then reads the Lab from the set itself.
    o->measuredLabFor = nullptr;
    // The stored channel values belong to the previous set's device values, and their keys do not
    // cover the set, so they must be dropped here.
    o->channelValuesValid = 0;
    if (!set || !set->samples || set->sampleCount <= 0)
        return;
    // The buffers only grow; a smaller set reuses them.
    if (o->measuredLabCapacity < set->sampleCount) {
        std::free(o->measuredLab);
        std::free(o->channelValues);
        o->measuredLab = static_cast<double*>(std::malloc(sizeof(double) * 3 * size_t(set->sampleCount)));
        o->channelValues =
            static_cast<double*>(std::malloc(sizeof(double) * kOptimizerMaxChannels * size_t(set->sampleCount)));
        // Capacity stays 0 unless both allocations succeeded, so the next call frees whatever was
        // obtained and tries again.
        o->measuredLabCapacity = o->measuredLab && o->channelValues ? set->sampleCount : 0;
        if (!o->measuredLabCapacity)
            return;
    }
    for (int k = 0; k < set->sampleCount; ++k) {
        float lab[3];
        // When no Lab can be obtained through getSampleLab, the sample's stored Lab is taken.
        // measurePatches makes the same choice when it runs without the cache, so both ways give
        // the same differences.
        if (getSampleLab(set, k, lab) != resultSuccess)
            std::copy(set->samples[k].Lab, set->samples[k].Lab + 3, lab);
        std::copy(lab, lab + 3, o->measuredLab + 3 * k);
    }
    o->measuredLabFor = set;
    o->measuredLabCount = set->sampleCount;
}

// What decides channel j's values: the flags of the channel stage and the
// parameters they read.
void channelKey(const CameraOptimizer* o, int j, double key[5])
{
    const OptimizerStage& m = o->model;
    const uint32_t f = m.flags;
    // Mirrors CameraChannelCurve, where a shared bias or gain switches off the per-channel form of
    // both. A parameter newly read there must enter this key too, or channelValues goes on
    // returning outdated numbers.
    const bool one = f & (kModelChannelBiasOne | kModelChannelGainOne);
    // The flags are part of the key because a parameter that is switched off and one that is on
    // with value 0 would otherwise look alike. A double holds any 32-bit flag word exactly.
    key[0] = double(f & (kModelChannelOffset | kModelChannelBiasOne | kModelChannelBiasEach | kModelChannelGainOne
                         | kModelChannelGainEach | kModelChannelExponentOne | kModelChannelExponentEach));
    key[1] = (f & kModelChannelOffset) ? m.channelOffset[j] : 0.0;
    key[2] = (f & (one ? kModelChannelBiasOne : kModelChannelBiasEach)) ? m.channelBias[one ? 0 : j] : 0.0;
    key[3] = (f & (one ? kModelChannelGainOne : kModelChannelGainEach)) ? m.channelGain[one ? 0 : j] : 0.0;
    key[4] = (f & kModelChannelExponentOne) ? m.channelExponent[0]
        : (f & kModelChannelExponentEach)   ? m.channelExponent[j]
                                            : 0.0;
}

// Every patch's channel values before the matrix, recomputed only for the
// channels whose parameters changed since the last trial (a line search moves
// one parameter at a time at first).
const double* channelValues(CameraOptimizer* o, const MeasurementSet* set, int n)
{
    // Null tells measurePatches to compute the channel values patch by patch, which costs time but
    // gives the same result.
    if (o->measuredLabFor != set || !o->channelValues)
        return nullptr;
    for (int j = 0; j < n; ++j) {
        double key[5];
        channelKey(o, j, key);
        // A column is reused only if it was filled since the last cacheMeasuredLab, with the same
        // curve pointer and an identical key. Curve contents edited in place under the same
        // pointer go unnoticed until the next stage.
        const bool valid = (o->channelValuesValid & (1u << j)) && o->channelCurvesFor == o->transferCurves
            && std::equal(key, key + 5, o->channelValueKeys[j]);
        if (valid)
            continue;
        // Each patch occupies kOptimizerMaxChannels slots whatever n is, so the reader must step
        // by that constant and not by the channel count. Device values run 0..255 and are brought
        // to 0..1 here.
        for (int k = 0; k < set->sampleCount; ++k)
            o->channelValues[k * kOptimizerMaxChannels + j] =
                CameraChannelValue(o, j, set->samples[k].device[j] / 255.0, o->model.flags);
        std::copy(key, key + 5, o->channelValueKeys[j]);
        o->channelValuesValid |= 1u << j;
    }
    // Updated only after the loop: if it changed with the first channel, the remaining channels
    // would pass the curve test while still holding values from the old curves.
    o->channelCurvesFor = o->transferCurves;
    return o->channelValues;
}

// The colour difference by the optimiser's formula; the components only when asked.
double patchDifference(const CameraOptimizer* o, const double measured[3], const double model[3],
                       double components[3])
{
    // Formulas 2 and 3 and every out-of-range number take the double-precision CIEDE2000, and 3
    // passes the extra switch.
    if (o->formula == 2 || o->formula == 3 || o->formula < 0 || o->formula > 3)
        return fastcolour::deltaE2000(measured, model, components, o->formula == 3);
    if (o->formula == 0 && !components)
        return fastcolour::deltaE76(measured, model);
    const float m[3] = {float(measured[0]), float(measured[1]), float(measured[2])};
    const float l[3] = {float(model[0]), float(model[1]), float(model[2])};
    float c[3] = {0, 0, 0};
    const double d = colourDifference(o->formula, m, l, c);
    if (components)
        std::copy(c, c + 3, components);
    return d;
}

// How far the outputs before the clamp lie beyond both the clamp at 1 and
// the patch's own colour (Lab against `white`, 0..100), summed over X, Y, Z.
double beyondClamp(const double unclamped[3], const double lab[3], const double white[3])
{
    // Most of the work can be skipped when no output exceeds 1, since the sum below is then zero
    // anyway.
    if (unclamped[0] <= 1.0 && unclamped[1] <= 1.0 && unclamped[2] <= 1.0)
        return 0.0;
    const double fy = (lab[0] + 16.0) / 116.0;
    const double f[3] = {fy + lab[1] / 500.0, fy, fy - lab[2] / 200.0};
    double beyond = 0.0;
    for (int i = 0; i < 3; ++i) {
        // The inverse of labF, knee and slope alike.
        const double t = f[i] > 0.2068930344 ? f[i] * f[i] * f[i] : (f[i] - 16.0 / 116.0) / 7.787;
        // Only the part above both limits counts. An output of 1.05 for a patch whose own value is
        // 1.02 adds 0.03; if the patch's own value is 0.90 the limit is 1 and it adds 0.05, which
        // kBeyondWhiteCost turns into 5 cost units.
        beyond += std::max(0.0, unclamped[i] - std::max(1.0, t * white[i] / 100.0));
    }
    return beyond;
}

// withBeyond: each patch's difference also carries how far the model went
// beyond the clamp at 1 (beyondClamp, also summed in `beyond`). A clamped
// output reads the same however far beyond it lies, so without that slope a
// patch pushed past the white (a chart white below the D50 white, say) stays
// there: the minimiser sees no way back, and the profile gives that patch the
// clamped hue at L* 100. The figures of a stage are the colour differences
// alone.
PatchDifferences measurePatches(CameraOptimizer* o, bool penalise, bool withBeyond, float* perPatchOut,
                                int perPatchCount)
{
    PatchDifferences d;
    const MeasurementSet* set = o->measured;
    if (!set || !set->samples)
        return d;
    // The channel loops are capped to the fixed-size buffers, while `stride` below keeps the
    // model's own count because the matrix rows are laid out by it.
    const int n = std::min<int>(o->model.channels, kOptimizerMaxChannels);
    static const char* const kGroups[3] = {"LC", "BK", "GB"};
    const bool cached = o->measuredLabFor == set && o->measuredLabCount == set->sampleCount && o->measuredLab;
    // The Lab of the model: against the optimiser's white (lightness
    // clamped), else D50 unclamped, as cameraModelLab does it.
    const bool ownWhite = o->white[0] > 0.0f;
    const double white[3] = {ownWhite ? o->white[0] : kD50WhiteX, ownWhite ? o->white[1] : kD50WhiteY,
                             ownWhite ? o->white[2] : kD50WhiteZ};
    const double* values = channelValues(o, set, n);
    const int stride = o->model.channels > 0 ? o->model.channels : n;
    for (int k = 0; k < set->sampleCount; ++k) {
        const MeasurementSample& s = set->samples[k];
        double xyz[3], unclamped[3];
        if (values) {
            cameraModelFromChannels(o, n, stride, values + k * kOptimizerMaxChannels, xyz, o->model.flags,
                                    unclamped);
        } else {
            // As EvaluateCameraModel, with the outputs before the clamp.
            double x[kOptimizerMaxChannels];
            for (int j = 0; j < n; ++j)
                x[j] = CameraChannelValue(o, j, s.device[j] / 255.0, o->model.flags);
            cameraModelFromChannels(o, n, stride, x, xyz, o->model.flags, unclamped);
        }
        const double xyz100[3] = {xyz[0] * 100.0, xyz[1] * 100.0, xyz[2] * 100.0};
        double lab[3], measured[3], comp[3] = {0, 0, 0};
        fastcolour::xyzToLab(xyz100, white, ownWhite, lab);
        if (cached) {
            std::copy(o->measuredLab + 3 * k, o->measuredLab + 3 * k + 3, measured);
        } else {
            float m[3];
            if (getSampleLab(set, k, m) != resultSuccess)
                std::copy(s.Lab, s.Lab + 3, m);
            std::copy(m, m + 3, measured);
        }
        // The components are requested only for the penalties below, as asking for them forces the
        // slower path for formula 0.
        double c = patchDifference(o, measured, lab, penalise ? comp : nullptr);
        if (withBeyond) {
            const double b = beyondClamp(unclamped, measured, white);
            d.beyond += b;
            // Added before the sums, so the distance also enters the maximum, the group means and
            // the penalty thresholds.
            c += kBeyondWhiteCost * b;
        }
        if (perPatchOut && k < perPatchCount)
            perPatchOut[k] = float(c);
        d.sum += c;
        d.max = std::max(d.max, c);
        // A patch above 10 counts three times in the sum: 12 adds 12 + 24 = 36.
        if (penalise && c > 10.0)
            d.sum += 2.0 * c;
        for (int g = 0; g < 3; ++g) {
            if (!controlBegins(s, kGroups[g]))
                continue;
            d.groupSum[g] += c;
            ++d.groupCount[g];
            // Each condition that holds adds twice the difference again, so a control patch can
            // weigh up to seven times: c = 3 with both components beyond 2 gives 3 + 6 + 6 + 6 =
            // 21.
            if (penalise) {
                if (std::fabs(comp[0]) > 2.0f)
                    d.groupSum[g] += 2.0 * c;
                if (std::fabs(comp[1]) > 2.0f)
                    d.groupSum[g] += 2.0 * c;
                if (c > 2.86)
                    d.groupSum[g] += 2.0 * c;
            }
            break;
        }
        ++d.patches;
    }
    return d;
}

// Whether the stage's best parameters carry a patch beyond the clamp at 1
// where its own colour does not lie (more than rounding).
bool endsBeyondClamp(CameraOptimizer* o, OptimizerStage* stage)
{
    // Leaves the best parameters in the stage's arrays in place of the last trial's, which the
    // measurement on the next line depends on.
    UnpackParameters(o, stage, o->bestParameters); // the model shares the stage's arrays
    return CameraModelBeyondClamp(o) > kBeyondClampTolerance;
}

// An empty group gives 0, so it adds nothing to a cost. ComputeStageResult tests the count itself,
// because there an absent group is reported as -1.
double groupMean(const PatchDifferences& d, int g)
{
    return d.groupCount[g] > 0 ? d.groupSum[g] / d.groupCount[g] : 0.0;
}

// The starting directions for Powell, each moving a single parameter. Only the diagonal is
// written, so the matrix must arrive zeroed. Null means out of memory, and the caller owns the
// result.
double** identityDirections(int n)
{
    double** xi = NewParamMatrix(n, n);
    if (xi)
        for (int i = 0; i < n; ++i)
            xi[i][i] = 1.0;
    return xi;
}

} // namespace

// Prepares storage supplied by the caller and returns it, or returns null with kEngineOutOfMemory
// in `code`; on success `code` is left untouched. Calling it on an optimiser already in use would
// lose its buffers, since the old pointers are wiped without being freed. The callbacks are kept
// by pointer and must outlive their use.
CameraOptimizer* NewCameraOptimizer(CameraOptimizer* o, const ProgressCallbacks* callbacks, EngineCode* code)
{
    // Must come before the allocations: if one fails, DestroyCameraOptimizer frees all the buffer
    // pointers, and those not yet set have to be null.
    std::memset(static_cast<void*>(o), 0, sizeof *o);
    o->bestParameters = static_cast<double*>(std::calloc(kOptimizerParameterCapacity, sizeof(double)));
    o->lineWork = static_cast<double*>(std::calloc(kOptimizerParameterCapacity, sizeof(double)));
    if (!o->bestParameters || !o->lineWork) {
        DestroyCameraOptimizer(o);
        if (code)
            *code = kEngineOutOfMemory;
        return nullptr;
    }
    o->callbacks = callbacks;
    o->stageStart = 0;
    o->stageEnd = 100;
    o->white[0] = o->white[1] = o->white[2] = -1.0f;
    o->bestMean = kStartMean;
    o->bestMax = kStartMax;
    o->bestCombined = kStartCombined;
    o->bestPenalised = kStartPenalised;
    o->formula = 2;
    o->costMode = kCostMean;
    o->objective = OptimizerCost;
    // Divides one block among the model's arrays, sized for the largest channel count, so
    // ownArrays needs at least 8 * kOptimizerMaxChannels + 12 doubles. The pointers lead into the
    // object itself, so a plain copy of the struct would still use the original's arrays.
    double* a = o->ownArrays;
    const int n = kOptimizerMaxChannels;
    OptimizerStage& m = o->model;
    m.matrix = a; a += 3 * n;
    m.postOffset = a; a += n;
    m.channelOffset = a; a += n;
    m.outputOffset = a; a += 3;
    m.channelBias = a; a += n;
    m.channelGain = a; a += n;
    m.channelExponent = a; a += n;
    m.outputBias = a; a += 3;
    m.outputGain = a; a += 3;
    m.outputExponent = a;
    return o;
}

// Frees the buffers but not the object, whose storage belongs to the caller, nor the measurement
// set, curves or callbacks. Null is accepted, and a second call does nothing because the pointers
// are cleared.
void DestroyCameraOptimizer(CameraOptimizer* o)
{
    if (!o)
        return;
    std::free(o->bestParameters);
    std::free(o->lineWork);
    std::free(o->measuredLab);
    std::free(o->channelValues);
    o->channelValues = nullptr;
    o->channelValuesValid = 0;
    o->bestParameters = nullptr;
    o->lineWork = nullptr;
    o->measuredLab = nullptr;
    o->measuredLabCapacity = 0;
    o->measuredLabFor = nullptr;
}

// Counts the slots that forEachParameter would visit, without needing any arrays, so sizes can be
// checked before packing. Three channels without flags give 9; a bias for each channel makes it
// 12. The channel count is limited to 0..kOptimizerMaxChannels first.
int CameraParameterCount(uint32_t flags, int channels)
{
    struct { int channels; } s{std::max(0, std::min(channels, kOptimizerMaxChannels))};
    int count = 0;
    const int n = s.channels;
    for (int i = 0; i < 3; ++i)
        count += (i == 1 && (flags & kModelMatrixRow1ThreeColumns)) ? std::min(n, 3) : n;
    auto add = [&](uint32_t bit, int k) {
        if (flags & bit) {
            count += k;
            return true;
        }
        return false;
    };
    add(kModelChannelOffset, n);
    add(kModelPostOffset, n);
    // The order within each pair decides which flag wins when both are set, and it has to match
    // forEachParameter.
    if (!add(kModelOutputOffsetRows, 3)) add(kModelOutputOffsetOne, 1);
    if (!add(kModelChannelBiasOne, 1)) add(kModelChannelBiasEach, n);
    if (!add(kModelChannelGainOne, 1)) add(kModelChannelGainEach, n);
    if (!add(kModelChannelExponentOne, 1)) add(kModelChannelExponentEach, n);
    if (!add(kModelOutputBiasOne, 1)) add(kModelOutputBiasRows, 3);
    if (!add(kModelOutputGainOne, 1)) add(kModelOutputGainRows, 3);
    if (!add(kModelOutputExponentOne, 1)) add(kModelOutputExponentRows, 3);
    return count;
}

// Writes into bestParameters, so whatever best vector was held there is lost. Also sets the
// stage's slot and group counts.
void PackParameters(CameraOptimizer* o, OptimizerStage* stage)
{
    int k = 0, groups = 0;
    double* out = o->bestParameters;
    forEachParameter(
        *stage,
        [&](double& v) {
            // Counting goes on past the capacity while writing stops, so the stage's count may
            // exceed what was stored. GetBestParameters limits it again for that reason.
            if (k < kOptimizerParameterCapacity)
                out[k] = v;
            ++k;
        },
        [](double&) {}, &groups);
    stage->count = uint16_t(k);
    stage->groups = uint16_t(groups);
}

// The reverse of PackParameters: the vector must have been built for the same flags and channel
// count. Matrix elements that have no slot are set to 0, because linearOutput multiplies by the
// whole row without looking at the flag.
void UnpackParameters(const CameraOptimizer*, OptimizerStage* stage, const double* vector)
{
    int k = 0;
    forEachParameter(
        *stage,
        [&](double& v) {
            if (k < kOptimizerParameterCapacity)
                v = vector[k];
            ++k;
        },
        [](double& v) { v = 0.0; });
}

// Every output pointer may be null. The caller's vector needs room for the model's count, at most
// kOptimizerParameterCapacity values.
void GetBestParameters(const CameraOptimizer* o, double* outVector, int* outCount, int* outChannels,
                       uint32_t* outFlags)
{
    const int count = std::min<int>(o->model.count, kOptimizerParameterCapacity);
    if (outVector)
        std::copy(o->bestParameters, o->bestParameters + count, outVector);
    if (outCount)
        *outCount = count;
    if (outChannels)
        *outChannels = o->model.channels;
    if (outFlags)
        *outFlags = o->model.flags;
}

// Loads a ready parameter vector into the model. An unsuitable channel count or too many
// parameters leaves the model as it was, with no error reported. The values go into whichever
// arrays the model points to, which after a stage are that stage's.
void SetModelParameters(CameraOptimizer* o, const double* vector, int channels, uint32_t flags)
{
    if (channels < 1 || channels > kOptimizerMaxChannels ||
        CameraParameterCount(flags, channels) > kOptimizerParameterCapacity)
        return;
    // Channels and flags must be set before unpacking, since they decide where each slot goes.
    o->model.channels = uint16_t(channels);
    o->model.flags = flags;
    UnpackParameters(o, &o->model, vector);
    // Packing again sets the count and bestParameters, so that GetBestParameters returns this
    // vector.
    PackParameters(o, &o->model);
}

void SetTransferCurves(CameraOptimizer* o, const TransferCurves* curves)
{
    // Only the pointer is kept, so the curves must stay alive as long as the model is evaluated.
    o->transferCurves = curves;
}

double CameraChannelValue(const CameraOptimizer* o, int j, double t, uint32_t f)
{
    // The measured curve comes first; the fitted offset, bias, gain and exponent then act on its
    // result.
    return CameraChannelCurve(o, j, CameraTransferCurveValue(o->transferCurves, j, t), f);
}

double CameraChannelCurve(const CameraOptimizer* o, int j, double t, uint32_t f)
{
    const OptimizerStage& m = o->model;
    if (f & kModelChannelOffset)
        t += m.channelOffset[j];
    // One shared bias or gain turns off the per-channel form of both, even if its flag is set.
    // channelKey makes the same distinction.
    if (f & (kModelChannelBiasOne | kModelChannelGainOne)) {
        if (f & kModelChannelBiasOne)
            t = CameraBias(t, m.channelBias[0]);
        if (f & kModelChannelGainOne)
            t = CameraGain(t, m.channelGain[0]);
    } else {
        if (f & kModelChannelBiasEach)
            t = CameraBias(t, m.channelBias[j]);
        if (f & kModelChannelGainEach)
            t = CameraGain(t, m.channelGain[j]);
    }
    if (f & kModelChannelExponentOne)
        t = CameraPower(t, m.channelExponent[0]);
    else if (f & kModelChannelExponentEach)
        t = CameraPower(t, m.channelExponent[j]);
    return t;
}

// Evaluates the model for one set of device values on 0..1, with flags that may differ from the
// model's own. With `cube` the inputs are raised to the third power before the transfer curves, so
// 0.5 enters as 0.125.
void EvaluateCameraModel(const CameraOptimizer* o, int channels, const double* v, double out[3], uint32_t f,
                         bool cube)
{
    const OptimizerStage& m = o->model;
    const int n = std::max(0, std::min(channels, kOptimizerMaxChannels));
    // The matrix rows are laid out for the model's channel count.
    const int stride = m.channels > 0 ? m.channels : n;
    double x[kOptimizerMaxChannels];
    for (int j = 0; j < n; ++j)
        x[j] = CameraChannelValue(o, j, cube ? v[j] * v[j] * v[j] : v[j], f);
    cameraModelFromChannels(o, n, stride, x, out, f);
}

namespace {

// Row i of the model before its output stage; see CameraModelLinearOutputs.
double linearOutput(const OptimizerStage& m, int i, int n, int stride, const double* x, uint32_t f,
                    const double* ceilings)
{
    double acc = 0.0, share = 0.0, atCeilings = 0.0;
    for (int j = 0; j < n; ++j) {
        const double weight = m.matrix[i * stride + j];
        if (ceilings) {
            // A channel above its ceiling contributes to the matrix sum only up to that ceiling;
            // the excess is collected as a relative share instead. Ceilings of 0 or less add no
            // share, which also avoids a division by zero.
            acc += std::min(x[j], ceilings[j]) * weight;
            atCeilings += ceilings[j] * weight;
            if (x[j] > ceilings[j] && ceilings[j] > 0.0)
                share += (x[j] - ceilings[j]) / ceilings[j];
        } else {
            acc += x[j] * weight;
        }
        // Added once per channel and not scaled by the matrix, so all three rows receive the same
        // total.
        if (f & kModelPostOffset)
            acc += m.postOffset[j];
    }
    // Extends the row beyond its value at the ceilings in proportion to the mean excess. With four
    // channels, one at 1.0 against a ceiling of 0.8 gives 0.25 / 4 = 0.0625; if the row reaches
    // 0.9 at the ceilings, 0.05625 is added. A negative row value at the ceilings adds nothing.
    if (share > 0.0 && n > 0)
        acc += share / n * std::max(atCeilings, 0.0);
    if (f & kModelOutputOffsetRows)
        acc += m.outputOffset[i];
    else if (f & kModelOutputOffsetOne)
        acc += m.outputOffset[0];
    return acc;
}

void cameraModelFromChannels(const CameraOptimizer* o, int n, int stride, const double* x, double out[3], uint32_t f,
                             double* unclamped)
{
    const OptimizerStage& m = o->model;
    for (int i = 0; i < 3; ++i) {
        const double acc = linearOutput(m, i, n, stride, x, f, nullptr);
        out[i] = CameraOutputShape(acc, f, m.outputBias[0], m.outputGain[0], m.outputExponent[0], m.outputBias[i],
                                   m.outputGain[i], m.outputExponent[i]);
        // This is the value before the whole output stage, so output bias, gain and exponent are
        // not in it either.
        if (unclamped)
            unclamped[i] = acc;
    }
}

} // namespace

// Takes values that have already been through CameraChannelValue and stops before the output
// stage. `ceilings` may be null for the plain matrix sum; otherwise it needs one entry per
// channel.
void CameraModelLinearOutputs(const CameraOptimizer* o, int channels, const double* x, double out[3], uint32_t f,
                              const double* ceilings)
{
    const int n = std::max(0, std::min(channels, kOptimizerMaxChannels));
    const int stride = o->model.channels > 0 ? o->model.channels : n;
    for (int i = 0; i < 3; ++i)
        out[i] = linearOutput(o->model, i, n, stride, x, f, ceilings);
}

// The output offsets are left out of the test because linearOutput already adds them.
bool CameraModelShapesOutputs(uint32_t f)
{
    return f
        & (kModelOutputBiasOne | kModelOutputBiasRows | kModelOutputGainOne | kModelOutputGainRows
           | kModelOutputExponentOne | kModelOutputExponentRows);
}

// The objective of the search, with side effects: it overwrites the model's arrays with the trial
// and may replace bestParameters. The returned value steers the search, while the tracker of the
// current mode decides which trial is kept.
double OptimizerCost(CameraOptimizer* o, const double* parameters)
{
    UnpackParameters(o, &o->model, parameters);
    const bool penalise = o->costMode == kCostCombinedPenalised;
    const PatchDifferences d = measurePatches(o, penalise, o->costBeyondClamp != 0, nullptr, 0);
    // Without patches there is nothing to judge, so no tracker moves and bestParameters stays as
    // it was.
    if (d.patches == 0)
        return 0.0;
    const double mean = d.sum / d.patches;
    // A mean of 2 with a maximum of 6 gives 4, so one bad patch cannot hide behind a good average.
    const double combined = 0.5 * mean + 0.5 * d.max;
    const bool hasLC = d.groupCount[0] > 0, hasBK = d.groupCount[1] > 0, hasGB = d.groupCount[2] > 0;
    double value = combined;
    float* tracker = nullptr;
    double tracked = 0.0;
    switch (o->costMode) {
    case kCostMean: value = mean; tracker = &o->bestMean; tracked = mean; break;
    case kCostMax: value = d.max; tracker = &o->bestMax; tracked = d.max; break;
    case kCostCombined: tracker = &o->bestCombined; tracked = combined; break;
    case kCostCombinedWhite:
    case kCostCombinedWhiteBlack:
        if (hasLC)
            value += 0.5 * groupMean(d, 0);
        if (o->costMode == kCostCombinedWhiteBlack && hasBK)
            value += 0.5 * groupMean(d, 1);
        tracker = &o->bestCombined;
        tracked = value;
        break;
    // The function still returns the combined figure here, and `p` only chooses the trial to keep.
    // The LC mean enters a second time when BK patches exist: mean 2, LC 1, BK 3 and GB 4 give 2 +
    // 1 + 3 + 1 + 4 = 11.
    case kCostCombinedPenalised: {
        const double lc = groupMean(d, 0);
        double p = mean + lc;
        if (hasBK)
            p += groupMean(d, 1) + lc;
        if (hasGB)
            p += groupMean(d, 2);
        tracker = &o->bestPenalised;
        tracked = p;
        break;
    }
    default: break;
    }
    // Strictly smaller, so of equal trials the first stays, and a NaN cost is never recorded. The
    // comparison is made in float, the tracker's own precision.
    if (tracker && float(tracked) < *tracker) {
        *tracker = float(tracked);
        std::copy(parameters, parameters + std::min<int>(o->model.count, kOptimizerParameterCapacity),
                  o->bestParameters);
    }
    return value;
}

// Measures the current arrays and returns the plain distance summed over all patches, without
// kBeyondWhiteCost. The optimiser is not const because the channel cache may be refreshed.
double CameraModelBeyondClamp(CameraOptimizer* o)
{
    return measurePatches(o, false, true, nullptr, 0).beyond;
}

// Reports on whatever the arrays hold now, so the best parameters must be unpacked first.
// Per-patch figures are written even when `result` is null.
void ComputeStageResult(CameraOptimizer* o, StageResult* result, float* perPatchOut, int perPatchCount)
{
    const PatchDifferences d = measurePatches(o, false, false, perPatchOut, perPatchCount);
    if (!result)
        return;
    result->meanDeltaE = d.patches > 0 ? float(d.sum / d.patches) : 0.0f;
    result->maxDeltaE = float(d.max);
    // -1 marks a group without patches, since 0 would read as a perfect match.
    result->meanWhiteDeltaE = d.groupCount[0] > 0 ? float(groupMean(d, 0)) : -1.0f;
    result->meanBlackDeltaE = d.groupCount[1] > 0 ? float(groupMean(d, 1)) : -1.0f;
}

// Runs one search from the values in the stage's arrays and leaves the best ones there. If the
// search fails the starting values are put back and `result` is not written. The stage's arrays
// must have room for the set's channel count.
EngineCode RunOptimizerStage(CameraOptimizer* o, const MeasurementSet* set, OptimizerStage* stage,
                             StageResult* result, float* perPatchOut, int perPatchCount)
{
    if (!set || !set->samples || set->sampleCount <= 0 || set->deviceChannels < 1 ||
        set->deviceChannels > kOptimizerMaxChannels)
        return kEngineFailed;
    stage->channels = uint16_t(set->deviceChannels);
    const int n = CameraParameterCount(stage->flags, stage->channels);
    if (n < 1 || n > kOptimizerParameterCapacity)
        return kEngineFailed;
    // Packing comes before the copy to the model, because OptimizerCost takes from the model the
    // count of values to save.
    PackParameters(o, stage);
    // Copies the array pointers too, so from here on the model reads and writes the stage's
    // arrays, also after this function returns. They must live as long as the model is used.
    o->model = *stage;
    o->bestMean = kStartMean;
    o->bestMax = kStartMax;
    o->bestCombined = kStartCombined;
    o->bestPenalised = kStartPenalised;
    o->measured = set;
    cacheMeasuredLab(o);

    // `start` keeps the initial values for a failed search, while `p` is the point that the search
    // moves.
    double* start = NewParamVector(o->bestParameters, n);
    double* p = NewParamVector(o->bestParameters, n);
    double** xi = identityDirections(n);
    if (!start || !p || !xi) {
        FreeParamVector(start);
        FreeParamVector(p);
        FreeParamMatrix(xi);
        return kEngineOutOfMemory;
    }
    int iterations = 0;
    double value = 0.0;
    EngineCode code = Powell(o, p, xi, n, kStageTolerance, &iterations, &value);
    if (code == kEngineOk && o->leaveClamp && endsBeyondClamp(o, stage)) {
        // The search parked a patch beyond the clamp: it reads as the clamp
        // there, and no step of the colour differences alone leads back.
        // The stage goes on from its best with the distance in the cost.
        o->costBeyondClamp = 1;
        // The figures of the first run lack the added distance, so left in place they could keep
        // every trial of the second run from being recorded.
        o->bestMean = kStartMean;
        o->bestMax = kStartMax;
        o->bestCombined = kStartCombined;
        o->bestPenalised = kStartPenalised;
        std::copy(o->bestParameters, o->bestParameters + n, p);
        FreeParamMatrix(xi);
        // Powell replaces directions as it goes, so the second run begins again with one direction
        // per parameter.
        xi = identityDirections(n);
        const int32_t progressStart = o->stageStart;
        o->stageStart = o->stageEnd; // the progress bar does not step back
        // If no new directions can be allocated, the stage counts as failed and returns to its
        // starting values, although the first search had succeeded.
        code = xi ? Powell(o, p, xi, n, kStageTolerance, &iterations, &value) : kEngineOutOfMemory;
        o->stageStart = progressStart;
        o->costBeyondClamp = 0;
    }
    if (code != kEngineOk) {
        // The trial vectors of the aborted search went through the arrays.
        UnpackParameters(o, stage, start);
        std::copy(start, start + n, o->bestParameters);
    } else {
        // The arrays still hold the last trial, which need not be the best one, so the recorded
        // vector is unpacked before the figures are taken.
        UnpackParameters(o, stage, o->bestParameters);
        ComputeStageResult(o, result, perPatchOut, perPatchCount);
    }
    FreeParamVector(start);
    FreeParamVector(p);
    FreeParamMatrix(xi);
    return code;
}
