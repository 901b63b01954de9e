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
    OwnedSet device1, measured1, device2, measured2, fullCopy, whites, stageCopy, judgedDevice, judgedMeasured;
    MeasurementSet* device = deviceSet;
    MeasurementSet* measured = measuredSet;
    PolyModelOwner start;
    OptimizerOwner first, second;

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

        // A JPEG's or TIFF's values carry a transfer curve: the camera model
        // starts from the values decoded, and reads its channels through the
        // decoding (after the transfer curves, when there are any).
        DecodingCurves decoding;
        if (!writeDcp) {
            DeviceEncoding encoding;
            EngineCode found = FindDeviceEncoding(device, measured, options->formula, &encoding);
            if (found != kEngineOk)
                return found;
            if (encoding.encoded) {
                const DecodingCurve* c = encoding.channel;
                std::fprintf(stderr,
                             "Device values encoded: decoded with powers %.3f %.3f %.3f and offsets %.4f %.4f %.4f, on "
                             "which a matrix fits at %.2f instead of %.2f (mean + maximum colour difference)\n",
                             c[0].power, c[1].power, c[2].power, c[0].offset, c[1].offset, c[2].offset,
                             encoding.decodedFigure, encoding.linearFigure);
                DecodingCurves values;
                BuildDecodingCurves(encoding, nullptr, &values);
                runThroughCurves(values.curves, device, measured);
                BuildDecodingCurves(encoding, curves.channels ? &curves : nullptr, &decoding);
            } else if (encoding.decodedFigure > 0.0) {
                const DecodingCurve* c = encoding.found;
                std::fprintf(stderr,
                             "Device values taken as linear: a matrix fits them at %.2f, decoded with powers %.3f "
                             "%.3f %.3f and offsets %.4f %.4f %.4f%s at %.2f (mean + maximum colour difference)\n",
                             encoding.linearFigure, c[0].power, c[1].power, c[2].power, c[0].offset, c[1].offset,
                             c[2].offset, encoding.foundOnBound ? " (the edge of the search)" : "",
                             encoding.decodedFigure);
            }
        }

        if (!writeDcp) {
            if (type == kProfileArtRepro)
                prefs->map_white_maintain_hue = 1;
            else if (type == kProfilePhotography)
                prefs->map_white_maintain_hue = 0;
        }
        if ((rc = mapWhiteAndBlack(device, measured, prefs)) != resultSuccess)
            return engineCodeFromColour(rc);

        model->deviceSpace = device->deviceSpace;
        model->deviceAttributes[0] = deviceAttributeBits(*options);
        model->deviceAttributes[1] = 0;
        model->profileClass = iccSignature("scnr");
        for (int c = 0; c < 3; ++c)
            model->mediaWhite[c] = prefs->whiteXYZ[c] / 100.0f;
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

        const int channels = std::clamp<int>(device->deviceChannels, 1, kOptimizerMaxChannels);
        EngineCode code = kEngineOk;
        if (!NewPolyModel(&start.model, 1, channels, &code))
            return code;
        FitStatistics stats{};
        if (prefs->iterate_on_gamma_basic) {
            code = !writeDcp && !options->matrixVariant
                ? SearchChannelGammas(device, measured, &start.model, gammas, &stats, options->formula, nullptr)
                : SearchCommonGamma(device, measured, &start.model, gammas, &stats, options->formula);
            if (code != kEngineOk)
                return code;
        }
        if ((code = FitPolyModel(&start.model, device, measured, gammas, &stats, options->formula)) != kEngineOk)
            return code;
        // The optimiser starts from the matrix that fits what the eye sees,
        // leaning to a low mean: the stages that follow bring the maximum down.
        if ((code = RefinePolyModelInLab(&start.model, device, measured, &stats, options->formula, kStartLabNorm))
            != kEngineOk)
            return code;
        std::copy(start.model.gammas, start.model.gammas + 3, gammas);
        if (!NewCameraOptimizer(&first.optimizer, callbacks, &code))
            return code;
        first.made = true;
        CameraOptimizer& opt = first.optimizer;
        std::copy(prefs->whiteLevels, prefs->whiteLevels + 3, opt.levels);
        if (illuminantWhiteKnown)
            std::copy(illuminantWhite, illuminantWhite + 3, opt.white);

        if ((rc = copyMeasurementSet(measured, stageCopy.get())) != resultSuccess)
            return engineCodeFromColour(rc);

        CameraParameters params(gammas);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < std::min(channels, 3); ++col)
                params.matrix[row * channels + col] = start.model.coefficients->data[row][col];
        const CameraParameters startParams = params;

        const bool iccForm = !writeDcp && !options->matrixVariant;
        const uint32_t startFlags = matrixOnly ? kMatrixOnlyFlags
            : prefs->poly_quality == 1 ? kLinearFlags
            : iccForm ? kIccMatrixFlags
            : kDcpMatrixFlags;
        OptimizerStage stage{};
        StageResult result{};
        // The stages from the start, ending with the best model along the way.
        // A second search shows the progress where the first one ended.
        auto searchStages = [&](bool again) -> EngineCode {
            auto progress = [again](int32_t value) { return again ? 90 : value; };
            params = startParams;
            std::vector<CameraParameters> path{params};
            uint32_t flags = startFlags;
            stage = params.stage(flags, params.matrix);
            opt.formula = 0;
            opt.costMode = kCostMean;
            EngineCode stageCode = kEngineOk;
            if ((stageCode = runStage(opt, measured, stage, progress(0), progress(20), result)) != kEngineOk)
                return stageCode;
            path.push_back(params);
            if (prefs->poly_quality != 1) {
                if (!matrixOnly)
                    stage.flags = flags = iccForm ? kIccFullFlags : kDcpFullFlags;
                if ((stageCode = runStage(opt, measured, stage, progress(20), progress(50), result)) != kEngineOk)
                    return stageCode;
                path.push_back(params);
                opt.formula = options->formula >= 0 && options->formula <= 3 ? options->formula : 0;
                if ((stageCode = runStage(opt, measured, stage, progress(50), progress(75), result)) != kEngineOk)
                    return stageCode;
                path.push_back(params);
                const bool whiteAnchors = countControl(*stageCopy.get(), "LC") > 3
                    && stageCopy->sampleCount == kChartWithWhiteAnchors;
                opt.costMode = whiteAnchors ? kCostCombinedWhite : kCostCombined;
                if ((stageCode = runStage(opt, measured, stage, progress(75), progress(90), result)) != kEngineOk)
                    return stageCode;
                path.push_back(params);
            }
            keepNoWorseThanStart(opt, measured, stage, params, path, result);
            return kEngineOk;
        };
        if ((code = searchStages(false)) != kEngineOk)
            return code;
        if (CameraModelBeyondClamp(&opt) > kBeyondClampTolerance) {
            // The search left a patch (the chart white, mostly) beyond the
            // model's output clamp, where it reads as the clamp however far
            // it lies and the colour differences alone show no way back: the
            // white of a chart below the D50 white then reads at L* 100 with
            // the clamp's hue, and the grays follow. A second search lets
            // each stage that ends so go on with that distance in its cost;
            // the run keeps whichever model its last cost finds better.
            const CameraParameters first = params;
            const StageResult firstResult = result;
            opt.leaveClamp = 1;
            code = searchStages(true);
            opt.leaveClamp = 0;
            if (code != kEngineOk)
                return code;
            if (stageCost(opt.costMode, firstResult) < stageCost(opt.costMode, result)) {
                params = first;
                result = firstResult;
                installParameters(opt, stage, params);
            }
        }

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

        double best[kOptimizerParameterCapacity];
        int count = 0, bestChannels = 0;
        uint32_t bestFlags = 0;
        GetBestParameters(&opt, best, &count, &bestChannels, &bestFlags);
        SetModelParameters(&opt, best, bestChannels, bestFlags);
        if (fitStatistics)
            *fitStatistics = result;
        if (bestFlags & kModelChannelExponentEach)
            for (int c = 0; c < 3 && c < channels; ++c)
                gammas[c] = float(params.channelExponent[c]);

        if (!writeDcp) {
            if (decoding.curves.channels)
                SetTransferCurves(&opt, &decoding.curves);
            else if (curves.channels)
                SetTransferCurves(&opt, &curves);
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
            if (FillMatrixClut(&opt, &model->a2b0Lut, space, bestFlags, false, chart) != 0)
                return kEngineFailed;
            std::fprintf(stderr, "Profile Name in CreateScanPowProfile %s\n", profileName ? profileName : "");
            std::vector<uint8_t> bytes;
            code = writeIccProfileBytes(&writer, profileName, options->creator, *options, false, options->withP1mx,
                                        version4, bytes);
            if (code == kEngineOk && fitStatistics) {
                // The figures of the profile as written; the model's own when it cannot be read.
                FitStatistics written = *fitStatistics;
                if (MeasureWrittenProfile(bytes.data(), bytes.size(), judgedDevice.get(), judgedMeasured.get(),
                                          options->formula, illuminantWhiteKnown ? illuminantWhite : nullptr, &written)
                    == kEngineOk)
                    *fitStatistics = written;
            }
            if (code == kEngineOk)
                code = outBuffer && outSize ? handOverProfile(bytes, kMemoryProfileBufferSize, outBuffer, outSize)
                                            : writeProfileFile(profileName, bytes);
            reportProgress(callbacks, 100);
            return code;
        }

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
