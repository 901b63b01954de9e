#include "engine/CameraRun.h"

#include "colour/IccSignature.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/MeasurementTables.h"
#include "colour/SetAnalyses.h"
#include "colour/SpectralWeighting.h"
#include "engine/CameraOptimizer.h"
#include "engine/DcpWriter.h"
#include "engine/DeviceEncoding.h"
#include "engine/GammaRefinement.h"
#include "engine/IccWriter.h"
#include "engine/PolyFit.h"
#include "engine/RunSupport.h"
#include "engine/ScanPrefs.h"
#include "engine/WrittenProfileCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kGammaSteps = 41;
constexpr uint32_t kIccMatrixFlags = 0x49;
constexpr uint32_t kIccFullFlags = 0x549;
constexpr uint32_t kDcpMatrixFlags = 0x811;
constexpr uint32_t kDcpFullFlags = 0xa811;
constexpr uint32_t kLinearFlags = 0x201;
constexpr uint32_t kMatrixOnlyFlags = 0x1;
constexpr uint32_t kMemoryProfileBufferSize = 600000;
constexpr int kChartWithWhiteAnchors = 140;
// The power of the colour differences the linear start is fitted to (see RefinePolyModelInLab).
constexpr double kStartLabNorm = 1.5;
// Models tried on each step of the way from the linear start to the stages' result.
constexpr int kStartPathSteps = 20;
// The profile made through the neutrals' decoding is kept over the power
// search's when its mean colour difference is lower by a share
// kOtherDecodingGain, once what it loses elsewhere is added to it: what its
// grays are more tinted than the other's beyond kOtherDecodingTintLoss (in a*
// and b* on average), and kOtherDecodingMaxShare of what its maximum is higher
// beyond kOtherDecodingMaxLoss. The two fits trade the chart's colours
// differently: a fit that buys its mean with yellow or blue grays leaves
// users a cast their gray corrections, which fade out with chroma, take back
// only in part, and a maximum moves a unit from one fit to the next as
// readily as a mean moves a tenth. Nothing else forbids the other profile, so
// that a small change of the patches (a shot turned or saved again) moves
// the choice only where the two come out about alike. Where they fit about
// alike, the power search's profile stays, as runs have kept it before.
constexpr float kOtherDecodingGain = 0.1f;
constexpr float kOtherDecodingMaxLoss = 1.0f;
constexpr float kOtherDecodingMaxShare = 0.1f;
constexpr float kOtherDecodingTintLoss = 1.0f;

float gammaStep(int i)
{
    return 0.10f + 0.02f * float(i);
}

// Refinement around the best of the ladder: half its step down to a
// twentieth, inside the range the bias curve accepts.
constexpr double kBiasRefineStep = 0.01;
constexpr double kBiasRefineMinStep = 0.001;
constexpr double kBiasLow = 0.1;
constexpr double kBiasHigh = 0.9;

struct PolyModelOwner {
    PolyModel model{};
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

struct OptimizerOwner {
    CameraOptimizer optimizer{};
    bool made = false;
    ~OptimizerOwner()
    {
        if (made)
            DestroyCameraOptimizer(&optimizer);
    }
};

// The parameter arrays of the camera model with their start values.
struct CameraParameters {
    double matrix[3 * kOptimizerMaxChannels] = {};
    double postOffset[kOptimizerMaxChannels];
    double channelOffset[kOptimizerMaxChannels] = {};
    double outputOffset[3] = {};
    double channelBias[kOptimizerMaxChannels];
    double channelGain[kOptimizerMaxChannels];
    double channelExponent[kOptimizerMaxChannels];
    double outputBias[3] = {0.5, 0.5, 0.5};
    double outputGain[3] = {0.5, 0.5, 0.5};
    double outputExponent[3] = {1, 1, 1};

    CameraParameters(const float gammas[4])
    {
        for (int j = 0; j < kOptimizerMaxChannels; ++j) {
            postOffset[j] = -0.05;
            channelBias[j] = j < 3 ? gammas[j] : 0.5;
            channelGain[j] = 0.5;
            channelExponent[j] = 1.0;
        }
    }

