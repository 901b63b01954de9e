#include "engine/ScannerRun.h"

#include "colour/ColourConversions.h"
#include "colour/IccSignature.h"
#include "colour/MeasurementFileWriter.h"
#include "colour/MeasurementSetOps.h"
#include "colour/SetAnalyses.h"
#include "colour/SpectralWeighting.h"
#include "colour/ToneCurve.h"
#include "engine/ClutFill.h"
#include "engine/GammaRefinement.h"
#include "engine/GridRead.h"
#include "engine/IccWriter.h"
#include "engine/PcsEncoding.h"
#include "engine/PolyFit.h"
#include "engine/ProfileOutputFile.h"
#include "engine/RunSupport.h"
#include "engine/ScanPrefs.h"
#include "engine/TemplateIccWriters.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr uint32_t sigSpec = iccSignature("Spec");
constexpr uint32_t sigSpnm = iccSignature("Spnm");
constexpr int kPolyGammaSteps = 6;
// The entries of the lookup table's curves: its input curves are the ones
// the fits judge the grid's reading through.
constexpr uint16_t kTableEntries = kRgbClutShaperEntries;

float polyGammaStep(int i)
{
    return 0.7f + 0.4f * float(i);
}

// Refinement around the best of the ladder, from half its step down to a
// few thousandths, over every gamma data can need (linear data need 1.0).
constexpr double kPolyRefineStep = 0.2;
constexpr double kPolyRefineMinStep = 0.005;
constexpr double kPolyGammaLow = 0.2;
constexpr double kPolyGammaHigh = 4.0;

bool isSpectralKind(const MeasurementSet& set)
{
    return set.deviceSpace == sigSpec || set.deviceSpace == sigSpnm || set.measurementSpace == sigSpec
        || set.measurementSpace == sigSpnm;
}

// Shape of an 'mft2' A2B0 for a device space: inputs and grid points.
void lutShapeForSpace(uint32_t space, uint16_t& inputs, uint16_t& points)
{
    if (space == sigCMYK) {
        inputs = 4;
        points = 17;
    } else {
        inputs = 3;
        points = 33;
    }
}

struct PolyModelOwner {
    PolyModel model{};
    ~PolyModelOwner() { DestroyPolyModel(&model); }
};

struct ToneCurveOwner {
    ToneCurve curve{};
    ~ToneCurveOwner() { freeToneCurve(&curve); }
};

} // namespace

EngineCode SearchPolyGammas(const MeasurementSet* deviceSet, const MeasurementSet* measuredSet,
                            PolyModel* polyModel, float gammas[4], FitStatistics* fitStatistics, int formula,
                            const ProgressCallbacks* callbacks)
{
    // 1 / (5 mean + 2 max) of a trial fit; -1 when it fails. Only a trial
    // that scores above the best so far changes the search, so a trial stops
    // (scoring -1) once its differences already cost what the best's do.
    PolyFitTrials fits(polyModel, deviceSet, measuredSet);
    double bestSoFar = -1.0;
    FitCostLimit cost{5.0, 2.0, HUGE_VAL};
    auto trialScore = [&](const float trial[3]) {
        FitStatistics stats{};
        bool beaten = false;
        if (fits.fit(trial, &stats, formula, &cost, &beaten) != kEngineOk || beaten)
            return -1.0;
        const double denominator = 5.0 * stats.meanDeltaE + 2.0 * stats.maxDeltaE;
        // Figures that are no numbers would otherwise score as a perfect fit.
        if (std::isnan(denominator))
            return -1.0;
        const double score = denominator > 0 ? 1.0 / denominator : HUGE_VAL;
        if (score > bestSoFar) {
            bestSoFar = score;
            cost.limit = denominator;
        }
        return score;
    };
    double bestScore = -1.0;
    for (int r = 0; r < kPolyGammaSteps; ++r)
        for (int g = std::max(0, r - 2); g <= std::min(kPolyGammaSteps - 1, r + 2); ++g)
            for (int b = std::max(0, r - 2); b <= std::min(kPolyGammaSteps - 1, r + 2); ++b) {
                if (callbacks) {
                    const double span = double(callbacks->stageEnd - callbacks->stageStart);
                    const double at = (double(19 * r + 5 * g + b + 12) / 151.0) * span + callbacks->stageStart;
                    reportProgress(callbacks, int32_t(at * callbacks->total / 100.0));
                    if (abortRequested(callbacks))
                        return kEngineGammaSearchAborted;
                }
                const float trial[3] = {polyGammaStep(r), polyGammaStep(g), polyGammaStep(b)};
                const double score = trialScore(trial);
                if (score > bestScore) {
                    bestScore = score;
                    std::copy(trial, trial + 3, gammas);
                }
            }
    if (bestScore > 0
        && !RefineGammas(gammas, bestScore, {kPolyRefineStep, kPolyRefineMinStep, kPolyGammaLow, kPolyGammaHigh, false},
                         trialScore, [callbacks]() { return abortRequested(callbacks); }))
        return kEngineGammaSearchAborted;
    return fits.fit(gammas, fitStatistics, formula);
}