    OptimizerStage stage(uint32_t flags, double* matrixArray)
    {
        OptimizerStage s{};
        s.flags = flags;
        s.matrix = matrixArray;
        s.postOffset = postOffset;
        s.channelOffset = channelOffset;
        s.outputOffset = outputOffset;
        s.channelBias = channelBias;
        s.channelGain = channelGain;
        s.channelExponent = channelExponent;
        s.outputBias = outputBias;
        s.outputGain = outputGain;
        s.outputExponent = outputExponent;
        return s;
    }
};

// One fit of the camera model through a decoding of the device values: its
// own copies of the sets (decoded and mapped to the white), its start and
// optimiser, the parameter arrays the optimiser's model points into, its
// result, and the decoding its channels are read through.
struct ModelFit {
    OwnedSet device, measured, stageCopy;
    PolyModelOwner start;
    OptimizerOwner owner;
    std::unique_ptr<CameraParameters> params;
    OptimizerStage stage{};
    StageResult result{};
    float gammas[4] = {1, 1, 1, 1};
    float whiteXYZ[3] = {0, 0, 0}, blackXYZ[3] = {0, 0, 0};
    DecodingCurves decoding;
};

bool controlStarts(const MeasurementSample& s, const char* prefix)
{
    return std::strncmp(s.control, prefix, std::strlen(prefix)) == 0;
}

int countControl(const MeasurementSet& set, const char* prefix)
{
    int n = 0;
    for (int i = 0; i < set.sampleCount; ++i)
        n += controlStarts(set.samples[i], prefix) ? 1 : 0;
    return n;
}

// The device values (0..1) of the lightest and of the darkest patch, the
// chart's white and black, one after the other; the number of colours found.
// whiteY, blackY: their luminances (0..1 of a perfect white's).
int whiteAndBlackDevice(const MeasurementSet& device, const MeasurementSet& measured, double out[6],
                        double& whiteY, double& blackY)
{
    int white = -1, black = -1;
    float lightest = -1.0f, darkest = 1000.0f;
    for (int i = 0; i < measured.sampleCount && i < device.sampleCount; ++i) {
        float lab[3];
        if (getSampleLab(&measured, i, lab) != resultSuccess)
            continue;
        if (lab[0] > lightest) {
            lightest = lab[0];
            white = i;
        }
        if (lab[0] < darkest) {
            darkest = lab[0];
            black = i;
        }
    }
    auto luminance = [](float lightness) {
        const float lab[3] = {lightness, 0.0f, 0.0f};
        float xyz[3];
        labToXYZ(lab, xyz);
        return xyz[1] / 100.0;
    };
    whiteY = white >= 0 ? luminance(lightest) : 1.0;
    blackY = black >= 0 ? luminance(darkest) : 0.0;
    int count = 0;
    for (const int i : {white, black}) {
        if (i < 0 || (count == 1 && i == white))
            continue;
        for (int c = 0; c < 3; ++c)
            out[3 * count + c] = std::min(std::max(device.samples[i].device[c] / 255.0, 0.0), 1.0);
        ++count;
    }
    return count;
}

// The device values (0..1) of the set's patches, three per patch.
std::vector<double> deviceValues(const MeasurementSet& device)
{
    std::vector<double> values;
    for (int i = 0; i < device.sampleCount; ++i)
        for (int c = 0; c < 3; ++c)
            values.push_back(std::min(std::max(device.samples[i].device[c] / 255.0, 0.0), 1.0));
    return values;
}

// The figures of the model with the arrays of `p` under the stage's flags.
StageResult figuresOf(CameraOptimizer& opt, const MeasurementSet* measured, const OptimizerStage& stage,
                      CameraParameters& p)
{
    const OptimizerStage saved = opt.model;
    const MeasurementSet* savedSet = opt.measured;
    opt.model = p.stage(stage.flags, p.matrix);
    opt.model.channels = stage.channels;
    opt.measured = measured;
    StageResult r{};
    ComputeStageResult(&opt, &r, nullptr, 0);
    opt.model = saved;
    opt.measured = savedSet;
    return r;
}

// The cost the last stage minimised, from a model's figures.
double stageCost(int32_t costMode, const StageResult& r)
{
    const double combined = 0.5 * r.meanDeltaE + 0.5 * r.maxDeltaE;
    switch (costMode) {
    case kCostMean: return r.meanDeltaE;
    case kCostMax: return r.maxDeltaE;
    case kCostCombinedWhite:
    case kCostCombinedWhiteBlack:
        return combined + (r.meanWhiteDeltaE >= 0 ? 0.5 * r.meanWhiteDeltaE : 0.0)
            + (costMode == kCostCombinedWhiteBlack && r.meanBlackDeltaE >= 0 ? 0.5 * r.meanBlackDeltaE : 0.0);
    default: return combined;
    }
}

// The model and the best vector follow the arrays of `params`.
void installParameters(CameraOptimizer& opt, OptimizerStage& stage, CameraParameters& params)
{
    opt.model = params.stage(stage.flags, params.matrix);
    opt.model.channels = stage.channels;
    stage = opt.model;
    PackParameters(&opt, &stage);
    opt.model = stage;
}

// The stages minimise costs of their own, which can end with a larger mean
// or maximum colour difference than the linear model they started from. The
// run never ends worse than that start: of the models along the way the
// stages went (each stage's result, and the straight steps between them), it
// keeps the one of least last-stage cost whose mean and maximum are no larger
// than the start's (the start itself when no other is). path[0] is the start.
void keepNoWorseThanStart(CameraOptimizer& opt, const MeasurementSet* measured, OptimizerStage& stage,
                          CameraParameters& params, const std::vector<CameraParameters>& path, StageResult& result)
{
    CameraParameters trial = path.front();
    const StageResult startFigures = figuresOf(opt, measured, stage, trial);
    auto blend = [&trial](const CameraParameters& a, const CameraParameters& b, double t) {
        auto mix = [t](const double* x, const double* y, double* out, int n) {
            for (int k = 0; k < n; ++k)
                out[k] = x[k] + t * (y[k] - x[k]);
        };
        mix(a.matrix, b.matrix, trial.matrix, 3 * kOptimizerMaxChannels);
        mix(a.postOffset, b.postOffset, trial.postOffset, kOptimizerMaxChannels);
        mix(a.channelOffset, b.channelOffset, trial.channelOffset, kOptimizerMaxChannels);
        mix(a.outputOffset, b.outputOffset, trial.outputOffset, 3);
        mix(a.channelBias, b.channelBias, trial.channelBias, kOptimizerMaxChannels);
        mix(a.channelGain, b.channelGain, trial.channelGain, kOptimizerMaxChannels);
        mix(a.channelExponent, b.channelExponent, trial.channelExponent, kOptimizerMaxChannels);
        mix(a.outputBias, b.outputBias, trial.outputBias, 3);
        mix(a.outputGain, b.outputGain, trial.outputGain, 3);
        mix(a.outputExponent, b.outputExponent, trial.outputExponent, 3);
    };
    CameraParameters best = path.front();
    double bestCost = stageCost(opt.costMode, startFigures);
    StageResult bestFigures = startFigures;
    for (size_t leg = 1; leg < path.size(); ++leg)
        for (int k = 1; k <= kStartPathSteps; ++k) {
            blend(path[leg - 1], path[leg], double(k) / kStartPathSteps);
            const StageResult r = figuresOf(opt, measured, stage, trial);
            const double cost = stageCost(opt.costMode, r);
            if (r.meanDeltaE <= startFigures.meanDeltaE && r.maxDeltaE <= startFigures.maxDeltaE
                && cost < bestCost) {
                best = trial;
                bestCost = cost;
                bestFigures = r;
            }
        }
    params = best;
    installParameters(opt, stage, params);
    result = bestFigures;
}

EngineCode runStage(CameraOptimizer& optimizer, const MeasurementSet* measured, OptimizerStage& stage,
                    int32_t start, int32_t end, StageResult& result)
{
    optimizer.stageStart = start;
    optimizer.stageEnd = end;
    return RunOptimizerStage(&optimizer, measured, &stage, &result, nullptr, 0) == kEngineOk ? kEngineOk
                                                                                            : kEngineFailed;
}

// Appends samples [from, from + n) of `source` to `destination` (same layout).
ResultCode appendSamples(const MeasurementSet& source, int from, int n, MeasurementSet& destination)
{
    if (destination.sampleCount == 0 && !destination.samples) {
        MeasurementSet shape = source;
        shape.sampleCount = 0;
        shape.samples = nullptr;
        shape.gamutTable = nullptr;
        const int16_t keywords = destination.extraKeywordCount;
        std::memcpy(&destination, &shape, sizeof shape);
        destination.extraKeywordCount = keywords;
    }
    const int old = destination.sampleCount;
    const ResultCode rc = resizeSamples(&destination, old + n);
    if (rc != resultSuccess)
        return rc;
    std::memcpy(destination.samples + old, source.samples + from, sizeof(MeasurementSample) * size_t(n));
    return resultSuccess;
}

// Splits the shots of a dual-illuminant run into the first and the second
// shot of each pair of targets.
ResultCode splitPairs(const TargetTable& targets, const MeasurementSet& device, const MeasurementSet& measured,
                      MeasurementSet& device1, MeasurementSet& measured1, MeasurementSet& device2,
                      MeasurementSet& measured2)
{
    const int count = std::min(targets.count, kTargetTableSize);
    int position = 0;
    const int available = std::min(device.sampleCount, measured.sampleCount);
    for (int k = 0; 2 * k + 1 < count; ++k) {
        const int n = targets.firstPatch[2 * k + 1] - targets.firstPatch[2 * k];
        if (n <= 0)
            continue;
        if (position + 2 * n > available)
            return errCountMismatch; // the sets end inside a pair
        ResultCode rc = appendSamples(device, position, n, device1);
        if (rc == resultSuccess)
            rc = appendSamples(measured, position, n, measured1);
        if (rc == resultSuccess)
            rc = appendSamples(device, position + n, n, device2);
        if (rc == resultSuccess)
            rc = appendSamples(measured, position + n, n, measured2);
        if (rc != resultSuccess)
            return rc;
        position += 2 * n;
    }
    return device1.sampleCount > 0 ? resultSuccess : errEmptySet;
}

ResultCode integrateUnder(MeasurementSet& set, MeasurementIlluminantIndex illuminant, int32_t observer)
{
    SpectralData spectrum{};
    if (!copySpectralData(kMeasurementIlluminants[illuminant], spectrum))
        return errWrongColorSpace;
    float white[3];
    const ResultCode rc = spectraToXYZWithIlluminant(set, spectrum, int16_t(observer), white);
    set.hasSpectra = false;
    return rc;
}

DcpOptions dcpOptionsFor(const ProfileOptions& options, bool matrixOnly)
{
    DcpOptions dcp{};
    dcp.writeToneCurve = !matrixOnly;
    dcp.exposureFactor = 1.0f;
    dcp.calibrationIlluminant1 = kDcpStandardLightA;
    dcp.calibrationIlluminant2 = kDcpD65;
    dcp.defaultBlackRender = options.profileType == kProfileArtRepro;
    dcp.autoExposure = options.autoExposure ? 1 : 0;
    dcp.baselineExposureOffset = options.autoExposure ? 0.0f : options.exposureOffset;
    if (options.profileType == kProfileGrayscale) {
        dcp.hueSatMap = 1;
        dcp.linearHueSatMapEncoding = 1;
        dcp.hueDivisions = 60;
        dcp.saturationDivisions = 21;
        dcp.valueDivisions = 1;
        dcp.monochrome = 1;
    }
    return dcp;
}

} // namespace

std::string dcpCameraModelName(const char* cameraModel)
{
    std::string name = cameraModel && cameraModel[0] ? cameraModel : kUnknownCameraModel;
    static const struct {
        const char* contains;
        const char* becomes;
    } rewrites[] = {
        {"Hasselblad H5D-60", "Hasselblad 60-14-Coated5"},
        {"Hasselblad H5D-50", "Hasselblad 50-15-Coated5"},
        {"Hasselblad H4D-60", "Hasselblad 60-Coated"},
        {"Hasselblad H4D-50", "Hasselblad 50-Coated"},
        {"Sinar eShutter_ Sinarback eXact", "Sinarback eXact"},
        {"Canon EOS REBEL", "Canon EOS 700D"},
        {"NIKON CORPORATION NIKON", nullptr},
        {"Leaf Aptus-II 7", "Leaf AFi-II 7"},
    };
    for (const auto& rule : rewrites) {
        if (name.find(rule.contains) == std::string::npos)
            continue;
        name = rule.becomes ? std::string(rule.becomes) : name.substr(18);
    }
    return name;
}

namespace {

// The device values (0..255) of both sets through the curves, read as the
// camera model reads them at 16 bits (entry trunc(v x 257)) or at 8 bits.
void runThroughCurves(const TransferCurves& curves, MeasurementSet* a, MeasurementSet* b)
{
    const int64_t last = curves.entries - 1;
    for (MeasurementSet* set : {a, b}) {
        for (int i = 0; i < set->sampleCount; ++i) {
            float* device = set->samples[i].device;
            for (int c = 0; c < 3; ++c) {
                const uint16_t* curve = curves.curves[curves.channels == 1 ? 0 : c];
                const double scaled = curves.entries == 65536 ? device[c] * 257.0 : device[c];
                const int64_t index = std::clamp<int64_t>(int64_t(std::trunc(scaled)), 0, last);
                device[c] = float(curve[index] / 257.0);
            }
        }
    }
}

} // namespace