EngineCode ApplyModelToPatches(const PolyModel* linearModel, const MeasurementSet* primarySet,
                               LChCorrectionTable* table)
{
    if (primarySet->deviceSpace != sigRGB)
        return kEngineNotRgbPrimaries;
    const int count = std::min(primarySet->sampleCount, kLChRecordCount);
    for (int i = 0; i < count; ++i) {
        const MeasurementSample& s = primarySet->samples[i];
        const float rgb[3] = {s.device[0] / 255.0f, s.device[1] / 255.0f, s.device[2] / 255.0f};
        float xyz[3];
        EvaluateLinearModel(rgb, xyz, linearModel->coefficients, linearModel->gammas, linearModel->termCount);
        for (float& v : xyz)
            v = std::clamp(v * 100.0f, 0.0f, 200.0f);
        float predicted[3], measured[3] = {0, 0, 0};
        xyzToLab(xyz, predicted);
        getSampleLab(primarySet, i, measured);
        float predictedC, predictedH, measuredC, measuredH;
        labToLCh100(predicted[1], predicted[2], predictedC, predictedH);
        labToLCh100(measured[1], measured[2], measuredC, measuredH);
        float* record = table->records[i];
        std::fill(record, record + kLChRecordFloats, 0.0f);
        record[0] = record[1] = -1.0f;
        record[kPrimarySourceHue] = predictedH * 3.6f;
        record[kPrimaryLightnessDiff] = measured[0] - predicted[0];
        // A prediction without chroma keeps the chroma as it is.
        record[kPrimaryChromaRatio] = predictedC > 0 ? measuredC / predictedC : 1.0f;
        record[kPrimaryTargetHue] = measuredH * 3.6f;
        record[kPrimaryPower] = 1.0f;
        record[kPrimaryTargetChroma] = measuredC;
    }
    table->primaryCount = int16_t(count);
    table->localCount = 0;
    return kEngineOk;
}