bool applyTransferCurves(const TransferCurves& curves, MeasurementSet* a, MeasurementSet* b)
{
    if ((curves.channels != 1 && curves.channels != 3) || !curves.curves
        || (curves.entries != 256 && curves.entries != 65536))
        return false;
    for (int c = 0; c < curves.channels; ++c)
        if (!curves.curves[c])
            return false;
    const double slope = curves.curves[0][255] / 255.0;
    if (slope <= 0.1) {
        std::fprintf(stderr, "Slope = %5.4lf, too shallow, transfer curve will not be used\n", slope);
        return false;
    }
    runThroughCurves(curves, a, b);
    return true;
}

// How well a fit with these gammas matches: 1 / (mean + max dE), -1 when the fit fails
// (so a failed trial never beats the starting score).
static double gammaTrialScore(PolyModel* polyModel, const MeasurementSet* deviceSet,
                              const MeasurementSet* measuredSet, const float trial[3], int formula)
{
    FitStatistics stats{};
    if (FitPolyModel(polyModel, deviceSet, measuredSet, trial, &stats, formula) != kEngineOk)
        return -1.0;
    const double sum = double(stats.meanDeltaE) + stats.maxDeltaE;
    return sum > 0 ? 1.0 / sum : HUGE_VAL;
}

EngineCode SearchCommonGamma(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                             PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula)
{
    SetPolyGammaMode(polyModel, kPolyBiasCurve);
    double bestScore = -1.0;
    for (int i = 0; i < kGammaSteps; ++i) {
        const float g = gammaStep(i);
        const float trial[3] = {g, g, g};
        const double score = gammaTrialScore(polyModel, deviceSet, measuredSet, trial, formula);
        if (score > bestScore) {
            bestScore = score;
            std::copy(trial, trial + 3, gammas);
        }
    }
    if (bestScore > 0)
        RefineGammas(gammas, bestScore, {kBiasRefineStep, kBiasRefineMinStep, kBiasLow, kBiasHigh, true},
                     [&](const float trial[3]) {
                         return gammaTrialScore(polyModel, deviceSet, measuredSet, trial, formula);
                     });
    return FitPolyModel(polyModel, deviceSet, measuredSet, gammas, fitStatistics, formula);
}

EngineCode SearchChannelGammas(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                               PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula,
                               const ProgressCallbacks* callbacks)
{
    SetPolyGammaMode(polyModel, kPolyBiasCurve);
    double bestScore = -1.0;
    for (int r = 0; r < kGammaSteps; ++r)
        for (int g = std::max(0, r - 2); g <= std::min(kGammaSteps - 1, r + 2); ++g)
            for (int b = std::max(0, r - 2); b <= std::min(kGammaSteps - 1, r + 2); ++b) {
                if (callbacks) {
                    const double span = double(callbacks->stageEnd - callbacks->stageStart);
                    const double at = (double(19 * r + 5 * g + b + 12) / 1026.0) * span + callbacks->stageStart;
                    reportProgress(callbacks, int32_t(at * callbacks->total / 100.0));
                    if (abortRequested(callbacks))
                        return kEngineGammaSearchAborted;
                }
                const float trial[3] = {gammaStep(r), gammaStep(g), gammaStep(b)};
                const double score = gammaTrialScore(polyModel, deviceSet, measuredSet, trial, formula);
                if (score > bestScore) {
                    bestScore = score;
                    std::copy(trial, trial + 3, gammas);
                }
            }
    if (bestScore > 0
        && !RefineGammas(
            gammas, bestScore, {kBiasRefineStep, kBiasRefineMinStep, kBiasLow, kBiasHigh, false},
            [&](const float trial[3]) { return gammaTrialScore(polyModel, deviceSet, measuredSet, trial, formula); },
            [callbacks]() { return abortRequested(callbacks); }))
        return kEngineGammaSearchAborted;
    return FitPolyModel(polyModel, deviceSet, measuredSet, gammas, fitStatistics, formula);
}

EngineCode CreateScanPowProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ProfileModel* model,
                                const char* profileName, float gammas[4], ScanPrefs* scanPrefs,
                                ProfileOptions* options, FitStatistics* fitStatistics,
                                const ProgressCallbacks* callbacks, uint8_t** outBuffer, uint32_t* outSize)
{
    // Sets the run owns; the pair sets replace the run's sets in a dual run.
    OwnedSet ownDevice(deviceSet), ownMeasured(measuredSet);
    OwnedSet device1, measured1, device2, measured2, fullCopy, whites, judgedDevice, judgedMeasured;
    MeasurementSet* device = deviceSet;
    MeasurementSet* measured = measuredSet;
    OptimizerOwner second;

    const bool version4 = model->version4 != 0;
    const bool writeDcp = options->writeDcp != 0;
    int32_t& type = options->profileType;
    const bool matrixOnly = (type == kProfilePhotography || type == kProfileReproPlus) && writeDcp;
    ScanPrefs* prefs = effectiveScanPrefs(scanPrefs, ScanPrefsRun::Camera);
    if (!writeDcp) {
        if (type == 2 || type == 7 || type == 8 || type == 10)
            type = kProfilePhotography;
        else if (type == 5 || type == 6)
            type = kProfileArtRepro;
        options->connectionSpace = sigLab;
    } else {
        prefs->map_in_XYZ = prefs->map_in_LAB = 0;
    }

    DcpOptions dcp = dcpOptionsFor(*options, matrixOnly);

    auto run = [&]() -> EngineCode {
        ResultCode rc = resultSuccess;
        float illuminantWhite[3] = {-1, -1, -1};
        bool illuminantWhiteKnown = false;
        if (measured->hasSpectra && options->illuminantSpectrum.start > 0) {
            rc = spectraToXYZWithIlluminant(*measured, options->illuminantSpectrum, int16_t(options->observer),
                                            illuminantWhite);
            if (rc != resultSuccess)
                return engineCodeFromColour(rc);
            illuminantWhiteKnown = true;
            dcp.calibrationIlluminant1 = kDcpD50;
        }

        bool dual = false;
        if (options->targets && writeDcp && options->targets->count > 1 && options->illuminantMode == 1) {
            dual = true;
            dcp.dualIlluminant = 1;
            dcp.calibrationIlluminant1 = kDcpStandardLightA;
            rc = splitPairs(*options->targets, *device, *measured, *device1.get(), *measured1.get(), *device2.get(),
                            *measured2.get());
            if (rc == resultSuccess)
                rc = integrateUnder(*measured1.get(), illumD65, options->observer);
            if (rc == resultSuccess)
                rc = integrateUnder(*measured2.get(), illumA, options->observer);
            if (rc != resultSuccess)
                return engineCodeFromColour(rc);
            device = device1.get();
            measured = measured1.get();
        }

        if (device->sampleCount > measured->sampleCount) {
            if ((rc = removeIgnoredSamples(device)) != resultSuccess)
                return engineCodeFromColour(rc);
            if (device->sampleCount > measured->sampleCount
                && (rc = alignSamplesByLocation(device, measured)) != resultSuccess)
                return engineCodeFromColour(rc);
        }
        if ((rc = copyDeviceValues(device, measured)) != resultSuccess
            || (rc = copyMeasurementSet(measured, fullCopy.get())) != resultSuccess)
            return engineCodeFromColour(rc);
        if ((rc = removeIgnoredSamples(device)) != resultSuccess
            || (rc = removeIgnoredSamples(measured)) != resultSuccess)
            return engineCodeFromColour(rc);
        if (measured->deviceSpace == iccSignature("Spec") || measured->deviceSpace == iccSignature("Spnm")) {
            if ((rc = spectraToXYZ(*measured)) != resultSuccess)
                return engineCodeFromColour(rc);
        }
        rc = extractWhitePatches(device, measured, whites.get());
        if (rc != resultSuccess && rc != warnWhiteSpread)
            return engineCodeFromColour(rc);
        // The patches as the profile will meet them: device values before the
        // transfer curves, reference colours before the white mapping.
        if (!writeDcp
            && ((rc = copyMeasurementSet(device, judgedDevice.get())) != resultSuccess
                || (rc = copyMeasurementSet(measured, judgedMeasured.get())) != resultSuccess))
            return engineCodeFromColour(rc);
        reportStageStart(callbacks);

        TransferCurves& curves = options->transferCurves;
        if (curves.channels) {
            std::fprintf(stderr, "Transfer Function from Capture One present, running RGB data through the curves\n");
            if (!applyTransferCurves(curves, device, measured))
                curves.channels = 0;
        }

        if (!writeDcp) {
            if (type == kProfileArtRepro)
                prefs->map_white_maintain_hue = 1;
            else if (type == kProfilePhotography)
                prefs->map_white_maintain_hue = 0;
        }

        model->deviceSpace = device->deviceSpace;
        model->deviceAttributes[0] = deviceAttributeBits(*options);
        model->deviceAttributes[1] = 0;
        model->profileClass = iccSignature("scnr");
        setModelDescription(*model, profileName, ".icc");

        if (!writeDcp) {
            model->a2b0IsMab = model->a2b1IsMab = 0;
            LutRecord& lut = model->a2b0Lut;
            lut.type = iccSignature("mft2");
            const bool cmyk = model->deviceSpace == sigCMYK;
            lut.inputs = cmyk ? 4 : 3;
            lut.gridPoints = cmyk ? 17 : 33;
            model->connectionSpace = sigLab;
            lut.gridBytes = uint32_t(lut.gridPoints) * lut.gridPoints * lut.gridPoints * lut.inputs * 2;
            std::free(lut.grid);
            lut.grid = std::calloc(lut.gridBytes, 1);
            if (!lut.grid)
                return kEngineOutOfMemory;
        } else {
            model->connectionSpace = sigXYZ;
        }

        // A JPEG's or TIFF's values carry a transfer curve: the camera model
        // starts from the values decoded, and reads its channels through the
        // decoding (after the transfer curves, when there are any). Two
        // decodings are found: the power search's, which takes the values as
        // linear where its curves do not fit them, and the wider family's
        // fitted to the neutrals (engine/DeviceEncoding.h). The model is
        // fitted through each, and the run keeps the power search's profile
        // unless the other fits the chart plainly better as written. Neither
        // decoding decides the profile alone: a shot whose power search ends
        // one way or the other on a slight change of its samples (a JPEG
        // saved again) still ends with the better of two fits.
        std::vector<DeviceEncoding> encodings(1);
        if (!writeDcp) {
            DeviceEncoding& power = encodings[0];
            EngineCode found = FindDeviceEncoding(device, measured, options->formula, &power);
            if (found != kEngineOk)
                return found;
            const DecodingCurve* c = power.encoded ? power.channel : power.found;
            std::fprintf(stderr,
                         "Device values %s: powers %.3f %.3f %.3f and offsets %.4f %.4f %.4f%s, on which a matrix "
                         "fits at %.2f, as they are at %.2f (mean + maximum colour difference)\n",
                         power.encoded ? "encoded" : "taken as linear", c[0].power, c[1].power, c[2].power,
                         c[0].offset, c[1].offset, c[2].offset,
                         power.foundOnBound ? " (the edge of the search)" : "", power.decodedFigure,
                         power.linearFigure);
            DeviceEncoding neutral;
            if ((found = FitNeutralDecoding(device, measured, options->formula, &neutral)) != kEngineOk)
                return found;
            if (neutral.encoded) {
                const NeutralCurve& n = neutral.common;
                std::fprintf(stderr,
                             "Device values through the neutrals: floor %.4f, shape %.3f, reach %.4f, curves of "
                             "their own %.0f %%, on which a matrix fits at %.2f (mean + maximum colour difference)\n",
                             n.floor, n.shape, n.reach, 100.0 * neutral.ownShare, neutral.decodedFigure);
                encodings.push_back(neutral);
            }
        }

        const int channels = std::clamp<int>(device->deviceChannels, 1, kOptimizerMaxChannels);
        const bool iccForm = !writeDcp && !options->matrixVariant;
        const uint32_t startFlags = matrixOnly ? kMatrixOnlyFlags
            : prefs->poly_quality == 1 ? kLinearFlags
            : iccForm ? kIccMatrixFlags
            : kDcpMatrixFlags;
        // One fit of the model through a decoding, on its own copies of the sets.
        auto fitModel = [&](ModelFit& fit, const DeviceEncoding& encoding, int which, int of) -> EngineCode {
            ResultCode setCode = resultSuccess;
            if ((setCode = copyMeasurementSet(device, fit.device.get())) != resultSuccess
                || (setCode = copyMeasurementSet(measured, fit.measured.get())) != resultSuccess)
                return engineCodeFromColour(setCode);
            MeasurementSet* fitDevice = fit.device.get();
            MeasurementSet* fitMeasured = fit.measured.get();
            if (encoding.encoded) {
                DecodingCurves values;
                BuildDecodingCurves(encoding, nullptr, &values);
                runThroughCurves(values.curves, fitDevice, fitMeasured);
                BuildDecodingCurves(encoding, curves.channels ? &curves : nullptr, &fit.decoding);
            }
            if ((setCode = mapWhiteAndBlack(fitDevice, fitMeasured, prefs)) != resultSuccess)
                return engineCodeFromColour(setCode);
            std::copy(prefs->whiteXYZ, prefs->whiteXYZ + 3, fit.whiteXYZ);
            std::copy(prefs->blackXYZ, prefs->blackXYZ + 3, fit.blackXYZ);

            EngineCode fitCode = kEngineOk;
            if (!NewPolyModel(&fit.start.model, 1, channels, &fitCode))
                return fitCode;
            std::copy(gammas, gammas + 4, fit.gammas);
            FitStatistics stats{};
            if (prefs->iterate_on_gamma_basic) {
                fitCode = !writeDcp && !options->matrixVariant
                    ? SearchChannelGammas(fitDevice, fitMeasured, &fit.start.model, fit.gammas, &stats,
                                          options->formula, nullptr)
                    : SearchCommonGamma(fitDevice, fitMeasured, &fit.start.model, fit.gammas, &stats,
                                        options->formula);
                if (fitCode != kEngineOk)
                    return fitCode;
            }
            if ((fitCode = FitPolyModel(&fit.start.model, fitDevice, fitMeasured, fit.gammas, &stats,
                                        options->formula))
                != kEngineOk)
                return fitCode;
            // The optimiser starts from the matrix that fits what the eye sees,
            // leaning to a low mean: the stages that follow bring the maximum down.
            if ((fitCode = RefinePolyModelInLab(&fit.start.model, fitDevice, fitMeasured, &stats, options->formula,
                                                kStartLabNorm))
                != kEngineOk)
                return fitCode;
            std::copy(fit.start.model.gammas, fit.start.model.gammas + 3, fit.gammas);
            if (!NewCameraOptimizer(&fit.owner.optimizer, callbacks, &fitCode))
                return fitCode;
            fit.owner.made = true;
            CameraOptimizer& opt = fit.owner.optimizer;
            std::copy(prefs->whiteLevels, prefs->whiteLevels + 3, opt.levels);
            if (illuminantWhiteKnown)
                std::copy(illuminantWhite, illuminantWhite + 3, opt.white);

            if ((setCode = copyMeasurementSet(fitMeasured, fit.stageCopy.get())) != resultSuccess)
                return engineCodeFromColour(setCode);

            fit.params = std::make_unique<CameraParameters>(fit.gammas);
            CameraParameters& params = *fit.params;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < std::min(channels, 3); ++col)
                    params.matrix[row * channels + col] = fit.start.model.coefficients->data[row][col];
            const CameraParameters startParams = params;
            OptimizerStage& stage = fit.stage;
            StageResult& result = fit.result;
            // The stages from the start, ending with the best model along the
            // way. Each fit has its share of the progress; a second search
            // shows it where the first one ended.
            auto searchStages = [&](bool again) -> EngineCode {
                auto progress = [again, which, of](int32_t value) {
                    return again ? int32_t(90 * (which + 1) / of) : int32_t((90 * which + value) / of);
                };
                params = startParams;
                std::vector<CameraParameters> path{params};
                uint32_t flags = startFlags;
                stage = params.stage(flags, params.matrix);
                opt.formula = 0;
                opt.costMode = kCostMean;
                EngineCode stageCode = kEngineOk;
                if ((stageCode = runStage(opt, fitMeasured, stage, progress(0), progress(20), result)) != kEngineOk)
                    return stageCode;
                path.push_back(params);
                if (prefs->poly_quality != 1) {
                    if (!matrixOnly)
                        stage.flags = flags = iccForm ? kIccFullFlags : kDcpFullFlags;
                    if ((stageCode = runStage(opt, fitMeasured, stage, progress(20), progress(50), result))
                        != kEngineOk)
                        return stageCode;
                    path.push_back(params);
                    opt.formula = options->formula >= 0 && options->formula <= 3 ? options->formula : 0;
                    if ((stageCode = runStage(opt, fitMeasured, stage, progress(50), progress(75), result))
                        != kEngineOk)
                        return stageCode;
                    path.push_back(params);
                    const bool whiteAnchors = countControl(*fit.stageCopy.get(), "LC") > 3
                        && fit.stageCopy->sampleCount == kChartWithWhiteAnchors;
                    opt.costMode = whiteAnchors ? kCostCombinedWhite : kCostCombined;
                    if ((stageCode = runStage(opt, fitMeasured, stage, progress(75), progress(90), result))
                        != kEngineOk)
                        return stageCode;
                    path.push_back(params);
                }
                keepNoWorseThanStart(opt, fitMeasured, stage, params, path, result);
                return kEngineOk;
            };
            if ((fitCode = searchStages(false)) != kEngineOk)
                return fitCode;
            if (CameraModelBeyondClamp(&opt) > kBeyondClampTolerance) {
                // The search left a patch (the chart white, mostly) beyond the
                // model's output clamp, where it reads as the clamp however far
                // it lies and the colour differences alone show no way back: the
                // white of a chart below the D50 white then reads at L* 100 with
                // the clamp's hue, and the grays follow. A second search lets
                // each stage that ends so go on with that distance in its cost;
                // the run keeps whichever model its last cost finds better.
                const CameraParameters firstParams = params;
                const StageResult firstResult = result;
                opt.leaveClamp = 1;
                fitCode = searchStages(true);
                opt.leaveClamp = 0;
                if (fitCode != kEngineOk)
                    return fitCode;
                if (stageCost(opt.costMode, firstResult) < stageCost(opt.costMode, result)) {
                    params = firstParams;
                    result = firstResult;
                    installParameters(opt, stage, params);
                }
            }
            return kEngineOk;
        };
        std::vector<std::unique_ptr<ModelFit>> fits;
        for (size_t k = 0; k < encodings.size(); ++k) {
            fits.push_back(std::make_unique<ModelFit>());
            const EngineCode fitCode = fitModel(*fits.back(), encodings[k], int(k), int(encodings.size()));
            if (fitCode != kEngineOk)
                return fitCode;
        }
        // The model of fit k installed as its optimiser's (its best
        // parameters), its figures and flags; the caller's gammas and the
        // run's white follow it.
        uint32_t bestFlags = 0;
        auto installFit = [&](size_t k) {
            ModelFit& fit = *fits[k];
            double best[kOptimizerParameterCapacity];
            int count = 0, bestChannels = 0;
            installParameters(fit.owner.optimizer, fit.stage, *fit.params);
            GetBestParameters(&fit.owner.optimizer, best, &count, &bestChannels, &bestFlags);
            SetModelParameters(&fit.owner.optimizer, best, bestChannels, bestFlags);
            std::copy(fit.gammas, fit.gammas + 4, gammas);
            if (bestFlags & kModelChannelExponentEach)
                for (int c = 0; c < 3 && c < channels; ++c)
                    gammas[c] = float(fit.params->channelExponent[c]);
            std::copy(fit.whiteXYZ, fit.whiteXYZ + 3, prefs->whiteXYZ);
            std::copy(fit.blackXYZ, fit.blackXYZ + 3, prefs->blackXYZ);
            for (int c = 0; c < 3; ++c)
                model->mediaWhite[c] = prefs->whiteXYZ[c] / 100.0f;
        };
        installFit(0);
        EngineCode code = kEngineOk;

        IccWriter writer{};
        if ((code = InitIccWriter(&writer, model, true)) != kEngineOk)
            return code;
        if ((code = attachCameraData(*model, *fullCopy.get(), kWriteSampleLoc | kWriteXYZ | kWriteRGB | kWriteControl,
                                     *options, "CamData", ".txt"))
            != kEngineOk)
            return code;
        if (options->withP1mx) {
            const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
            std::memcpy(model->p1mx, identity, sizeof identity);
        }

        if (fitStatistics)
            *fitStatistics = fits[0]->result;

        if (!writeDcp) {
            const uint32_t space = type == kProfileGrayscale ? iccSignature("GRAY") : model->deviceSpace;
            // The chart's white and black fall on grid nodes, and the grid
            // is fitted to the model around the chart's colours; beyond the
            // white the model extrapolates towards it, below the black the
            // shadows continue to device black.
            double anchors[6], whiteY = 1.0, blackY = 0.0;
            const int anchorCount =
                whiteAndBlackDevice(*judgedDevice.get(), *judgedMeasured.get(), anchors, whiteY, blackY);
            const std::vector<double> patches = deviceValues(*judgedDevice.get());
            MatrixClutChart chart;
            chart.anchors = anchors;
            chart.anchorCount = anchorCount;
            chart.patches = patches.data();
            chart.patchCount = int(patches.size() / 3);
            if (anchorCount > 0) {
                chart.white = anchors;
                chart.whiteY = whiteY;
            }
            if (anchorCount > 1) {
                chart.black = anchors + 3;
                chart.blackY = blackY;
            }
            // Each fit's profile, written and judged as written; the power
            // search's is kept unless the other's is plainly better
            // (kOtherDecodingGain and the losses it is weighed with).
            std::vector<uint8_t> bytes;
            FitStatistics kept{};
            float keptTint = -1.0f;
            size_t keptFit = 0;
            LutRecord& lut = model->a2b0Lut;
            std::vector<uint8_t> keptGrid, keptTables[3];
            auto lutBytes = [&lut](std::vector<uint8_t>& grid, std::vector<uint8_t>* tables, bool save) {
                const size_t tableBytes = lut.inputTableBytes;
                auto move = [save](void* place, std::vector<uint8_t>& copy, size_t size) {
                    if (!place)
                        return;
                    if (save)
                        copy.assign(static_cast<uint8_t*>(place), static_cast<uint8_t*>(place) + size);
                    else if (copy.size() == size)
                        std::memcpy(place, copy.data(), size);
                };
                move(lut.grid, grid, lut.gridBytes);
                for (int c = 0; c < 3; ++c)
                    move(lut.inputTables[c], tables[c], tableBytes);
            };
            for (size_t k = 0; k < fits.size(); ++k) {
                installFit(k);
                CameraOptimizer& fitOpt = fits[k]->owner.optimizer;
                if (fits[k]->decoding.curves.channels)
                    SetTransferCurves(&fitOpt, &fits[k]->decoding.curves);
                else if (curves.channels)
                    SetTransferCurves(&fitOpt, &curves);
                if (FillMatrixClut(&fitOpt, &model->a2b0Lut, space, bestFlags, false, chart) != 0)
                    return kEngineFailed;
                std::vector<uint8_t> written;
                if ((code = writeIccProfileBytes(&writer, profileName, options->creator, *options, false,
                                                 options->withP1mx, version4, written))
                    != kEngineOk)
                    return code;
                // The figures of the profile as written; the model's own when it cannot be read.
                FitStatistics figures = fits[k]->result;
                float tint = -1.0f;
                MeasureWrittenProfile(written.data(), written.size(), judgedDevice.get(), judgedMeasured.get(),
                                      options->formula, illuminantWhiteKnown ? illuminantWhite : nullptr, &figures,
                                      &tint);
                if (fits.size() > 1)
                    std::fprintf(stderr, "Profile through the %s decoding: mean %.3f, maximum %.3f, grays' tint %.2f\n",
                                 k == 0 ? "power search's" : "neutrals'", figures.meanDeltaE, figures.maxDeltaE, tint);
                const float loss = std::max(tint - keptTint - kOtherDecodingTintLoss, 0.0f)
                    + kOtherDecodingMaxShare
                        * std::max(figures.maxDeltaE - kept.maxDeltaE - kOtherDecodingMaxLoss, 0.0f);
                if (k == 0 || figures.meanDeltaE + loss < (1.0f - kOtherDecodingGain) * kept.meanDeltaE) {
                    bytes.swap(written);
                    kept = figures;
                    keptTint = tint;
                    keptFit = k;
                    if (fitStatistics)
                        *fitStatistics = figures;
                    if (fits.size() > 1)
                        lutBytes(keptGrid, keptTables, true);
                }
            }
            // The model, its grid and the caller's gammas as the profile kept has them.
            if (keptFit + 1 != fits.size()) {
                installFit(keptFit);
                lutBytes(keptGrid, keptTables, false);
            }
            std::fprintf(stderr, "Profile Name in CreateScanPowProfile %s\n", profileName ? profileName : "");
            if (code == kEngineOk)
                code = outBuffer && outSize ? handOverProfile(bytes, kMemoryProfileBufferSize, outBuffer, outSize)
                                            : writeProfileFile(profileName, bytes);
            reportProgress(callbacks, 100);
            return code;
        }

        // A DCP has no decoding: its one fit.
        CameraOptimizer& opt = fits[0]->owner.optimizer;
        CameraParameters& params = *fits[0]->params;
        CameraOptimizer* secondOptimizer = nullptr;
        double secondMatrix[3 * kOptimizerMaxChannels];
        if (dual) {
            MeasurementSet* pairDevice = device2.get();
            MeasurementSet* pairMeasured = measured2.get();
            if ((rc = copyDeviceValues(pairDevice, pairMeasured)) != resultSuccess)
                return engineCodeFromColour(rc);
            rc = prefs->map_relative ? mapWhiteRGB(pairDevice, pairMeasured, prefs)
                                     : mapWhiteAndBlack(pairDevice, pairMeasured, prefs);
            if (rc != resultSuccess)
                return engineCodeFromColour(rc);
            if (!NewCameraOptimizer(&second.optimizer, callbacks, &code))
                return code;
            second.made = true;
            CameraOptimizer& opt2 = second.optimizer;
            std::copy(prefs->whiteLevels, prefs->whiteLevels + 3, opt2.levels);
            std::copy(params.matrix, params.matrix + 3 * kOptimizerMaxChannels, secondMatrix);
            OptimizerStage stage2 = params.stage(kMatrixOnlyFlags, secondMatrix);
            StageResult result2{};
            opt2.formula = 0;
            opt2.costMode = kCostMean;
            if ((code = runStage(opt2, pairMeasured, stage2, 100, 100, result2)) != kEngineOk)
                return code;
            opt2.formula = opt.formula;
            if ((code = runStage(opt2, pairMeasured, stage2, 100, 100, result2)) != kEngineOk)
                return code;
            opt2.costMode = kCostCombined;
            if ((code = runStage(opt2, pairMeasured, stage2, 100, 100, result2)) != kEngineOk)
                return code;
            double best2[kOptimizerParameterCapacity];
            int count = 0, bestChannels = 0;
            GetBestParameters(&opt2, best2, &count, &bestChannels, &bestFlags);
            SetModelParameters(&opt2, best2, bestChannels, bestFlags);
            secondOptimizer = &opt2;
        }
        const std::string cameraModel = dcpCameraModelName(options->cameraModel);
        code = WriteDcpProfile(&writer, profileName, cameraModel.c_str(), options->copyright, options->exifText,
                               options->woflText, &opt, secondOptimizer, &dcp);
        reportProgress(callbacks, 100);
        return code;
    };

    const EngineCode code = run();
    if (code != kEngineOk)
        releaseA2b0Grid(*model);
    return code;
}