EngineCode CreateScanLutProfile(MeasurementSet* deviceSet, MeasurementSet* measuredSet, ProfileModel* model,
                                const char* profileName, float gammas[4], ScanPrefs* scanPrefs,
                                ProfileOptions* options, FitStatistics* fitStatistics,
                                const ProgressCallbacks* callbacks, RunPatches* patches)
{
    OwnedSet device(deviceSet), measured(measuredSet);
    OwnedSet whites, primaries;
    PolyModelOwner poly, linear;
    ScanPrefs* prefs = effectiveScanPrefs(scanPrefs, ScanPrefsRun::Scanner);
    const bool linearProfile = prefs->poly_quality == 1;

    auto run = [&]() -> EngineCode {
        ResultCode rc = resultSuccess;
        if (deviceSet->sampleCount > measuredSet->sampleCount) {
            if ((rc = removeIgnoredSamples(deviceSet)) != resultSuccess)
                return engineCodeFromColour(rc);
            if (deviceSet->sampleCount > measuredSet->sampleCount
                && (rc = alignSamplesByLocation(deviceSet, measuredSet)) != resultSuccess)
                return engineCodeFromColour(rc);
        }
        if ((rc = copyDeviceValues(deviceSet, measuredSet)) != resultSuccess)
            return engineCodeFromColour(rc);
        if (!linearProfile) {
            const EngineCode code = attachCameraData(*model, *measuredSet,
                                                     kWriteSampleLoc | kWriteLab | kWriteRGB | kWriteControl,
                                                     *options, "CamData", ".CIE");
            if (code != kEngineOk)
                return code;
        }
        if ((rc = removeIgnoredSamples(deviceSet)) != resultSuccess
            || (rc = removeIgnoredSamples(measuredSet)) != resultSuccess)
            return engineCodeFromColour(rc);
        if (isSpectralKind(*measuredSet) || measuredSet->hasSpectra) {
            if ((rc = spectraToXYZ(*measuredSet)) != resultSuccess)
                return engineCodeFromColour(rc);
            measuredSet->hasSpectra = false;
        }
        rc = extractWhitePatches(deviceSet, measuredSet, whites.get());
        if (rc != resultSuccess && rc != warnWhiteSpread)
            return engineCodeFromColour(rc);
        if (patches
            && ((rc = copyMeasurementSet(deviceSet, patches->device.get())) != resultSuccess
                || (rc = copyMeasurementSet(measuredSet, patches->reference.get())) != resultSuccess))
            return engineCodeFromColour(rc);
        reportStageStart(callbacks);

        if ((rc = mapWhiteAndBlack(deviceSet, measuredSet, prefs)) != resultSuccess
            || (rc = buildGamutTable(deviceSet)) != resultSuccess)
            return engineCodeFromColour(rc);

        model->deviceSpace = deviceSet->deviceSpace;
        model->deviceAttributes[0] = deviceAttributeBits(*options);
        model->deviceAttributes[1] = 0;
        model->profileClass = iccSignature("scnr");
        for (int c = 0; c < 3; ++c) {
            model->mediaWhite[c] = prefs->whiteXYZ[c] / 100.0f;
            model->mediaBlack[c] = 0.0f;
        }
        setModelDescription(*model, profileName, nullptr);

        if (linearProfile) {
            model->connectionSpace = sigXYZ;
            model->a2b0AllocGrid = 0;
        } else {
            LutRecord& lut = model->a2b0Lut;
            lut.type = iccSignature("mft2");
            lutShapeForSpace(model->deviceSpace, lut.inputs, lut.gridPoints);
            model->connectionSpace = sigLab;
            const uint32_t nodes = uint32_t(lut.gridPoints) * lut.gridPoints * lut.gridPoints;
            lut.gridBytes = nodes * lut.inputs * 2;
            std::free(lut.grid);
            lut.grid = std::calloc(lut.gridBytes, 1);
            if (!lut.grid)
                return kEngineOutOfMemory;
        }

        EngineCode code = kEngineOk;
        const int channels = deviceSet->deviceChannels > 0 ? deviceSet->deviceChannels : 3;
        // A degree whose terms the chart's patches cannot hold gives way to
        // the highest one they can; the user asked for another, so the
        // program's log keeps it (a warning reaches the log file).
        const int degree =
            linearProfile ? 1 : SupportedPolyDegree(prefs->poly_quality, channels, deviceSet->sampleCount);
        if (degree != prefs->poly_quality) {
            const int terms = PolyTermCount(prefs->poly_quality, channels);
            qWarning("Polynomial quality %d needs %.0f patches (%d terms), the chart has %d: quality %d used",
                     prefs->poly_quality, std::ceil(kPatchesPerPolyTerm * terms), terms, deviceSet->sampleCount, degree);
        }
        if (!NewPolyModel(&poly.model, degree, channels, &code)
            || !NewPolyModel(&linear.model, 1, channels, &code))
            return code;
        // The fits of the lookup table's model keep what its grid can carry.
        if (!linearProfile)
            poly.model.gridReadPoints = int16_t(model->a2b0Lut.gridPoints);

        FitStatistics stats{};
        if (prefs->iterate_on_gamma_basic
            && (code = SearchPolyGammas(deviceSet, measuredSet, &linear.model, gammas, &stats, options->formula,
                                        nullptr)) != kEngineOk)
            return code;
        if ((code = FitPolyModel(&linear.model, deviceSet, measuredSet, gammas, &stats, 0)) != kEngineOk)
            return code;

        LChCorrectionTable table{};
        if (extractPrimaryPatches(deviceSet, measuredSet, primaries.get()) == resultSuccess
            && ApplyModelToPatches(&linear.model, primaries.get(), &table) != kEngineOk)
            table = LChCorrectionTable{};
        if (prefs->merge_transform_with_alt)
            SetBlendModel(&poly.model, linear.model.coefficients, linear.model.gammas, &table);
        DestroyPolyModel(&linear.model);

        if (prefs->iterate_on_gamma) {
            FitPolyModel(&poly.model, deviceSet, measuredSet, gammas, &stats, 0);
            // An abort ends the run; any other result of the search gives way to the fit after it.
            if (SearchPolyGammas(deviceSet, measuredSet, &poly.model, gammas, &stats, options->formula, callbacks)
                == kEngineGammaSearchAborted)
                return kEngineGammaSearchAborted;
            code = FitPolyModel(&poly.model, deviceSet, measuredSet, gammas, &stats, 0);
        }
        if ((code = FitPolyModel(&poly.model, deviceSet, measuredSet, gammas, &stats, 0)) != kEngineOk)
            return code;
        // A matrix fitted in XYZ misses the dark and saturated patches; the
        // matrix profile takes the one fitted to what the eye sees.
        if (linearProfile) {
            if ((code = RefinePolyModelInLab(&poly.model, deviceSet, measuredSet, &stats, options->formula)) != kEngineOk)
                return code;
            std::copy(poly.model.gammas, poly.model.gammas + 3, gammas);
        }
        if (fitStatistics) {
            fitStatistics->meanDeltaE = stats.meanDeltaE;
            fitStatistics->maxDeltaE = stats.maxDeltaE;
        }

        if (linearProfile) {
            // The colorants are the XYZ of each device primary: the columns of
            // the device-to-XYZ coefficients.
            const MatrixBlock* m = poly.model.coefficients;
            for (int primary = 0; primary < 3; ++primary)
                for (int row = 0; row < 3; ++row)
                    model->colorants[3 * primary + row] = float(m->data[row][primary]);
            return kEngineOk;
        }
        poly.model.neutralAxis = prefs->neutralAxis;
        // The input tables the grid is sampled behind; the writer keeps them.
        LutRecord& lut = model->a2b0Lut;
        lut.inputTableBytes = kTableEntries * 2;
        for (int c = 0; c < lut.inputs && c < kMaxLutChannels; ++c) {
            std::free(lut.inputTables[c]);
            lut.inputTables[c] = std::calloc(kTableEntries, sizeof(uint16_t));
            if (!lut.inputTables[c])
                return kEngineOutOfMemory;
        }
        if ((code = FillRgbClut(&poly.model, &lut, gammas, model->deviceSpace, deviceSet)) != kEngineOk)
            return code;
        reportProgress(callbacks, 100);
        return kEngineOk;
    };

    const EngineCode code = run();
    if (code != kEngineOk)
        releaseA2b0Grid(*model);
    return code;
}

EngineCode WriteLutProfile(ProfileModel* model, const char* profileName, uint32_t /*creator*/,
                           const ProfileOptions* options, float gammas[4], std::vector<uint8_t>* written)
{
    // The grid carries the gammas; the tables before it are the run's input
    // curves, or linear when the run left none.
    gammas[0] = gammas[1] = gammas[2] = 1.0f;
    const bool cmyk = model->deviceSpace == sigCMYK;
    ToneCurveOwner curves[4];
    for (int j = 0; j < 4; ++j) {
        ResultCode rc = resultSuccess;
        const float gamma = cmyk && gammas[j] != 0 ? 1.0f / gammas[j] : gammas[j];
        initToneCurve(&curves[j].curve, 1, gamma, kTableEntries, 65535, &rc);
        if (rc != resultSuccess)
            return engineCodeFromColour(rc);
    }

    model->reservedWord = 0;
    const float blackPoint[3] = {0.0014712829f, 0.0015258789f, 0.0012591706f};
    std::memcpy(model->defaultBlackPoint, blackPoint, sizeof blackPoint);
    for (int c = 0; c < 3; ++c) {
        if (!model->toneCurves[c]) {
            model->toneCurves[c] = static_cast<uint16_t*>(std::calloc(1, sizeof(uint16_t)));
            if (!model->toneCurves[c])
                return kEngineOutOfMemory;
        }
        model->toneCurves[c][0] = 1000;
        model->toneCurveCount[c] = 1;
    }
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(model->colorants, identity, sizeof identity);

    LutRecord& lut = model->a2b0Lut;
    lut.type = iccSignature("mft2");
    lutShapeForSpace(model->deviceSpace, lut.inputs, lut.gridPoints);
    lut.outputs = 3;
    bool runCurves = lut.inputTableBytes == kTableEntries * 2;
    for (int j = 0; j < lut.inputs; ++j)
        runCurves = runCurves && j < kMaxLutChannels && lut.inputTables[j];
    lut.inputTableBytes = lut.outputTableBytes = kTableEntries * 2;
    uint32_t nodes = 1;
    for (int i = 0; i < lut.inputs; ++i)
        nodes *= lut.gridPoints;
    model->a2b0AllocGrid = 1;
    model->a2b1IsLut = 0;
    if (!lut.grid || lut.gridBytes != nodes * 3 * 2)
        return kEngineBadDeviceSpace;

    auto releaseTables = [&lut]() {
        for (int i = 0; i < kMaxLutChannels; ++i) {
            std::free(lut.inputTables[i]);
            std::free(lut.outputTables[i]);
            lut.inputTables[i] = lut.outputTables[i] = nullptr;
        }
    };
    for (int i = 0; i < kMaxLutChannels; ++i) {
        std::free(lut.outputTables[i]);
        lut.outputTables[i] = nullptr;
        if (!runCurves) {
            std::free(lut.inputTables[i]);
            lut.inputTables[i] = nullptr;
        }
    }
    for (int j = 0; j < lut.inputs && !runCurves; ++j) {
        auto* table = static_cast<uint16_t*>(std::malloc(lut.inputTableBytes));
        if (!table) {
            releaseTables();
            return kEngineOutOfMemory;
        }
        std::memcpy(table, curves[j].curve.table16, lut.inputTableBytes);
        lut.inputTables[j] = table;
    }
    for (int j = 0; j < lut.outputs; ++j) {
        auto* table = static_cast<uint16_t*>(std::malloc(lut.outputTableBytes));
        if (!table) {
            releaseTables();
            return kEngineOutOfMemory;
        }
        for (int k = 0; k < kTableEntries; ++k)
            table[k] = uint16_t(16 * k);
        lut.outputTables[j] = table;
    }

    std::vector<uint8_t> bytes;
    EngineCode code = kEngineOk;
    try {
        bytes.resize(TemplateProfileSize(*model, options->copyright, options->exifText, options->woflText));
    } catch (const std::bad_alloc&) {
        code = kEngineOutOfMemory;
    }
    if (code == kEngineOk)
        code = WriteTemplateProfileToMemory(bytes.data(), bytes.size(), *model, options->copyright, options->exifText,
                                            options->woflText);
    if (code == kEngineOk)
        code = writeProfileFile(profileName, bytes);
    if (code == kEngineOk && written)
        *written = std::move(bytes);
    releaseTables();
    return code;
}

EngineCode WriteMatrixProfile(ProfileModel* model, const char* profileName, uint32_t creator,
                              const ProfileOptions* options, float gammas[4], uint8_t** outBuffer,
                              uint32_t* outSize, std::vector<uint8_t>* written)
{
    model->reservedWord = 0;
    model->a2b0IsMab = 1;
    model->a2b1IsMab = 0;
    float colorants[9];
    std::memcpy(colorants, model->colorants, sizeof colorants);

    IccWriter writer{};
    EngineCode code = InitIccWriter(&writer, model, false);
    if (code != kEngineOk)
        return code;
    // The file's one-entry curves are read through their u8Fixed8 encoding,
    // the memory profile's 'mAB ' curves from gamma x 1000 itself: store what
    // each reader sees nearest to the fitted gamma.
    const bool toMemory = outBuffer && outSize;
    for (int c = 0; c < 3; ++c) {
        model->toneCurveCount[c] = 1;
        model->toneCurves[c][0] = uint16_t(std::min<double>(
            toMemory ? std::lround(gammas[c] * 1000.0) : gammaTimes1000ForReaders(gammas[c]), 65535.0));
    }
    std::memcpy(model->colorants, colorants, sizeof colorants);
    // The colorants are columns (one device primary each); the matrix tag is row-major.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            model->p1mx[3 * row + col] = colorants[3 * col + row];
    FillMatrixMabRecord(&writer, &model->a2b0Mab, sigRGB);

    std::vector<uint8_t> bytes;
    code = writeIccProfileBytes(&writer, profileName, creator, *options, !toMemory, false, toMemory, bytes);
    if (code != kEngineOk) {
        if (toMemory) {
            *outBuffer = nullptr;
            *outSize = 0;
        }
        return code;
    }
    code = toMemory ? handOverProfile(bytes, kMatrixProfileBufferSize, outBuffer, outSize)
                    : writeProfileFile(profileName, bytes);
    if (code == kEngineOk && written)
        *written = std::move(bytes);
    return code;
}
